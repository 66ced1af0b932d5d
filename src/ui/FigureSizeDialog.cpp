/*
 * Asks for a figure's width, height, unit and resolution and lets the user accept only a size that
 * passes CheckFigureSize. Edits of the numbers go straight to SizeChange, which sets the "OK"
 * button and the line of text below. A change of unit goes through UnitChange and ShowSize first,
 * which convert and rewrite the numbers. Unit records what the shown numbers mean and is changed
 * in ShowSize alone, so it lags behind the combo box while a conversion is under way.
 */
#include "FigureSizeDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Appearance.h"

namespace quillon {

namespace {

// Returns the widget with its own type, so it can be made, named and stored in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// In the order of TSizeUnit.
const char* const UnitNames[] = {"px", "cm", "in"};

// Pixels are whole numbers; centimetres and inches are shown to hundredths.
int DecimalsOf(TSizeUnit unit) { return unit == TSizeUnit::Px ? 0 : 2; }

QString ProblemText(TFigureSizeCheck check) {
  switch (check) {
    case TFigureSizeCheck::Fits:
      return {};
    case TFigureSizeCheck::TooSmall:
      return Tr("Too small to hold the chart: each side needs at least 2.7 cm.");
    case TFigureSizeCheck::TooLarge:
      return Tr("Larger than about a metre on a side.");
    case TFigureSizeCheck::TooManyPixels:
      return Tr("A PNG of this size and resolution would be wider or higher than 20000 pixels.");
  }
  return {};
}

}  // namespace

TFigureSizeDialog::TFigureSizeDialog(const TFigureSize& size, int dpi, QWidget* parent) : QDialog(parent) {
  setObjectName("FigureSizeDialog");
  setWindowTitle("Figure size");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  SpinFigureWidth = Named(new QDoubleSpinBox, "SpinFigureWidth");
  SpinFigureHeight = Named(new QDoubleSpinBox, "SpinFigureHeight");
  for (QDoubleSpinBox* spin : {SpinFigureWidth, SpinFigureHeight}) {
    // Wider than what can be saved: the spin boxes let the number be typed, and CheckFigureSize
    // decides whether it fits.
    spin->setRange(0.01, 100000);
    spin->setMinimumWidth(90);
  }
  ComboFigureUnit = Named(new QComboBox, "ComboFigureUnit");
  for (const char* unit : UnitNames) ComboFigureUnit->addItem(unit);
  SpinFigureDpi = Named(new QSpinBox, "SpinFigureDpi");
  SpinFigureDpi->setRange(FigureDpiRange.Min, FigureDpiRange.Max);
  // A resolution outside the range becomes the default, not the nearest limit.
  SpinFigureDpi->setValue(FigureDpiRange.Contains(dpi) ? dpi : FigureDpiRange.Default);
  grid->addWidget(Named(new QLabel("Size:"), "LabelFigureSize"), 0, 0);
  grid->addWidget(SpinFigureWidth, 0, 1);
  grid->addWidget(new QLabel(QString(QChar(0x00D7))), 0, 2);
  grid->addWidget(SpinFigureHeight, 0, 3);
  grid->addWidget(ComboFigureUnit, 0, 4);
  grid->addWidget(Named(new QLabel("Resolution:"), "LabelFigureDpi"), 1, 0);
  grid->addWidget(SpinFigureDpi, 1, 1);
  grid->addWidget(new QLabel("dpi"), 1, 2, 1, 2);
  grid->setColumnStretch(5, 1);
  layout->addLayout(grid);
  LabelFigurePixels = Named(new QLabel, "LabelFigurePixels");
  LabelFigurePixels->setWordWrap(true);
  // Room for two lines: the text changes with every number typed, and a
  // dialog laid out for a shorter one would cut it.
  LabelFigurePixels->setMinimumHeight(2 * LabelFigurePixels->fontMetrics().lineSpacing() + 2);
  LabelFigurePixels->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(LabelFigurePixels);
  BFigureSizeOk = Named(new QPushButton("OK"), "BFigureSizeOk");
  BFigureSizeOk->setDefault(true);
  auto* cancel = Named(new QPushButton("Cancel"), "BFigureSizeCancel");
  layout->addLayout(RightAlignedRow({BFigureSizeOk, cancel}));

  // Done before the signals are connected but after the resolution is set, because ShowSize ends
  // in SizeChange, which reads Dpi.
  ShowSize(size);
  connect(ComboFigureUnit, &QComboBox::currentIndexChanged, this, [this] { UnitChange(); });
  for (QDoubleSpinBox* spin : {SpinFigureWidth, SpinFigureHeight})
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this] { SizeChange(); });
  connect(SpinFigureDpi, &QSpinBox::valueChanged, this, [this] { SizeChange(); });
  connect(BFigureSizeOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Pairs the numbers with Unit and not with the combo box, which already shows the new unit when
// UnitChange asks for the old size.
TFigureSize TFigureSizeDialog::Size() const {
  return {SpinFigureWidth->value(), SpinFigureHeight->value(), Unit};
}

int TFigureSizeDialog::Dpi() const { return SpinFigureDpi->value(); }

void TFigureSizeDialog::ShowSize(const TFigureSize& size) {
  {
    // Without the blockers each setter would run SizeChange on a half-changed size, and setting
    // the combo box would start UnitChange again.
    const QSignalBlocker blockWidth(SpinFigureWidth), blockHeight(SpinFigureHeight),
        blockUnit(ComboFigureUnit);
    Unit = size.Unit;
    ComboFigureUnit->setCurrentIndex(static_cast<int>(size.Unit));
    // The decimals come before the values, since a spin box rounds to the decimals it has: 21.17
    // cm set while it still has none would become 21.
    for (QDoubleSpinBox* spin : {SpinFigureWidth, SpinFigureHeight}) spin->setDecimals(DecimalsOf(size.Unit));
    SpinFigureWidth->setValue(size.Width);
    SpinFigureHeight->setValue(size.Height);
  }
  // The blocked signals did not run it, so the check and the text are brought up to date here,
  // once.
  SizeChange();
}

// The same size on paper in the new unit.
void TFigureSizeDialog::UnitChange() {
  // No selection gives index -1, which is taken as the first unit, pixels. The cast relies on the
  // combo box listing the units in the order of the enum.
  const auto unit = static_cast<TSizeUnit>(std::max(0, ComboFigureUnit->currentIndex()));
  // Size still carries the old unit here; ShowSize then stores the new one together with the
  // converted numbers.
  ShowSize(FigureSizeIn(Size(), unit, Dpi()));
}

// Runs for a change of resolution too, because the check, the pixel count and the size on paper
// are all worked out with it.
void TFigureSizeDialog::SizeChange() {
  const TFigureSize size = Size();
  const TFigureSizeCheck check = CheckFigureSize(size, Dpi());
  BFigureSizeOk->setEnabled(check == TFigureSizeCheck::Fits);
  // A size that fails is explained in place of the measurements, and the conversions below are not
  // reached.
  if (check != TFigureSizeCheck::Fits) {
    LabelFigurePixels->setText(ProblemText(check));
    return;
  }
  const TPixelSize pixels = FigurePixels(size, Dpi());
  const TFigureSize paper = FigureSizeIn(size, TSizeUnit::Cm, Dpi());
  const QLocale locale;
  LabelFigurePixels->setText(
      Tr("A PNG of %1 × %2 pixels; %3 × %4 cm on paper.")
          .arg(pixels.Width)
          .arg(pixels.Height)
          .arg(locale.toString(paper.Width, 'f', 1), locale.toString(paper.Height, 'f', 1)));
}

}  // namespace quillon
