#pragma once
// The colour half of a masked image pair waits here until its mask has been
// written: its dictionary needs the mask's object number.
#include <memory>
#include <string>

namespace docengine {
class TgtImageItem;
}

namespace pdfwriter {

class TgtPDFImageSettings;

struct TgtMaskedImagetobeEncoded {
  TgtMaskedImagetobeEncoded();
  ~TgtMaskedImagetobeEncoded();

  int FResourceIndex = -1;
  int FWidth = 0;  // pixel size of the encoded data
  int FHeight = 0;
  // The object is numbered and listed only when it is written, so a pair
  // that never gets its mask leaves nothing behind.
  std::unique_ptr<TgtPDFImageSettings> FSettings;
  // A copy of the placement: the item itself may be gone by then.
  std::unique_ptr<docengine::TgtImageItem> FImageItem;
  std::string FRawImageStream;  // JPEG data
};

}  // namespace pdfwriter
