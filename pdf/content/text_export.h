#pragma once
// The text export device: the text-collecting device with a choice of
// output. With formatting the page's lines are built in the layout-keeping
// mode and only their texts go to the caller's list; without it the caller's
// list receives the line entries themselves, each with its TgtLine. A device
// serves one page; the caller's list gathers the pages in order.
#include <memory>

#include "pdf/content/search_device.h"

namespace pdf {

class TgtTextExport : public TgtSearchDevice {
 public:
  // AStrList is not owned and outlives the device.
  TgtTextExport(TgtWideStringList* AStrList, bool ANeedFormattting);
  ~TgtTextExport() override;

  // The lines of the page; with formatting each line's text is appended to
  // the caller's list, a trailing CR LF dropped from texts of two or more
  // characters.
  void EndPage() override;

  bool NeedFormatting() const { return FNeedFormatting; }

 private:
  TgtTextExport(TgtWideStringList* AStrList, bool ANeedFormattting, std::unique_ptr<TgtWideStringList> Temp);

  TgtWideStringList* FCallerList;
  std::unique_ptr<TgtWideStringList> FTempList;
  bool FNeedFormatting;
};

}  // namespace pdf
