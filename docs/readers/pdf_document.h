#pragma once
// The framework's PDF document, used as the output of every conversion:
// Assign records the chosen pages of any document as metafiles at 96 dots
// per inch, and Save replays them, one PDF page each, through the second
// PDF writer. Opening PDF files is not provided: no conversion reads them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/documents.h"
#include "platform/graphics/metafile.h"
#include "platform/raster/startup.h"

namespace readers {

class TgtxPDFDocument;

// A page of an output document: its recording and its size in points.
class TgtxPDFPage : public framework::TgtBasePage {
 public:
  // Takes the recorded page; the size is in points.
  TgtxPDFPage(TgtxPDFDocument* ADocument, std::unique_ptr<graphics::Metafile> AMetafile,
              framework::TgtPageSize APointSize);
  ~TgtxPDFPage() override;

  // Output pages hold no items: nothing is taken and there is nothing to list.
  bool Add(std::unique_ptr<framework::TgtDocItem> AItem) override;
  std::vector<framework::TgtDocItem*> GetPageElements() override { return {}; }
  // The size in the owning document's unit: with pixels, the size the page
  // was recorded from.
  framework::TgtPageSize GetPageSize() override;
  // Plays the recording stretched over (0, 0, AWidth, AHeight). The
  // resolutions and the angle are not used: output pages are never drawn
  // turned.
  void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
            int32_t ARotation) override;

  const graphics::Metafile& Metafile() const { return *FPageMetafile; }

 private:
  framework::TgtPageSize FPageSize;
  TgtxPDFDocument* FDocument;
  std::unique_ptr<graphics::Metafile> FPageMetafile;
};

class TgtxPDFDocument : public framework::TgtBaseDocument {
 public:
  TgtxPDFDocument();
  ~TgtxPDFDocument() override;

  static framework::TgtEngineCapabilities GetEngineCapabilities() {
    return framework::SetBit(framework::ecOpen) | framework::SetBit(framework::ecSave);
  }
  static framework::TgtDocumentType GetDocumentType() { return framework::dtFixed; }

  int32_t GetPageCount() override { return static_cast<int32_t>(FPageCollection.size()); }
  // nullptr for a number that holds no page.
  framework::TgtPage* GetPage(int32_t Index) override;

  // Appends the pages of SourceDocument that PageRange selects, in its
  // order, each drawn into a new metafile of its pixel size. A bad range
  // raises "Invalid page range" before any page is added; a page whose
  // drawing fails passes its error on, keeping the pages added before it.
  void Assign(framework::TgtBaseDocument& SourceDocument, const std::u16string& PageRange) override;

  // Writes every page into one PDF: to the stream OnNeedOutputStream
  // answers, else to the file OnNeedOutputFileName names (OutFilePath). A
  // document without pages raises "The document has no pages" before asking
  // for an output; a missing output raises "No output for the document".
  // When writing fails, the error passes on and the file begun is removed.
  bool Save() override;

  // Both raise "Opening PDF files is not supported by this document class".
  void LoadFromFile(const std::u16string& FileName, const std::u16string& Password) override;
  void LoadFromStream(rtl::Stream& Stream, const std::u16string& Password) override;

 private:
  // Not a real start-up: drawing needs none here; kept as the other
  // picture-drawing documents keep theirs, to let go of the thread's caches.
  raster::StartupToken GDIPlusToken = 0;
  std::map<int32_t, std::unique_ptr<TgtxPDFPage>> FPageCollection;
};

}  // namespace readers
