/*
 * Lets the user choose the fit settings and explains them in a column of collapsible descriptions.
 * Values leave through Settings for a run or ReadStored for storage, and come back through
 * WriteStored; the checked columns and the scale can also be set from outside. The two component
 * limits correct each other through their change handlers. Five parameters are numbered as topics
 * from 0, and that number links a control, its help image, its title and its description block;
 * eventFilter turns hover and focus into opening and closing a topic.
 */
#include "FrameSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "Appearance.h"
#include "core/Choices.h"

namespace quillon {

namespace {

// Indexed by topic, in the same order as TopicTexts, the grid rows and the control table in
// eventFilter; a change of order has to be made in all of them.
const char* const TopicTitles[] = {
    "•  Measurements scale",
    "•  Number of initial conditions:",
    "•  Number of components:",
    "•  EM algorithm precision level: ",
    "•  Maximum number of EM iterations:",
};

// Neighbouring literals join into one text, and only a comma ends a topic. A dropped comma would
// merge two descriptions and move the later ones up by one topic.
const char* const TopicTexts[] = {
    "Scale in which the data was provided – linear of logarithmic. This option is automatically changed to "
    "logarithmic when the maximum value in provided dataset doesn’t exceed 25.",
    "This is the number of random initial conditions used for the expectation maximization algorithm (EM). "
    "If "
    "this number is set to 1 the initial conditions will not be random but selected based on the "
    "distribution of "
    "provided data. This number should be increased when using models with large number of compositions or "
    "when "
    "individual runs provide results that vary significantly.",
    "This is the range of components number for which the Gaussian mixture models are build. The final "
    "number of "
    "components used is determined by the BIC criteria based on all models specified by this range. The "
    "number "
    "of components should be high for datasets with very complex distributions, although their large number "
    "might result in an unnecessarily increased computations time.",
    "This is the stop criteria of the expectation maximization algorithm (EM). It defines a threshold of "
    "minimal "
    "change in parameters of individual compositions between algorithm iterations. This parameter should be "
    "decreased in order to obtain more precise fit although in most cases e-5 is sufficient and additional "
    "increase only exponentially increases the calculations time.",
    "This parameter controls the modeling time in a case of too low precision level. It allows to avoid "
    "infinite "
    "parameters fitting stopping the calculations after exceeding the specified number of iterations. Models "
    "of "
    "low complexity usually require only few hundred iterations and should never reach this threshold.",
};

QSpinBox* SpinBox(QWidget* parent, const char* name, const TIntSettingRange& range, int step) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  // The range comes before the value, because a spin box clips what it is given to its current
  // range: under Qt's initial 0 to 99 a default of 1000 would become 99.
  box->setRange(range.Min, range.Max);
  box->setSingleStep(step);
  box->setValue(range.Default);
  return box;
}

// The items have to be in the list before the index is set, as an index into an empty list selects
// nothing.
QComboBox* ComboBox(QWidget* parent, const char* name, const QStringList& items, int index) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItems(items);
  box->setCurrentIndex(index);
  return box;
}

// Keeps the present choice when the item is outside the list, so an unknown stored number cannot
// leave the list without a selection. In a list of two, 0 and 1 are taken, while -1 and 2 are
// ignored.
void SetItem(QComboBox* list, int item) {
  if (item >= 0 && item < list->count()) list->setCurrentIndex(item);
}

}  // namespace

TSettingsFrame::TSettingsFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("SettingsFrame");
  const TFitSettings defaults;

  QStringList filterItems;
  // The list's item index is the summarisation's settings code.
  for (const TSummaryChoice& choice : SummaryChoices()) filterItems << QString::fromUtf8(choice.Label.data());
  ComboFilterType = ComboBox(this, "ComboFilterType", filterItems, static_cast<int>(defaults.FilterType));
  ComboScale = ComboBox(this, "ComboScale", {ScaleText(TScale::Linear), ScaleText(TScale::Logarithmic)},
                        static_cast<int>(TScale::Linear));
  // The names of this spin box and its settings element keep their doubled n.
  SInnitialCond = SpinBox(this, "SInnitialCond", InitialConditionsRange, 1);
  SKcomp_min = SpinBox(this, "SKcomp_min", KMinRange, 1);
  SKcomp_max = SpinBox(this, "SKcomp_max", KMaxRange, 1);
  QStringList precisions;
  // Item i stands for the exponent Min + i. PrecisionItem holds the item's index, not the
  // exponent, so a change of the range's lower end changes what a stored index means.
  for (int exponent = PrecisionExponentRange.Min; exponent <= PrecisionExponentRange.Max; ++exponent)
    precisions << QString("e-%1").arg(exponent);
  CEMprecision = ComboBox(this, "CEMprecision", precisions, defaults.PrecisionItem);
  SIterations = SpinBox(this, "SIterations", MaxIterationsRange, 100);
  CZeroComp = new QCheckBox("Force one component to be placed in zero", this);
  CZeroComp->setObjectName("CZeroComp");
  SaveCheckBox = new QCheckBox("Automatically save all results and plots to files", this);
  SaveCheckBox->setObjectName("SaveCheckBox");
  // Never shown: the initial condition is always chosen by the minimum.
  CBICCrit = ComboBox(this, "CBICCrit", {"Minimum", "Median"}, 0);
  CBICCrit->hide();
  auto* bicLabel = new QLabel("BIC criteria", this);
  bicLabel->hide();

  // The summarisation list and its description in a bordered panel.
  auto* filterPanel = new QFrame(this);
  filterPanel->setObjectName("FilterPanel");
  filterPanel->setFrameShape(QFrame::StyledPanel);
  LabelFilterDesc = new QLabel(QString::fromUtf8(SummaryChoices()[0].Description.data()), filterPanel);
  LabelFilterDesc->setObjectName("LabelFilterDesc");
  LabelFilterDesc->setWordWrap(true);
  LabelFilterDesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for four lines is held even when the chosen description is shorter.
  LabelFilterDesc->setMinimumHeight(LabelFilterDesc->fontMetrics().lineSpacing() * 4);
  auto* filterLayout = new QVBoxLayout(filterPanel);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(new QLabel("Sample summarization ", filterPanel));
  filterRow->addWidget(ComboFilterType, 1);
  filterLayout->addLayout(filterRow);
  filterLayout->addWidget(LabelFilterDesc);

  const QIcon help = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
  // The images must exist before addRow places them. Object names count from 1 and topics from 0,
  // so Image1 belongs to topic 0.
  for (int i = 0; i < TopicCount; ++i) {
    Images[i] = new QLabel(this);
    Images[i]->setObjectName(QString("Image%1").arg(i + 1));
    Images[i]->setPixmap(help.pixmap(16, 16));
    Images[i]->installEventFilter(this);
  }

  for (QWidget* control : std::initializer_list<QWidget*>{ComboScale, SInnitialCond, SKcomp_min, SKcomp_max,
                                                          CEMprecision, SIterations})
    control->installEventFilter(this);

  auto* rows = new QGridLayout;
  rows->setColumnStretch(1, 1);
  auto addRow = [&](int row, const char* label, QWidget* control, int topic) {
    rows->addWidget(new QLabel(label, this), row, 0);
    rows->addWidget(control, row, 1);
    rows->addWidget(Images[topic], row, 2);
  };
  addRow(0, "Measurements scale", ComboScale, 0);
  addRow(1, "Number of initial conditions:", SInnitialCond, 1);
  // Both limits share one grid cell and therefore one topic, which is why eventFilter allows two
  // controls for a topic.
  auto* range = new QWidget(this);
  auto* rangeLayout = new QHBoxLayout(range);
  rangeLayout->setContentsMargins(0, 0, 0, 0);
  rangeLayout->addWidget(SKcomp_min, 1);
  rangeLayout->addWidget(new QLabel("to", range));
  rangeLayout->addWidget(SKcomp_max, 1);
  addRow(2, "Number of components:", range, 2);
  addRow(3, "EM algorithm precision level: ", CEMprecision, 3);
  addRow(4, "Maximum number of EM iterations:", SIterations, 4);

  auto* left = new QVBoxLayout;
  left->addWidget(filterPanel);
  left->addLayout(rows);
  left->addWidget(CZeroComp);
  left->addWidget(SaveCheckBox);
  left->addWidget(bicLabel);
  left->addWidget(CBICCrit);
  left->addStretch();

  // The description column: a title line per topic over a block that is
  // either collapsed or at its topic's full height.
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  auto* heading = new QLabel("Parameters description:", this);
  heading->setObjectName("LabelDescHeading");
  QFont underlined = heading->font();
  underlined.setUnderline(true);
  heading->setFont(underlined);
  // That is 19 pixels; with no spacing in this column, the heading and the first title of 22
  // together take 41.
  heading->setFixedHeight(41 - 22);
  right->addWidget(heading);
  for (int i = 0; i < TopicCount; ++i) {
    Titles[i] = new QLabel(TopicTitles[i], this);
    Titles[i]->setObjectName(QString("LabelTitle%1").arg(i + 1));
    Titles[i]->setFixedHeight(22);
    Titles[i]->installEventFilter(this);
    DescBlocks[i] = new QWidget(this);
    DescBlocks[i]->setObjectName(QString("DescBlock%1").arg(i + 1));
    auto* text = new QLabel(TopicTexts[i], DescBlocks[i]);
    text->setObjectName(QString("LabelDesc%1").arg(i + 1));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* blockLayout = new QVBoxLayout(DescBlocks[i]);
    blockLayout->setContentsMargins(12, 0, 0, 0);
    blockLayout->addWidget(text);
    // The height is taken from DescHeights, not from the wrapped text, so a longer description
    // needs a larger entry there.
    DescBlocks[i]->setFixedHeight(DescHeights[i]);
    right->addWidget(Titles[i]);
    right->addWidget(DescBlocks[i]);
  }
  right->addStretch();

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addSpacing(12);
  layout->addLayout(right, 1);

  // Connected after the starting values are set, so building the page does not run the change
  // handlers.
  connect(ComboFilterType, &QComboBox::currentIndexChanged, this, &TSettingsFrame::ComboFilterTypeChange);
  connect(SKcomp_min, &QSpinBox::valueChanged, this, &TSettingsFrame::SKcomp_minChange);
  connect(SKcomp_max, &QSpinBox::valueChanged, this, &TSettingsFrame::SKcomp_maxChange);
  // Collapsed before anyone sees the page; hovering opens one topic at a time.
  HideAllDescTexts();
  // An explicitly hidden widget stays hidden when its parent is shown, so the page has to be shown
  // by its own call.
  hide();
}

// Gathers the controls into the settings of a run. A summarisation index without a matching code
// falls back to Signal.
TFitSettings TSettingsFrame::Settings() const {
  TFitSettings s;
  s.FilterType = SummaryOfSettingsCode(ComboFilterType->currentIndex()).value_or(TFilterType::Signal);
  s.PriorCount = PriorCount;
  // The cast relies on the list's order, Linear then Logarithmic, matching the values of TScale.
  s.Scale = static_cast<TScale>(ComboScale->currentIndex());
  s.InitialConditions = SInnitialCond->value();
  s.KMin = SKcomp_min->value();
  s.KMax = SKcomp_max->value();
  s.PrecisionItem = CEMprecision->currentIndex();
  s.MaxIterations = SIterations->value();
  s.ZeroComponent = CZeroComp->isChecked();
  s.AutoSave = SaveCheckBox->isChecked();
  return s;
}

// Stores the summarisation as the plain list index, without the fallback Settings uses. The scale
// is not written here, nor does WriteStored restore it.
void TSettingsFrame::ReadStored(TStoredSettings& s) const {
  s.FilterType = ComboFilterType->currentIndex();
  s.InitialConditions = SInnitialCond->value();
  s.KMin = SKcomp_min->value();
  s.KMax = SKcomp_max->value();
  s.PrecisionItem = CEMprecision->currentIndex();
  s.Iterations = SIterations->value();
  s.ZeroComp = CZeroComp->isChecked();
  s.AutoSave = SaveCheckBox->isChecked();
  s.PriorCount = PriorCount;
}

void TSettingsFrame::WriteStored(const TStoredSettings& s) {
  SetItem(ComboFilterType, s.FilterType);
  SInnitialCond->setValue(s.InitialConditions);
  // The maximum first, so that a stored pair is never pushed apart by the coupling.
  SKcomp_max->setValue(s.KMax);
  SKcomp_min->setValue(s.KMin);
  // Matters for a reversed pair: with 5 to 3 stored and both within range, the minimum of 5 has
  // just pushed the maximum to 5. Setting 3 again pulls the minimum down, and the result is 3 to
  // 3.
  SKcomp_max->setValue(s.KMax);
  SetItem(CEMprecision, s.PrecisionItem);
  SIterations->setValue(s.Iterations);
  CZeroComp->setChecked(s.ZeroComp);
  SaveCheckBox->setChecked(s.AutoSave);
  // No control shows this value; the frame only carries it between the stored settings and the fit
  // settings.
  PriorCount = s.PriorCount;
}

// One checked column forces IndividualSample and locks the list. Any other number, 0 included,
// unlocks it and selects Signal, replacing what the user had chosen. The casts rely on the enum
// values being the list's indexes.
void TSettingsFrame::SetFilterTypeForColumns(int checkedColumns) {
  const bool single = checkedColumns == 1;
  ComboFilterType->setCurrentIndex(single ? static_cast<int>(TFilterType::IndividualSample)
                                          : static_cast<int>(TFilterType::Signal));
  ComboFilterType->setEnabled(!single);
  // Called directly because the list sends no change signal when the index stays the same.
  ComboFilterTypeChange();
}

void TSettingsFrame::SetScale(TScale scale) { ComboScale->setCurrentIndex(static_cast<int>(scale)); }

// Looks the translation up anew at each call, which lets changeEvent reuse it. An index without a
// summarisation leaves the description as it is.
void TSettingsFrame::ComboFilterTypeChange() {
  const int index = ComboFilterType->currentIndex();
  if (const std::optional<TFilterType> type = SummaryOfSettingsCode(index))
    LabelFilterDesc->setText(Tr(SummaryChoiceOf(*type).Description.data()));
}

void TSettingsFrame::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The summarisation's description follows the language.
  if (event->type() == QEvent::LanguageChange) ComboFilterTypeChange();
}

// Raising the minimum takes the maximum along: with 2 to 10, a minimum of 11 gives 11 to 11. The
// setValue call runs SKcomp_maxChange in turn, which finds the two equal and does nothing, so the
// handlers do not chase each other.
void TSettingsFrame::SKcomp_minChange() {
  if (SKcomp_min->value() > SKcomp_max->value()) SKcomp_max->setValue(SKcomp_min->value());
}

// The mirror case: with 4 to 10, a maximum of 3 gives 3 to 3.
void TSettingsFrame::SKcomp_maxChange() {
  if (SKcomp_min->value() > SKcomp_max->value()) SKcomp_min->setValue(SKcomp_max->value());
}

// Blocks are collapsed to height 0 rather than hidden, so the titles close up and TopicEnter only
// has to give the height back.
void TSettingsFrame::HideAllDescTexts() {
  for (QWidget* block : DescBlocks) block->setFixedHeight(0);
}

void TSettingsFrame::HighlightDescTitle(QLabel* label, bool on) {
  QFont font = label->font();
  font.setBold(on);
  label->setFont(font);
  label->update();
}

// The topic indexes Titles, DescBlocks and DescHeights unchecked, so it must lie between 0 and
// TopicCount - 1.
void TSettingsFrame::TopicEnter(int topic) {
  HighlightDescTitle(Titles[topic], true);
  DescBlocks[topic]->setFixedHeight(DescHeights[topic]);
}

// Closes all blocks, so it need not know which one was open.
void TSettingsFrame::TopicLeave(int topic) {
  HighlightDescTitle(Titles[topic], false);
  HideAllDescTexts();
}

bool TSettingsFrame::eventFilter(QObject* watched, QEvent* event) {
  // A parameter's description also shows while its control has the focus,
  // so that it is there for the keyboard as for the mouse.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // One row per topic, in topic order; nullptr marks a topic with a single control.
    const QWidget* controls[TopicCount][2] = {{ComboScale, nullptr},
                                              {SInnitialCond, nullptr},
                                              {SKcomp_min, SKcomp_max},
                                              {CEMprecision, nullptr},
                                              {SIterations, nullptr}};
    for (int i = 0; i < TopicCount; ++i) {
      // For SKcomp_max, topics 0 and 1 are skipped, and topic 2 matches through its second entry.
      // Moving the focus from SKcomp_min to SKcomp_max closes topic 2 and opens it again, so it
      // ends open.
      if (watched != controls[i][0] && (controls[i][1] == nullptr || watched != controls[i][1])) continue;
      if (event->type() == QEvent::FocusIn)
        TopicEnter(i);
      else
        TopicLeave(i);
      break;
    }
  }
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    for (int i = 0; i < TopicCount; ++i) {
      // The help image and the title both open the topic, so either can be pointed at.
      if (watched != Images[i] && watched != Titles[i]) continue;
      if (event->type() == QEvent::Enter)
        TopicEnter(i);
      else
        TopicLeave(i);
      break;
    }
  }
  // The events are only observed: the base filter does not stop them, so the controls still get
  // their own focus and mouse handling.
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillon
