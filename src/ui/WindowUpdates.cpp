#include "WindowUpdates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ProgramIdentity.h"

namespace quillon {

namespace {

const QString Failure = "Connection with the update server could not be established";

QLabel* BoldLabel(const QString& name) {
  auto* label = new QLabel;
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// The change notes as the page shows them: HTML with one line per entry.
QString ChangeNotesHtml(const std::string& changelog) {
  return QString::fromUtf8(changelog).replace("\n", "<br>");
}

}  // namespace

TUpdatesWindow::TUpdatesWindow(QWidget* over) : TNetWindow(over, "Checking for updates...") {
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
  TabControlUpdateLog = new QStackedWidget;
  TabControlUpdateLog->setObjectName("TabControlUpdateLog");
  TabControlUpdateLog->setFrameShape(QFrame::StyledPanel);
  auto* history = new QHBoxLayout;
  history->addWidget(VersionsListBox);
  history->addWidget(TabControlUpdateLog, 1);

  Button1 = new QPushButton("Update");
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Skip");
  Button2->setObjectName("Button2");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(WaitIndicator);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(versions);
  layout->addWidget(new QLabel("Version history:"));
  layout->addLayout(history, 1);
  layout->addLayout(buttons);

  connect(VersionsListBox, &QListWidget::itemClicked, this, &TUpdatesWindow::VersionsListBoxItemClick);
  connect(Button1, &QPushButton::clicked, this, &TUpdatesWindow::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TUpdatesWindow::Button2Click);
}

void TUpdatesWindow::SetWaiting(bool waiting) {
  TNetWindow::SetWaiting(waiting);
  VersionsListBox->setEnabled(!waiting);
  Button1->setEnabled(!waiting);
}

void TUpdatesWindow::FormShow() {
  LCurrVer->setText(net::RunningVersion);
  LNewVer->clear();
  Fill({});
  StartRequest<net::TUpdateCheckResult>(
      net::CheckForUpdates, [this](const net::TUpdateCheckResult& result) { ShowUpdates(result); });
}

void TUpdatesWindow::ShowUpdates(const net::TUpdateCheckResult& result) {
  QWidget* boxParent = BoxParent();
  if (!result.Ok) {
    emit LogLines({"Update check: " + Failure, "   " + QString::fromStdString(result.Error)});
    hide();
    ShowNetMessage(boxParent, QMessageBox::Critical, Failure);
  } else {
    QStringList lines{"Update check: reply of the update service"};
    for (const QString& line : QString::fromUtf8(result.ReplyText).split("\r\n")) lines << "   " + line;
    emit LogLines(lines);
    if (result.Updates.empty()) {
      hide();
      ShowNetMessage(boxParent, QMessageBox::Information,
                     "Version " QUILLON_SHORT_VERSION " is the newest availale.");
    } else {
      Fill(result.Updates);
    }
  }
  emit CheckFinished();
}

void TUpdatesWindow::Fill(const net::TUpdatesData& updates) {
  VersionsListBox->clear();
  while (TabControlUpdateLog->count() > 0) {
    QWidget* page = TabControlUpdateLog->widget(0);
    TabControlUpdateLog->removeWidget(page);
    delete page;
  }
  for (const net::TUpdateData& update : updates) {
    auto* item = new QListWidgetItem("version " + QString::fromUtf8(update.app_ver), VersionsListBox);
    item->setSizeHint(QSize(0, 35));
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    auto* view = new QTextEdit;
    view->setObjectName("ChangeNotes");
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setHtml(ChangeNotesHtml(update.changelog));
    pageLayout->addWidget(view);
    TabControlUpdateLog->addWidget(page);
  }
  if (updates.empty()) return;
  LNewVer->setText(QString::fromUtf8(updates.front().app_ver));
  VersionsListBox->setCurrentRow(0);
  TabControlUpdateLog->setCurrentIndex(0);
}

void TUpdatesWindow::VersionsListBoxItemClick(QListWidgetItem* item) {
  const int index = VersionsListBox->row(item);
  if (index >= 0 && index < TabControlUpdateLog->count()) TabControlUpdateLog->setCurrentIndex(index);
}

void TUpdatesWindow::Button1Click() {
  const std::string page = Config().Get("ProjectPageUrl");
  if (page.empty())
    ShowNetMessage(this, QMessageBox::Warning,
                   "The project page address (ProjectPageUrl) is not configured.");
  else
    emit LinkRequested(QString::fromStdString(page));
}

void TUpdatesWindow::Button2Click() { close(); }

}  // namespace quillon
