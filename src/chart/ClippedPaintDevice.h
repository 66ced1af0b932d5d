#pragma once
// A paint device that cuts every primitive to the painter's clip before
// handing it to another device: for writers that ignore clipping (Qt's SVG
// writer), so curves of a zoomed chart stay inside the plot.
#include <QPaintDevice>
#include <memory>

namespace quillon {

class TClippedPaintEngine;

class TClippedPaintDevice : public QPaintDevice {
 public:
  explicit TClippedPaintDevice(QPaintDevice& target);
  ~TClippedPaintDevice() override;
  TClippedPaintDevice(const TClippedPaintDevice&) = delete;
  TClippedPaintDevice& operator=(const TClippedPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  friend class TClippedPaintEngine;
  QPaintDevice& Target;
  std::unique_ptr<TClippedPaintEngine> Engine;
};

}  // namespace quillon
