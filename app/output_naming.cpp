#include "app/output_naming.h"

#include <algorithm>

#include "pdf/components/page_range.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"

namespace app {

std::u16string FreeOutputName(const std::u16string& folder, const std::u16string& name, bool ask,
                              const std::function<bool(const std::u16string& question)>& rewrite,
                              const std::u16string& questionHead, const std::u16string& questionTail) {
  if (!ask) return name;
  const std::u16string dir = rtl::IncludeTrailingPathDelimiter(folder);
  auto taken = [&](const std::u16string& candidate) {
    return rtl::FileExists(dir + candidate) || rtl::DirectoryExists(dir + candidate);
  };
  if (taken(name) && rewrite(questionHead + u"\r\n" + name + u"\r\n" + questionTail)) return name;
  const std::u16string ext = rtl::ExtractFileExt(name);
  const std::u16string base = name.substr(0, name.size() - ext.size());
  std::u16string candidate = name;
  for (int64_t n = 2; taken(candidate); ++n) candidate = base + u" (" + rtl::IntToStr(n) + u")" + ext;
  return candidate;
}

std::u16string NormalizePageRange(const std::u16string& text) {
  std::u16string result = text;
  result.erase(std::remove(result.begin(), result.end(), u' '), result.end());
  return result;
}

bool PageInRange(int count, int number, const std::u16string& range) {
  pdf::TgtPageNumbers pages;
  pdf::ParsePageRange(range, count, pages);
  return std::find(pages.begin(), pages.end(), number) != pages.end();
}

}  // namespace app
