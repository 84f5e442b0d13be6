// Tests for the trace image: which pixels a polyline sets, the order of
// traces, and point lists far outside the image.
#include "trace_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trendel {
namespace {

// The image as rows of characters: '.' transparent, else the red value of
// the pixel as a digit (the tests draw with red 1 to 9).
std::vector<std::string> Picture(const TraceImage& image) {
  const std::vector<uint8_t> rgba = image.Rgba();
  std::vector<std::string> rows;
  for (int y = 0; y < image.height(); ++y) {
    std::string row;
    for (int x = 0; x < image.width(); ++x) {
      const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * image.width() + x) * 4;
      row += p[3] == 0 ? '.' : static_cast<char>('0' + p[0]);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(TraceImage, PolylinesInASmallImage) {
  struct Case {
    const char* name;
    std::vector<GraphPoint> points;
    std::vector<std::string> picture;
  } cases[] = {
      {"one point", {{1, 2}}, {".....", ".....", ".1...", "....."}},
      {"vertical stroke, ends included", {{2, 0}, {2, 2}}, {"..1..", "..1..", "..1..", "....."}},
      // A dense trace: a stroke per column, the step to the next column
      // split between the two.
      {"dense columns",
       {{0, 0}, {0, 1}, {1, 3}, {1, 2}, {2, 0}, {2, 0}},
       {"1.1..", "11...", ".1...", ".1..."}},
      {"flat line: one pixel per column", {{0, 0}, {4, 2}}, {"1....", ".11..", "...11", "....."}},
      {"steep line: one pixel per row", {{0, 3}, {4, 0}}, {"....1", "...1.", ".11..", "1...."}},
      {"steep line over two columns", {{0, 0}, {2, 3}}, {"1....", ".1...", ".1...", "..1.."}},
      // Point lists are not clipped: heights far outside the box.
      {"far outside",
       {{1, -1000000}, {1, 1000000}, {3, 1000000}, {3, 2}, {2000000000, 2}},
       {".1...", ".1...", ".1.11", ".1.1."}},
      {"nothing inside", {{-3, 1}, {-1, 2}, {-1, 9}, {7, 9}, {9, -1}}, {".....", ".....", ".....", "....."}},
  };
  for (const auto& c : cases) {
    TraceImage image(5, 4);
    image.DrawPolyline(c.points, 1, 0, 0);
    EXPECT_EQ(Picture(image), c.picture) << c.name;
  }
}

TEST(TraceImage, LaterTracesLieOverEarlierOnes) {
  TraceImage image(3, 3);
  const std::vector<GraphPoint> across{{0, 1}, {2, 1}};
  const std::vector<GraphPoint> down{{1, 0}, {1, 2}};
  image.DrawPolyline(across, 1, 0, 0);
  image.DrawPolyline(down, 2, 0, 0);
  EXPECT_EQ(Picture(image), (std::vector<std::string>{".2.", "121", ".2."}));
  const std::vector<uint8_t> rgba = image.Rgba();
  // Pixel (1, 1): the second trace's colour, opaque.
  const uint8_t* p = rgba.data() + (1 * 3 + 1) * 4;
  EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{2, 0, 0, 255}));
}

TEST(TraceImage, Sides) {
  struct Case {
    int width, height, expect_width, expect_height;
  } cases[] = {{0, 10, 0, 10}, {-4, 3, 0, 3}, {20000, 1, TraceImage::kMaxSide, 1}};
  for (const auto& c : cases) {
    TraceImage image(c.width, c.height);
    const std::vector<GraphPoint> line{{0, 0}, {100, 100}};
    image.DrawPolyline(line, 1, 1, 1);
    EXPECT_EQ(image.width(), c.expect_width);
    EXPECT_EQ(image.height(), c.expect_width == 0 ? c.height : c.expect_height);
    EXPECT_EQ(image.Rgba().size(), static_cast<size_t>(image.width()) * image.height() * 4);
  }
}

}  // namespace
}  // namespace trendel
