// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowChrome.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "Appearance.h"

namespace quillon {

// Builds one entry for each element of WizardSteps, in that order. Entries and Open are indexed
// like WizardSteps, so a step's number must go through WizardStepIndex before it is used on either
// of them.
TSideMenu::TSideMenu(QWidget* parent) : QFrame(parent) {
  setObjectName("SideMenu");
  setFixedWidth(89);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (std::size_t i = 0; i < WizardSteps.size(); ++i) {
    const TWizardStep& step = WizardSteps[i];
    // The log's entry stands apart from the wizard's row.
    if (!step.Navigation) {
      auto* separator = new QFrame(this);
      separator->setObjectName("SideMenuSeparator1");
      separator->setFixedHeight(8);
      separator->setFrameShape(QFrame::HLine);
      separator->setFrameShadow(QFrame::Sunken);
      layout->addWidget(separator);
    }
    auto* entry = new QToolButton(this);
    entry->setObjectName(step.EntryName);
    entry->setText(step.Caption);
    entry->setIcon(style()->standardIcon(step.Icon));
    entry->setIconSize(QSize(32, 32));
    entry->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    entry->setCheckable(true);
    entry->setAutoRaise(true);
    entry->setFixedSize(89, 80);
    // Matches Open, whose elements all start false: an entry is locked until SetLocked or Select
    // opens it.
    entry->setEnabled(false);
    // The step's number is sent, not its position in the menu, because the other methods take
    // numbers too.
    connect(entry, &QToolButton::clicked, this, [this, number = step.Number] { emit EntryClicked(number); });
    Entries[i] = entry;
    layout->addWidget(entry);
  }
  layout->addStretch();
}

QToolButton* TSideMenu::Entry(int step) const {
  const int index = WizardStepIndex(step);
  // The sign is tested before the cast: -1 as std::size_t would be a huge index far outside the
  // array.
  return index < 0 ? nullptr : Entries[static_cast<std::size_t>(index)];
}

// Open records the lock, while isEnabled is also false when a parent widget is disabled. Disabling
// the whole menu therefore makes its entries unselectable without losing which of them were open.
bool TSideMenu::Selectable(int step) const {
  const int index = WizardStepIndex(step);
  return index >= 0 && Open[static_cast<std::size_t>(index)] &&
         Entries[static_cast<std::size_t>(index)]->isEnabled();
}

void TSideMenu::SetLocked(int step, bool locked) {
  const int index = WizardStepIndex(step);
  if (index < 0) return;
  Open[static_cast<std::size_t>(index)] = !locked;
  Entries[static_cast<std::size_t>(index)]->setEnabled(!locked);
  // A locked entry must not stay marked as the current one. Unlocking does not check it; that is
  // left to Select.
  if (locked) Entries[static_cast<std::size_t>(index)]->setChecked(false);
}

void TSideMenu::Select(int step) {
  // The entries are checkable but not exclusive, and a click toggles the clicked one by itself.
  // Clearing them all first leaves at most one checked, and none when the step has no entry.
  for (QToolButton* entry : Entries) entry->setChecked(false);
  const int index = WizardStepIndex(step);
  if (index < 0) return;
  // Open and the enabled state change together, as in SetLocked, or Selectable would refuse the
  // step just selected.
  Open[static_cast<std::size_t>(index)] = true;
  Entries[static_cast<std::size_t>(index)]->setEnabled(true);
  Entries[static_cast<std::size_t>(index)]->setChecked(true);
}

TNavigationBar::TNavigationBar(QWidget* parent) : QWidget(parent) {
  setObjectName("NavigationLayout");
  BPrev = new QPushButton("<<  Previous", this);
  BPrev->setObjectName("BPrev");
  BNext = new QPushButton("Next  >>", this);
  BNext->setObjectName("BNext");
  PageLabel = new QLabel("Input data", this);
  PageLabel->setObjectName("PageLabel");
  PageLabel->setAlignment(Qt::AlignCenter);
  QFont labelFont = PageLabel->font();
  labelFont.setBold(true);
  PageLabel->setFont(labelFont);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(BPrev);
  layout->addWidget(PageLabel, 1);
  layout->addWidget(BNext);
  BPrev->setEnabled(false);
  BNext->setEnabled(false);
  // Starts hidden; showing the bar and enabling its buttons is up to its owner.
  hide();
}

void TNavigationBar::ShowStep(int step) {
  const int index = WizardStepIndex(step);
  if (index < 0) return;
  // Kept so that changeEvent can rebuild the label after a change of language. A step without an
  // entry has returned above, leaving both the label and this value as they were.
  Step = step;
  // Built from the entry's caption, in the language the entry shows.
  PageLabel->setText(
      Tr("Step %1:  %2")
          .arg(QString::number(step), Tr(WizardSteps[static_cast<std::size_t>(index)].Caption)));
}

void TNavigationBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The label is composed from translated parts, so it has to be built again instead of being
  // translated as it stands.
  if (event->type() == QEvent::LanguageChange) ShowStep(Step);
}

TRunProgressPanel::TRunProgressPanel(QWidget* parent) : QFrame(parent) {
  setObjectName("ProgresPanel");
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(360);
  GeneNameLabel = new QLabel(this);
  GeneNameLabel->setObjectName("GeneNameLabel");
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  // The percentage stands in the label below the bar, so the bar does not repeat it.
  ProgressBar->setTextVisible(false);
  AnalysisPrctLabel = new QLabel("0", this);
  AnalysisPrctLabel->setObjectName("AnalysisPrctLabel");
  Button2 = new QPushButton("Cancel", this);
  Button2->setObjectName("Button2");
  auto* percent = new QHBoxLayout;
  percent->addStretch();
  percent->addWidget(AnalysisPrctLabel);
  percent->addWidget(new QLabel("%  complete", this));
  percent->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GeneNameLabel);
  layout->addWidget(ProgressBar);
  layout->addLayout(percent);
  layout->addWidget(Button2, 0, Qt::AlignHCenter);
  hide();
}

void TRunProgressPanel::ShowActivity(const QString& activity) { GeneNameLabel->setText(activity); }

void TRunProgressPanel::ShowProgress(float percent, const QString& activity) {
  GeneNameLabel->setText(activity);
  // Rounded once for both displays so that they agree: 41.6 shows as 42 in the label and on the
  // bar.
  const int whole = static_cast<int>(std::lround(percent));
  ProgressBar->setValue(whole);
  AnalysisPrctLabel->setText(QString::number(whole));
}

// Sets the bar and the number back to zero together; the activity text stays until ShowActivity or
// ShowProgress replaces it.
void TRunProgressPanel::Reset() {
  ProgressBar->setValue(0);
  AnalysisPrctLabel->setText("0");
}

TStartPage::TStartPage(QWidget* parent) : QWidget(parent) {
  setObjectName("BlankPage");
  BNewAnalysis = new QPushButton("Start new analysis", this);
  BNewAnalysis->setObjectName("BNewAnalysis");
  BNewAnalysis->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  BNewAnalysis->setIconSize(QSize(48, 48));
  BNewAnalysis->setMinimumSize(240, 96);
  QFont big = BNewAnalysis->font();
  big.setPointSizeF(big.pointSizeF() * 1.4);
  BNewAnalysis->setFont(big);
  ProgresPanel = new TRunProgressPanel(this);
  auto* layout = new QGridLayout(this);
  layout->addWidget(BNewAnalysis, 0, 0, Qt::AlignCenter);
  // Shares the button's grid cell, so both are centred in the same place. The panel hides itself
  // in its constructor, which leaves the button alone at first; whoever shows one has to hide the
  // other.
  layout->addWidget(ProgresPanel, 0, 0, Qt::AlignCenter);
}

// Being a child of the bar, this object is deleted with it at the latest. The percent function is
// called on each timer tick while loading, so whatever it refers to must stay valid until
// SetLoading(false).
TLoadStatus::TLoadStatus(QStatusBar& bar, std::function<int()> percent)
    : QObject(&bar), Percent(std::move(percent)) {
  StatusLabel = new QLabel(&bar);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setTextFormat(Qt::PlainText);  // log lines quote files and replies
  QFont statusFont = StatusLabel->font();
  // Integer arithmetic: 11 * 4 / 3 is 44 / 3, which gives 14 pixels.
  statusFont.setPixelSize(11 * 4 / 3);
  StatusLabel->setFont(statusFont);
  // A long log line must never widen the window.
  StatusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar.setObjectName("StatusBar1");
  bar.addWidget(StatusLabel, 1);
  LoadProgressBar = new QProgressBar(&bar);
  LoadProgressBar->setObjectName("LoadProgressBar");
  LoadProgressBar->setFixedWidth(160);
  LoadProgressBar->setFormat("%p%");
  BCancelLoad = new QPushButton("Cancel", &bar);
  BCancelLoad->setObjectName("BCancelLoad");
  BCancelLoad->setToolTip("Stop reading the table; the page keeps what it showed");
  bar.addPermanentWidget(LoadProgressBar);
  bar.addPermanentWidget(BCancelLoad);
  LoadProgressBar->hide();
  BCancelLoad->hide();
  Timer = new QTimer(this);
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, &TLoadStatus::ShowPercent);
  connect(BCancelLoad, &QPushButton::clicked, this, &TLoadStatus::CancelClicked);
}

TLoadStatus::~TLoadStatus() {
  // Override cursors form a stack, so one still set here would remain on the whole application.
  if (BusyCursor) QApplication::restoreOverrideCursor();
}

void TLoadStatus::ShowLine(const QString& status) { StatusLabel->setText(status); }

void TLoadStatus::SetLoading(bool loading) {
  // Only a real change touches the cursor stack. Two calls with true push one cursor, and a call
  // with false when nothing is loading does not pop a cursor set elsewhere.
  if (loading != BusyCursor) {
    // The busy cursor, not the waiting one: "Cancel" can still be clicked.
    if (loading)
      QApplication::setOverrideCursor(Qt::BusyCursor);
    else
      QApplication::restoreOverrideCursor();
    BusyCursor = loading;
  }
  LoadProgressBar->setVisible(loading);
  BCancelLoad->setVisible(loading);
  if (loading) {
    // Shown at once, or the bar would keep the last reading's value until the first tick 100 ms
    // later.
    ShowPercent();
    Timer->start();
  } else {
    Timer->stop();
  }
}

void TLoadStatus::ShowPercent() {
  const int percent = Percent();
  // A packed table's unpacked size is not known: the bar only shows it works.
  LoadProgressBar->setRange(0, percent < 0 ? 0 : 100);
  // With -1 the range above is 0 to 0, which Qt draws as a moving busy bar, and the value is left
  // alone. With 37 the range is 0 to 100 and the bar shows 37%.
  if (percent >= 0) LoadProgressBar->setValue(percent);
}

}  // namespace quillon
