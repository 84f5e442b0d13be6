// TraceImage: the traces of many channels drawn into one image, for drawing
// areas with more channels than canvas lines can show quickly.  Each trace
// is the point list of a channel (ChannelPoints) drawn as a one-pixel line,
// later traces over earlier ones; pixels no trace touches stay transparent.
#ifndef TRENDEL_ENGINE_TRACE_IMAGE_H
#define TRENDEL_ENGINE_TRACE_IMAGE_H

#include <cstdint>
#include <span>
#include <vector>

#include "graph.h"

namespace trendel {

class TraceImage {
 public:
  // Sides of at most kMaxSide pixels; a side below 1 gives an empty image.
  static constexpr int kMaxSide = 8192;

  TraceImage(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // Draws the polyline through the points in the colour (red, green, blue,
  // 0 to 255); the parts outside the image are left out.
  void DrawPolyline(std::span<const GraphPoint> points, uint8_t red, uint8_t green, uint8_t blue);
  // The image row by row from the top, four bytes per pixel: red, green,
  // blue and alpha (255 where a trace was drawn, else 0).
  std::vector<uint8_t> Rgba() const;

 private:
  void Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour);
  void Column(int64_t x, int64_t y0, int64_t y1, uint32_t colour);

  int width_;
  int height_;
  // Column by column: a steep stroke, the common case of a trace with more
  // data points than pixels, fills consecutive entries.  0 is transparent.
  std::vector<uint32_t> columns_;
};

}  // namespace trendel

#endif
