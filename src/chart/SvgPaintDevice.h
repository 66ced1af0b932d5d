// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A paint device that writes an SVG a vector editor can take apart: text as
// <text> elements with their font family, size and weight, each fill as one
// <path> (the histogram's bars are one), each line as one <polyline>, every
// primitive cut to the painter's clip, and the primitives gathered in named
// groups with ids that the chart's parts choose (BeginSvgGroup). The size is
// stated in millimetres to the hundredth, as asked.
#include <QByteArray>
#include <QPaintDevice>
#include <QSizeF>
#include <QString>
#include <memory>

class QPainter;

namespace quillon {

class TSvgPaintEngine;

class TSvgPaintDevice : public QPaintDevice {
 public:
  // size in pixels at 96 dots per inch, fractions kept.
  explicit TSvgPaintDevice(QSizeF size, QString title = {});
  ~TSvgPaintDevice() override;
  TSvgPaintDevice(const TSvgPaintDevice&) = delete;
  TSvgPaintDevice& operator=(const TSvgPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;
  // The document, complete once the painter has ended.
  QByteArray Bytes() const { return Document; }

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  friend class TSvgPaintEngine;
  friend void BeginSvgGroup(QPainter& painter, const QString& id);
  QSizeF Size;
  QString Title;
  QByteArray Document;
  std::unique_ptr<TSvgPaintEngine> Engine;
};

// What follows on painter, until the next call, goes into the group id
// (made once, then added to); nothing on another device.
void BeginSvgGroup(QPainter& painter, const QString& id);

}  // namespace quillon
