#pragma once
// The view of a page's /Contents, one content stream or an array of them:
// joins them for display, drives one page display on an output device and
// adds new streams before or after the existing ones.
#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/content/content_stream.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDDocument;
class TgtPDRect;

class TgtPDContents : public TgtPDElement {
 public:
  // AContents: the value of /Contents with references resolved (a stream or
  // an array); APage: the page view, whose dictionary holds /Contents.
  TgtPDContents(TgtPDDocument* AParentDoc, TgtPDBaseObject* AContents, TgtPDElement* APage);
  ~TgtPDContents() override;

  // The array length for an array, else 1.
  int32_t StreamCount() const;
  // The view of stream Index (0-based): one per stream element of an array
  // (other elements skipped) or one over the single stream; nullptr outside.
  TgtPDContentStream* GetContentStream(int32_t Index);
  // Stream's stream must be an indirect object: a reference to it enters
  // /Contents. AtIndex -1 gives no position: AtFirst puts it first, else
  // last; a position (0..length) puts it there whatever AtFirst says. A
  // single stream becomes a new array object [new old] (AtFirst or a
  // position) or [old new]. The view joins the stream list when that list
  // can be built; contents of any other kind are left alone. Position out of
  // range: nothing changes.
  void AddStream(std::unique_ptr<TgtPDContentStream> Stream, bool AtFirst, int32_t AtIndex = -1);
  // Joins the streams (each followed by a space; an array's through the
  // capped whole-stream read), builds the rendering state from Rotate,
  // CropBox and the resolutions, clips to a valid CropBox and displays the
  // joined stream between SaveState and RestoreState, then the page's
  // printable annotations (RenderAnnots) or only its signature fields,
  // framed by StartPage and EndPage; EndPage also when the display raises.
  // The joined stream lives for the display only. Without contents (or
  // with contents of another kind) the page is blank and its annotations
  // are drawn all the same.
  void Display(TgtPDExportDevice* ExportDev, double hDPI, double vDPI, int32_t PageNum, int32_t Rotate,
               TgtPDRect* Box, TgtPDRect* CropBox, bool RenderAnnots);
 private:
  void BuildStreamList();
  TgtPDDictionary* PageDictionary() const;

  std::vector<std::unique_ptr<TgtPDContentStream>> FContentStrmList;
  bool FListBuilt = false;
};

}  // namespace pdf
