#pragma once
// A paint device that writes what is painted on it as an Enhanced Metafile:
// a vector picture of polylines, polygons and text that office programs open
// and scale without blur. Painting goes through libEMF's drawing calls.
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

namespace quillon {

class TEmfPaintEngine;

class TEmfPaintDevice : public QPaintDevice {
 public:
  // size in pixels at 96 dots per inch; the file is written when the painter
  // ends.
  TEmfPaintDevice(QString fileName, QSize size);
  ~TEmfPaintDevice() override;
  TEmfPaintDevice(const TEmfPaintDevice&) = delete;
  TEmfPaintDevice& operator=(const TEmfPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;
  // Empty once the file was written completely, else the reason it was not.
  QString Error() const;
  QString FileName() const { return Name; }
  QSize Size() const { return PixelSize; }

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  friend class TEmfPaintEngine;
  QString Name;
  QSize PixelSize;
  QString Failure;
  std::unique_ptr<TEmfPaintEngine> Engine;
};

}  // namespace quillon
