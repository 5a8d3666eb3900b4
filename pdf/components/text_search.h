#pragma once
// Text search over the lines of a page: the options, one hit with its box
// and line, the lists hits are handed over in, and the search event.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "pdf/content/search_device.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/lists.h"

namespace pdf {

class TgtPDDocument;

enum TgtPDFSearchType : uint8_t { stCaseSensitive, stWholeWord, stNone };
// A set of TgtPDFSearchType bits.
using TgtSearchTypes = uint8_t;
constexpr TgtSearchTypes SearchSet(std::initializer_list<TgtPDFSearchType> types) {
  TgtSearchTypes s = 0;
  for (TgtPDFSearchType t : types) s = static_cast<TgtSearchTypes>(s | 1u << t);
  return s;
}
constexpr bool HasSearchType(TgtSearchTypes set, TgtPDFSearchType t) { return (set >> t & 1u) != 0; }

// One hit: its 1-based position in the line's text (0 in a no-hit
// element), its box in 96-dpi pixels from the page's top-left corner, the
// whole line and the page.
class TgtSearchElement : public rtl::Object {
 public:
  int32_t IndexToSearchStr = 0;
  gdi::Rect BoundingRect;
  std::u16string Line;
  int32_t PageNum = 0;

  // The same hit with search index 0, the caller's.
  std::unique_ptr<TgtSearchElement> Copy() const;
  // Where the hit stands in the list of the page being walked.
  int32_t SearchIndex() const { return FSearchIndex; }
  void SetSearchIndex(int32_t Value) { FSearchIndex = Value; }

 private:
  int32_t FSearchIndex = 0;
};

// One entry per hit: the line's text, the TgtSearchElement as its object.
// The list frees its elements; copies do not (rtl::StringList's rule).
class TgtStringList : public rtl::StringList {
 public:
  TgtStringList() { SetOwnsObjects(true); }
  TgtStringList(const TgtStringList&) = delete;
  TgtStringList& operator=(const TgtStringList&) = delete;
  TgtSearchElement* Element(int Index) const { return dynamic_cast<TgtSearchElement*>(Objects(Index)); }
};

class TgtExProPDFDocument;
// Called once a page with the page's hits; a handler that keeps hits
// copies them (the list goes after the call). Continue false stops.
using TgtSearchEvent =
    std::function<void(TgtExProPDFDocument* Sender, const TgtStringList& List, int32_t PageNum, bool& Continue)>;

// 1-based position of S in L at or after StartPos, 0 when absent or when
// S is empty. stWholeWord appends a blank to both (so a hit needs a blank or
// the line's end after it; nothing is asked of what stands before it);
// without stCaseSensitive both are compared upper-cased.
int32_t FindInLine(const std::u16string& S, const std::u16string& L, TgtSearchTypes Options, int32_t StartPos);

// The installed-font map of the document's screen font list, as the text
// devices take it.
TgtInstalledFontMap ScreenFontMap(TgtPDDocument& Doc);

}  // namespace pdf
