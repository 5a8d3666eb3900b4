#pragma once
// Annotations on a page: the page's list of annotation views, and the
// pieces of the annotation writer that tests reach (the appearance content
// of each kind, the free-text style, the point lists).
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/interactive/annot.h"

namespace pdf {

class TgtPDPage;

// The views of /Annots in order, one per distinct dictionary. Owned views
// are freed with the list; removed ones move to Removed and stay alive
// until the page frees its resources, so that a caller's pointer never
// dangles.
class TgtPDPageAnnots {
 public:
  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  // rtl::ListError for an index outside the list.
  TgtPDAnnot* Get(int32_t Index) const;
  // The first entry whose dictionary has that object number (a direct
  // dictionary matches only itself); -1 when none.
  int32_t IndexOf(const TgtPDBaseObject* Dict) const;
  // Appends unless a view of that dictionary is listed already.
  bool Add(TgtPDAnnotRef Annot);
  // The entry moves to Removed.
  void Delete(int32_t Index);

  std::vector<TgtPDAnnotRef> Items;
  std::vector<TgtPDAnnotRef> Removed;
};

namespace annotwriter {

// The numbers of a comma-separated point text ("." decimals), odd
// positions (the second, fourth, ...) as H - value. A value that is no
// number raises rtl::ConvertError.
std::vector<double> PdfPoints(const std::u16string& Text, double H);
// The content of the annotation's appearance stream on a page of height H
// (a CR LF only for the kinds drawn without operators). Numbers are plain
// decimals with "." whatever the locale.
std::string AppearanceContent(TgtPDAnnot& Annot, double H);
// The /DS text of a free-text annotation.
std::string FreeTextStyle(TgtPDAnnot& Annot);

}  // namespace annotwriter

}  // namespace pdf
