#pragma once
// What the tests of drawn pages look at: a page's drawing recorded on a
// metafile canvas of its size, the record types and texts of that EMF, and
// the EMF played onto a white bitmap.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/canvas.h"
#include "platform/gdi/emf_records.h"
#include "platform/gdi/metafile_play.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"

namespace framework::pagetest {

inline std::string Recorded(int w, int h, const std::function<void(gdi::Canvas&)>& draw) {
  graphics::Metafile m;
  m.SetWidth(w);
  m.SetHeight(h);
  {
    gdi::MetafileCanvas canvas(m);
    draw(canvas);
  }
  return m.Data();
}

// A 100 x 50 EMF: a blue rectangle over the whole picture, "EMF" in black
// 14 pt Arial on it.
inline std::string EmfWithText() {
  return Recorded(100, 50, [](gdi::Canvas& c) {
    c.Brush().SetColor(0xFF0000);
    c.FillRect({0, 0, 100, 50});
    c.Font().SetName(u"Arial");
    c.Font().SetSize(14);
    c.Font().SetColor(graphics::clBlack);
    c.Brush().SetStyle(graphics::bsClear);
    c.TextOut(5, 5, u"EMF");
  });
}

inline std::vector<uint32_t> Types(const std::string& emf) {
  std::vector<uint32_t> out;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    out.push_back(r.Type());
    return true;
  });
  return out;
}

// The type and bytes of every record.
inline std::vector<std::pair<uint32_t, std::string>> Records(const std::string& emf) {
  std::vector<std::pair<uint32_t, std::string>> out;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    out.emplace_back(r.Type(), std::string(r.Bytes()));
    return true;
  });
  return out;
}

inline uint32_t U32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

inline int Count(const std::vector<uint32_t>& types, uint32_t type) {
  int n = 0;
  for (uint32_t t : types) n += t == type;
  return n;
}

// The characters of every EXTTEXTOUTW record, in order.
inline std::vector<std::u16string> Texts(const std::string& emf) {
  std::vector<std::u16string> out;
  gdi::EnumEnhMetaFile(emf, [&](const gdi::EmfRecord& r) {
    if (r.Type() != gdi::EMR_EXTTEXTOUTW) return true;
    const std::string_view b = r.Bytes();
    uint32_t n = 0, off = 0;
    std::memcpy(&n, b.data() + 44, 4);
    std::memcpy(&off, b.data() + 48, 4);
    std::u16string s(n, u'\0');
    std::memcpy(s.data(), b.data() + off, n * 2);
    out.push_back(s);
    return true;
  });
  return out;
}

inline graphics::Bitmap Played(const std::string& emf, int w, int h) {
  graphics::Bitmap b(w, h, graphics::pf24bit);
  {
    auto canvas = gdi::BitmapCanvas(b);
    gdi::PlayEnhMetaFile(canvas->Handle(), emf, {0, 0, w, h});
  }
  return b;
}

inline int Channel(graphics::Color c, int i) { return c >> (8 * i) & 0xFF; }

// The largest difference of one channel.
inline int Distance(graphics::Color a, graphics::Color b) {
  int d = 0;
  for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(Channel(a, i) - Channel(b, i)));
  return d;
}

}  // namespace framework::pagetest
