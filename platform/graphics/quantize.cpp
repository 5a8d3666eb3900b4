#include "platform/graphics/quantize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace graphics {

namespace {

// The histogram keeps five bits of each component: 32,768 cells, few enough
// to split and map in a moment, and each cell keeps the sum of its pixels'
// exact colours, so the palette gets true averages and not cell centres.
constexpr int kBits = 5;
constexpr int kSide = 1 << kBits;
constexpr int kCells = kSide * kSide * kSide;

int CellOf(uint32_t word) {
  return static_cast<int>(((word >> (16 + 8 - kBits)) & (kSide - 1)) << (2 * kBits) |
                          ((word >> (8 + 8 - kBits)) & (kSide - 1)) << kBits | ((word >> (8 - kBits)) & (kSide - 1)));
}

int CellIndex(int r, int g, int b) { return (r << (2 * kBits)) | (g << kBits) | b; }

struct Cell {
  uint64_t count = 0;
  uint64_t sum[3] = {0, 0, 0};  // red, green, blue
};

// The distinct colours of a picture while there are at most limit of them:
// an open-addressing set of 0xRRGGBB values, each with its palette index.
class ExactColours {
 public:
  explicit ExactColours(int limit) : limit_(limit), keys_(kSlots, kEmpty), index_(kSlots, 0) {}
  // False once the picture has more colours than the limit.
  bool Add(uint32_t rgb) {
    if (overflow_) return false;
    size_t slot = Find(rgb);
    if (keys_[slot] == rgb) return true;
    if (static_cast<int>(colours_.size()) == limit_) {
      overflow_ = true;
      return false;
    }
    keys_[slot] = rgb;
    index_[slot] = static_cast<uint8_t>(colours_.size());
    colours_.push_back(rgb);
    return true;
  }
  uint8_t IndexOf(uint32_t rgb) const { return index_[Find(rgb)]; }
  const std::vector<uint32_t>& Colours() const { return colours_; }

 private:
  static constexpr size_t kSlots = 1024;  // four times the largest limit: short probes
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  size_t Find(uint32_t rgb) const {
    size_t slot = (rgb * 2654435761u) >> 22;
    while (keys_[slot] != kEmpty && keys_[slot] != rgb) slot = (slot + 1) & (kSlots - 1);
    return slot;
  }
  int limit_;
  bool overflow_ = false;
  std::vector<uint32_t> keys_;
  std::vector<uint8_t> index_;
  std::vector<uint32_t> colours_;
};

// A box of histogram cells, bounds inclusive, shrunk to its filled cells.
struct Box {
  int lo[3], hi[3];
  uint64_t count = 0;
  int LongestAxis() const {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    return axis;
  }
  int Range() const { return hi[LongestAxis()] - lo[LongestAxis()]; }
};

template <typename F>
void ForEachCell(const Box& box, F f) {
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) f(r, g, b, CellIndex(r, g, b));
}

// Shrinks the box to the cells that hold pixels and counts them; a box
// without any keeps count 0.
void Shrink(Box& box, const std::vector<Cell>& cells) {
  int lo[3] = {kSide, kSide, kSide}, hi[3] = {-1, -1, -1};
  uint64_t count = 0;
  ForEachCell(box, [&](int r, int g, int b, int i) {
    if (!cells[i].count) return;
    count += cells[i].count;
    const int v[3] = {r, g, b};
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], v[a]);
      hi[a] = std::max(hi[a], v[a]);
    }
  });
  box.count = count;
  if (!count) return;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = lo[a];
    box.hi[a] = hi[a];
  }
}

// Splits the box along its longest side where half of its pixels lie on
// each side (never leaving a side empty).
std::pair<Box, Box> Split(const Box& box, const std::vector<Cell>& cells) {
  const int axis = box.LongestAxis();
  std::array<uint64_t, kSide> along{};
  ForEachCell(box, [&](int r, int g, int b, int i) {
    const int v[3] = {r, g, b};
    along[static_cast<size_t>(v[axis])] += cells[i].count;
  });
  int cut = box.lo[axis];  // the last plane of the lower half
  uint64_t below = along[static_cast<size_t>(cut)];
  while (cut + 1 < box.hi[axis] && below * 2 < box.count) below += along[static_cast<size_t>(++cut)];
  Box low = box, high = box;
  low.hi[axis] = cut;
  high.lo[axis] = cut + 1;
  Shrink(low, cells);
  Shrink(high, cells);
  return {low, high};
}

std::vector<Box> MedianCut(const std::vector<Cell>& cells, int maxColours) {
  Box all{{0, 0, 0}, {kSide - 1, kSide - 1, kSide - 1}, 0};
  Shrink(all, cells);
  std::vector<Box> boxes;
  if (!all.count) return boxes;
  boxes.push_back(all);
  while (static_cast<int>(boxes.size()) < maxColours) {
    // The box whose pixels spread furthest: many pixels over a long side.
    size_t best = boxes.size();
    uint64_t bestScore = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      const uint64_t score = boxes[i].count * static_cast<uint64_t>(boxes[i].Range());
      if (score > bestScore) {
        bestScore = score;
        best = i;
      }
    }
    if (best == boxes.size()) break;  // every box is a single cell
    auto [low, high] = Split(boxes[best], cells);
    boxes[best] = low;
    boxes.push_back(high);
  }
  return boxes;
}

Color AverageColour(const Box& box, const std::vector<Cell>& cells) {
  uint64_t sum[3] = {0, 0, 0};
  ForEachCell(box, [&](int, int, int, int i) {
    for (int a = 0; a < 3; ++a) sum[a] += cells[i].sum[a];
  });
  auto mean = [&](int a) { return static_cast<uint8_t>((sum[a] + box.count / 2) / box.count); };
  return RGB(mean(0), mean(1), mean(2));
}

// For every filled cell, the palette entry nearest to its pixels' average.
std::vector<uint8_t> CellMap(const std::vector<Cell>& cells, const std::vector<Color>& palette) {
  std::vector<uint8_t> map(kCells, 0);
  for (int i = 0; i < kCells; ++i) {
    const Cell& c = cells[static_cast<size_t>(i)];
    if (!c.count) continue;
    const int r = static_cast<int>(c.sum[0] / c.count), g = static_cast<int>(c.sum[1] / c.count),
              b = static_cast<int>(c.sum[2] / c.count);
    int best = 0, bestDistance = 1 << 30;
    for (size_t k = 0; k < palette.size(); ++k) {
      const int dr = r - GetRValue(palette[k]), dg = g - GetGValue(palette[k]), db = b - GetBValue(palette[k]);
      const int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(k);
      }
    }
    map[static_cast<size_t>(i)] = static_cast<uint8_t>(best);
  }
  return map;
}

}  // namespace

Bitmap QuantizedColours(const Bitmap& source, int maxColours) {
  maxColours = std::clamp(maxColours, 1, 256);
  const int width = source.Width(), height = source.Height();
  if (source.Empty()) {
    Bitmap empty;
    empty.SetPixelFormat(pf8bit);
    return empty;
  }
  std::vector<uint32_t> row(static_cast<size_t>(width));
  std::vector<Cell> cells(kCells);
  ExactColours exact(maxColours);
  bool fits = true;
  for (int y = 0; y < height; ++y) {
    source.GetRow(y, row.data());
    uint32_t last = 0xFFFFFFFFu;
    for (uint32_t word : row) {
      const uint32_t rgb = word & 0xFFFFFF;
      Cell& c = cells[static_cast<size_t>(CellOf(rgb))];
      ++c.count;
      c.sum[0] += rgb >> 16;
      c.sum[1] += (rgb >> 8) & 0xFF;
      c.sum[2] += rgb & 0xFF;
      if (fits && rgb != last) fits = exact.Add(rgb);
      last = rgb;
    }
  }

  std::vector<Color> palette;
  std::vector<uint8_t> map;
  if (fits) {
    for (uint32_t rgb : exact.Colours())
      palette.push_back(RGB(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)));
  } else {
    for (const Box& box : MedianCut(cells, maxColours)) palette.push_back(AverageColour(box, cells));
    map = CellMap(cells, palette);
  }

  Bitmap out = Bitmap::Unfilled(width, height, pf8bit);
  out.SetPalette(palette);
  for (int y = 0; y < height; ++y) {
    source.GetRow(y, row.data());
    uint8_t* line = out.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = row[static_cast<size_t>(x)] & 0xFFFFFF;
      line[x] = fits ? exact.IndexOf(rgb) : map[static_cast<size_t>(CellOf(rgb))];
    }
  }
  return out;
}

}  // namespace graphics
