#pragma once
// The size and resolution of a chart figure saved by hand, asked after the
// file has been chosen: width and height in pixels, centimetres or inches
// and the dots per inch, as the command line takes them (--figure-size,
// --dpi). A size the chart cannot be laid out at is named, and "OK" waits
// for one it can.
#include <QDialog>

#include "core/FigureSize.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace quillon {

class TFigureSizeDialog : public QDialog {
  Q_OBJECT

 public:
  TFigureSizeDialog(const TFigureSize& size, int dpi, QWidget* parent = nullptr);

  TFigureSize Size() const;
  int Dpi() const;

 private:
  void ShowSize(const TFigureSize& size);
  void UnitChange();
  void SizeChange();

  QDoubleSpinBox *SpinFigureWidth = nullptr, *SpinFigureHeight = nullptr;
  QComboBox* ComboFigureUnit = nullptr;
  QSpinBox* SpinFigureDpi = nullptr;
  QLabel* LabelFigurePixels = nullptr;
  QPushButton* BFigureSizeOk = nullptr;
  TSizeUnit Unit = TSizeUnit::Px;  // of the numbers shown
};

}  // namespace quillon
