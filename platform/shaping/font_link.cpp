#include "platform/shaping/font_link.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/font_face.h"
#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace shaping {
namespace {

struct PageBit {
  unsigned codePage;
  int bit;
};
// The Windows code pages among the OS/2 code-page bits.
constexpr PageBit kPages[] = {
    {1252, 0},  {1250, 1},  {1251, 2},  {1253, 3},  {1254, 4},  {1255, 5},  {1256, 6},  {1257, 7},
    {1258, 8},  {874, 16},  {932, 17},  {936, 18},  {949, 19},  {950, 20},  {1361, 21},
};
constexpr int kSymbolBit = 31;

uint32_t AsciiPages() {
  uint32_t bits = 0;
  for (const PageBit& p : kPages)
    if (rtl::IsValidCodePage(p.codePage)) bits |= uint32_t{1} << p.bit;
  return bits;
}

// A character is in a code page when it converts without the default
// character and converts back to itself (so best-fit look-alikes do not count).
uint32_t PagesOfChar(char16_t c) {
  if (c < 0x80) {
    static const uint32_t ascii = AsciiPages();
    return ascii;
  }
  uint32_t bits = 0;
  const std::u16string one(1, c);
  for (const PageBit& p : kPages) {
    if (!rtl::IsValidCodePage(p.codePage)) continue;
    try {
      bool usedDefault = false;
      const std::string bytes = rtl::WideToMultiByte(p.codePage, one, &usedDefault);
      if (!usedDefault && rtl::MultiByteToWide(p.codePage, bytes) == one) bits |= uint32_t{1} << p.bit;
    } catch (const rtl::Exception&) {
      // a converter the C library lacks: that code page encodes nothing
    }
  }
  return bits;
}

// Answers per character of the Basic Multilingual Plane, worked out a page
// of 256 characters at a time on first use.
uint32_t CachedPagesOfChar(char16_t c) {
  using Page = std::array<uint32_t, 256>;
  static std::mutex lock;
  static std::array<std::unique_ptr<Page>, 256> pages;
  std::lock_guard<std::mutex> guard(lock);
  auto& page = pages[c >> 8];
  if (!page) {
    page = std::make_unique<Page>();
    for (unsigned k = 0; k < 256; ++k) (*page)[k] = PagesOfChar(static_cast<char16_t>((c & 0xFF00) | k));
  }
  return (*page)[c & 0xFF];
}

}  // namespace

uint32_t CodePageBit(unsigned codePage) {
  for (const PageBit& p : kPages)
    if (p.codePage == codePage) return uint32_t{1} << p.bit;
  return 0;
}

uint32_t CodePagesOfFace(const gdi::LogFont& lf) {
  const gdi::Face face = gdi::FontMapper::Instance().Resolve(lf);
  if (face.symbol) return uint32_t{1} << kSymbolBit;
  return gdi::LoadFace(face.file, face.index).ulCodePageRange[0];
}

TextCodePages CodePagesOfText(std::u16string_view text, uint32_t priority) {
  TextCodePages result;
  uint32_t shared = 0;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    rtl::CodePointAt(text, i, &units);
    // Surrogate pairs (and lone surrogates) are in no Windows code page.
    const uint32_t pages = units == 1 && !rtl::IsHighSurrogate(text[i]) && !rtl::IsLowSurrogate(text[i])
                               ? CachedPagesOfChar(text[i])
                               : 0;
    if (i == 0) {
      shared = pages;
    } else if ((shared & pages) == 0) {
      break;
    } else {
      shared &= pages;
    }
    i += units;
    result.charsProcessed = i;
    if (shared == 0) break;  // a first character no code page encodes goes alone
  }
  if (shared & priority) shared &= priority;
  result.bits = shared;
  return result;
}

std::u16string MapFont(uint32_t bits) {
  static std::mutex lock;
  static std::map<std::u16string, uint32_t> facePages;
  if (bits != 0) {
    for (const auto& name : gdi::InstalledFamilies()) {
      uint32_t pages = 0;
      {
        std::lock_guard<std::mutex> guard(lock);
        auto it = facePages.find(name);
        if (it == facePages.end()) {
          gdi::LogFont lf;
          lf.lfCharSet = gdi::DEFAULT_CHARSET;
          lf.SetFaceName(name);
          try {
            pages = CodePagesOfFace(lf);
          } catch (const rtl::Exception&) {
            pages = 0;
          }
          facePages.emplace(name, pages);
        } else {
          pages = it->second;
        }
      }
      if (pages & bits) return name;
    }
  }
  return u"Arial";
}

}  // namespace shaping
