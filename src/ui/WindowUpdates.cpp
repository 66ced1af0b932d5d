/*
 * Runs an update check each time the window is shown and presents its outcome. FormShow clears
 * what an earlier check left and starts the request, whose result goes to ShowUpdates. A failure
 * or an empty list of updates hides the window and shows a message box instead; otherwise Fill
 * stores the updates and lists them. The rows of VersionsListBox and the entries of Updates share
 * their indexes, which is how ShowPage finds the change notes of a chosen version.
 */
#include "WindowUpdates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Appearance.h"
#include "ProgramIdentity.h"

namespace quillon {

namespace {

// Used for both the log line and the message box, so the two give the same reason.
const QString Failure = "Connection with the update server could not be established";

// The versions come from the network: shown as plain text, never as markup.
QLabel* BoldLabel(const QString& name) {
  // Created without a parent; the layouts it is added to make it a child of Content, which then
  // owns it.
  auto* label = new QLabel;
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

TUpdatesWindow::TUpdatesWindow(QWidget* over)
    : TNetWindow(over, "Checking for updates...", TOnClose::Abandon) {
  setObjectName("UpdatesWindow");
  setWindowTitle("Updates");
  resize(560, 380);

  auto* heading = new QLabel("New version is available");
  QFont headingFont = heading->font();
  headingFont.setBold(true);
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
  heading->setFont(headingFont);

  LCurrVer = BoldLabel("LCurrVer");
  LNewVer = BoldLabel("LNewVer");
  auto* versions = new QGridLayout;
  versions->addWidget(new QLabel("your version:"), 0, 0);
  versions->addWidget(LCurrVer, 0, 1);
  versions->addWidget(new QLabel("newest version:"), 1, 0);
  versions->addWidget(LNewVer, 1, 1);
  versions->setColumnStretch(2, 1);

  VersionsListBox = new QListWidget;
  VersionsListBox->setObjectName("VersionsListBox");
  VersionsListBox->setFixedWidth(150);
  VersionsListBox->setUniformItemSizes(true);
  TabControlUpdateLog = new QFrame;
  TabControlUpdateLog->setObjectName("TabControlUpdateLog");
  TabControlUpdateLog->setFrameShape(QFrame::StyledPanel);
  // Plain text only: markup from the network could make the view load files.
  ChangeNotes = new QPlainTextEdit;
  ChangeNotes->setObjectName("ChangeNotes");
  ChangeNotes->setReadOnly(true);
  ChangeNotes->setFrameShape(QFrame::NoFrame);
  auto* page = new QVBoxLayout(TabControlUpdateLog);
  page->setContentsMargins(10, 10, 10, 10);
  page->addWidget(ChangeNotes);
  auto* history = new QHBoxLayout;
  history->addWidget(VersionsListBox);
  history->addWidget(TabControlUpdateLog, 1);

  Button1 = new QPushButton("Update");
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Skip");
  Button2->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);

  Content = new QWidget;
  Content->setObjectName("UpdatesContent");
  auto* contentLayout = new QVBoxLayout(Content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->addWidget(heading);
  contentLayout->addLayout(versions);
  contentLayout->addWidget(new QLabel("Version history:"));
  contentLayout->addLayout(history, 1);

  WaitingPanel = new QWidget;
  WaitingPanel->setObjectName("WaitingPanel");
  auto* waitingLayout = new QHBoxLayout(WaitingPanel);
  waitingLayout->addStretch();
  waitingLayout->addWidget(WaitIndicator);
  waitingLayout->addStretch();
  WaitingPanel->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Content, 1);
  // Content and WaitingPanel have the same stretch and SetWaiting shows one of them at a time, so
  // they take turns in the same space. The buttons lie outside both, which keeps "Skip" within
  // reach during a check.
  layout->addWidget(WaitingPanel, 1);
  layout->addLayout(buttons);

  connect(VersionsListBox, &QListWidget::itemClicked, this, &TUpdatesWindow::VersionsListBoxItemClick);
  // This signal covers moves by keyboard and from code, while itemClicked also fires for a click
  // on the row that is already current. A click on another row fires both, and the second call
  // only sets the same text again.
  connect(VersionsListBox, &QListWidget::currentRowChanged, this, &TUpdatesWindow::ShowPage);
  connect(Button1, &QPushButton::clicked, this, &TUpdatesWindow::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TUpdatesWindow::Button2Click);
}

void TUpdatesWindow::SetWaiting(bool waiting) {
  TNetWindow::SetWaiting(waiting);
  Content->setVisible(!waiting);
  WaitingPanel->setVisible(waiting);
  Button1->setVisible(!waiting);
}

void TUpdatesWindow::FormShow() {
  LCurrVer->setText(net::RunningVersion);
  LNewVer->clear();
  // Empties the list and the notes, so that no version from an earlier check remains while the new
  // one runs.
  Fill({});
  StartRequest<net::TUpdateCheckResult>(
      net::CheckForUpdates, [this](const net::TUpdateCheckResult& result) { ShowUpdates(result); });
}

void TUpdatesWindow::ShowUpdates(const net::TUpdateCheckResult& result) {
  // Fetched before either hide() below, since the box is shown only after this window has gone.
  QWidget* boxParent = BoxParent();
  if (!result.Ok) {
    emit LogLines({"Update check: " + Failure, "   " + QString::fromStdString(result.Error)});
    hide();
    ShowNetMessage(boxParent, QMessageBox::Critical, Failure);
  } else {
    QStringList lines{"Update check: reply of the update service"};
    if (result.ReplyText.empty())
      lines << "   No update information was received.";
    else
      for (const QString& line : QString::fromUtf8(result.ReplyText).split("\r\n")) lines << "   " + line;
    emit LogLines(lines);
    if (result.Updates.empty()) {
      hide();
      ShowNetMessage(boxParent, QMessageBox::Information,
                     Tr("Version %1 is the newest availale.").arg(QUILLON_SHORT_VERSION));
    } else {
      Fill(result.Updates);
    }
  }
  // Reached from all three outcomes, so an observer gets one signal per result handled.
  emit CheckFinished();
}

void TUpdatesWindow::Fill(net::TUpdatesData updates) {
  // Replaced before the list is cleared and refilled, because changes of the current row call
  // ShowPage, which reads Updates.
  Updates = std::move(updates);
  VersionsListBox->clear();
  ChangeNotes->clear();
  for (const net::TUpdateData& update : Updates) {
    auto* item =
        new QListWidgetItem(Tr("version %1").arg(QString::fromUtf8(update.app_ver)), VersionsListBox);
    // The same height for every row, as setUniformItemSizes expects.
    item->setSizeHint(QSize(0, 35));
  }
  if (Updates.empty()) return;
  // The first entry is taken as the newest version; nothing here sorts or compares the versions,
  // so the order received decides.
  LNewVer->setText(QString::fromUtf8(Updates.front().app_ver));
  VersionsListBox->setCurrentRow(0);
  ShowPage(0);
}

void TUpdatesWindow::ShowPage(int index) {
  // The list reports row -1 when it has no current item, for instance once cleared; the notes are
  // then left as they are.
  if (index >= 0 && static_cast<std::size_t>(index) < Updates.size())
    ChangeNotes->setPlainText(QString::fromUtf8(Updates[static_cast<std::size_t>(index)].changelog));
}

void TUpdatesWindow::VersionsListBoxItemClick(QListWidgetItem* item) { ShowPage(VersionsListBox->row(item)); }

void TUpdatesWindow::Button1Click() {
  // The button downloads nothing itself: it passes the configured page address on through
  // LinkRequested and leaves the window open.
  const std::string page = Config().Get("ProjectPageUrl");
  if (page.empty())
    ShowNetMessage(this, QMessageBox::Warning,
                   "The project page address (ProjectPageUrl) is not configured.");
  else
    emit LinkRequested(QString::fromStdString(page));
}

void TUpdatesWindow::Button2Click() { close(); }

}  // namespace quillon
