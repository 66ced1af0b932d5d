#pragma once
// A paint device that draws what is painted on it as an Enhanced Metafile:
// a vector picture of polylines, polygons and text that office programs open
// and scale without blur. Painting goes through libEMF's drawing calls; the
// picture is made in memory, so writing it to a file is the caller's checked
// write.
#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>
#include <memory>

namespace quillon {

class TEmfPaintEngine;

class TEmfPaintDevice : public QPaintDevice {
 public:
  // size in pixels at 96 dots per inch, fractions kept for the frame, which
  // states the size on paper to the hundredth of a millimetre; the picture
  // is complete when the painter ends.
  explicit TEmfPaintDevice(QSizeF size);
  ~TEmfPaintDevice() override;
  TEmfPaintDevice(const TEmfPaintDevice&) = delete;
  TEmfPaintDevice& operator=(const TEmfPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;
  // Empty once the picture was made completely, else the reason it was not.
  QString Error() const;
  // The whole file, once the painter has ended without an error.
  const QByteArray& Bytes() const { return Picture; }
  QSize Size() const { return PixelSize; }

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  friend class TEmfPaintEngine;
  QSize PixelSize;
  QSizeF ExactSize;
  QByteArray Picture;
  QString Failure;
  std::unique_ptr<TEmfPaintEngine> Engine;
};

}  // namespace quillon
