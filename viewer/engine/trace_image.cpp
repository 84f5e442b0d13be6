// TraceImage: one-pixel polylines rasterised into a transparent image.
#include "trace_image.h"

#include <algorithm>
#include <cmath>

namespace trendel {

namespace {

int Side(int n) { return n < 1 ? 0 : std::min(n, TraceImage::kMaxSide); }

}  // namespace

TraceImage::TraceImage(int width, int height)
    : width_(Side(width)), height_(Side(height)),
      columns_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

/*
 * Column --
 *   Fills rows y0..y1 (either order, both included) of column x, clipped to
 *   the image.
 */
void TraceImage::Column(int64_t x, int64_t y0, int64_t y1, uint32_t colour) {
  if (x < 0 || x >= width_) return;
  if (y0 > y1) std::swap(y0, y1);
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, height_ - 1);
  if (y0 > y1) return;
  uint32_t* column = columns_.data() + static_cast<size_t>(x) * static_cast<size_t>(height_);
  std::fill(column + y0, column + y1 + 1, colour);
}

/*
 * Segment --
 *   One line from (x0, y0) to (x1, y1), both ends included: a steep line
 *   sets one pixel per row, filled as a run in each column it crosses; a
 *   flat one sets one pixel per column.
 *   Coordinates far outside the image (the point lists do not clip) are
 *   reduced to the columns and rows of the image before any loop runs.
 */
void TraceImage::Segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (x1 < 0 || x0 >= width_) return;
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  if (dx == 0) {
    Column(x0, y0, y1, colour);
    return;
  }
  if (dx == 1) {
    // The common step between two pixel columns of a dense trace: the
    // general rule below, in integers.
    if (dy >= 0) {
      const int64_t split = y0 + (dy + 1) / 2;
      Column(x0, y0, std::max(y0, split - 1), colour);
      Column(x1, split, y1, colour);
    } else {
      const int64_t split = y0 + dy / 2;
      Column(x0, split, y0, colour);
      Column(x1, y1, std::min(y0, split - 1), colour);
    }
    return;
  }
  const double slope = static_cast<double>(dy) / static_cast<double>(dx);
  const int64_t first = std::max<int64_t>(x0, 0);
  const int64_t last = std::min<int64_t>(x1, width_ - 1);
  // Rows far outside the image need no exact value.
  const auto row = [this](double y) {
    return static_cast<int64_t>(std::clamp(y, -1.0, static_cast<double>(height_)));
  };
  if (std::llabs(dy) > dx) {
    // Each row of the segment belongs to the column its point on the line
    // falls in (columns reach half a pixel either side of their centre):
    // one pixel per row, as a one-pixel line has.
    const double top = static_cast<double>(std::min(y0, y1));
    const double bottom = static_cast<double>(std::max(y0, y1));
    for (int64_t x = first; x <= last; ++x) {
      const double a = static_cast<double>(y0) + slope * (static_cast<double>(x - x0) - 0.5);
      const double b = static_cast<double>(y0) + slope * (static_cast<double>(x - x0) + 0.5);
      const double from = std::ceil(std::max(std::min(a, b), top));
      const double to = std::ceil(std::min(std::max(a, b), bottom + 1.0)) - 1.0;
      if (from <= to) Column(x, row(from), row(to), colour);
    }
  } else {
    for (int64_t x = first; x <= last; ++x) {
      const int64_t y = row(std::round(static_cast<double>(y0) + slope * static_cast<double>(x - x0)));
      Column(x, y, y, colour);
    }
  }
}

void TraceImage::DrawPolyline(std::span<const GraphPoint> points, uint8_t red, uint8_t green, uint8_t blue) {
  if (columns_.empty() || points.empty()) return;
  // Stored as the bytes red, green, blue, alpha in memory order.
  const uint8_t bytes[4] = {red, green, blue, 255};
  uint32_t colour = 0;
  static_assert(sizeof colour == sizeof bytes);
  std::copy(bytes, bytes + 4, reinterpret_cast<uint8_t*>(&colour));
  if (points.size() == 1) {
    Column(points[0].x, points[0].y, points[0].y, colour);
    return;
  }
  for (size_t k = 1; k < points.size(); ++k) {
    Segment(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y, colour);
  }
}

std::vector<uint8_t> TraceImage::Rgba() const {
  std::vector<uint8_t> out(columns_.size() * 4);
  const size_t w = static_cast<size_t>(width_);
  const size_t h = static_cast<size_t>(height_);
  for (size_t x = 0; x < w; ++x) {
    const uint32_t* column = columns_.data() + x * h;
    for (size_t y = 0; y < h; ++y) {
      std::copy_n(reinterpret_cast<const uint8_t*>(column + y), 4, out.data() + (y * w + x) * 4);
    }
  }
  return out;
}

}  // namespace trendel
