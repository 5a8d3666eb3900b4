#include "docengine/variant/utils.h"

#include <bit>
#include <memory>

#include "platform/gdi/gdi.h"
#include "platform/rtl/lists.h"

namespace variant {

std::string TrimTrailingCRLF(std::string_view text) {
  if (text.size() >= 2 && text.ends_with("\r\n")) text.remove_suffix(2);
  return std::string(text);
}

void FillFontNameList(rtl::StringList& list, const std::vector<std::u16string>& families) {
  for (const std::u16string& family : families) {
    std::u16string key;
    for (char16_t c : family)
      if (c != u' ') key += c;
    list.SetValue(key, family);
  }
}

namespace {

std::vector<std::u16string> InstalledFamilies() {
  std::vector<std::u16string> families;
  gdi::HDC dc = gdi::GetDC();
  if (!dc) return families;
  gdi::EnumFontFamiliesW(dc, u"", [&families](const gdi::EnumLogFontExW& elf, const gdi::NewTextMetricExW&, uint32_t) {
    families.push_back(elf.elfLogFont.FaceName());
    return 1;
  });
  gdi::ReleaseDC(dc);
  return families;
}

}  // namespace

const rtl::StringList& GetFontNameList() {
  // Built once; nothing on the engine's thread adds fonts meanwhile.
  static const std::unique_ptr<rtl::StringList> list = [] {
    auto l = std::make_unique<rtl::StringList>();
    FillFontNameList(*l, InstalledFamilies());
    return l;
  }();
  return *list;
}

void TgtCryptStream::RC4Init(RC4State& state, const void* key, size_t length) {
  if (length < 1 || length > rtl::kRc4MaxKey) return;
  rtl::Rc4Init(state, key, length);
}

uint32_t TgtCryptStream::Rot(uint32_t value, int count) { return std::rotl(value, count & 31); }

}  // namespace variant
