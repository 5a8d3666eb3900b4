#pragma once
// Plain-text files as documents: the whole text is one page, neither
// paginated nor wrapped, drawn line under line in Arial 10 on white. The
// page is as tall as the lines measure and as wide as the widest of them,
// but never smaller than an A4 sheet in points. The writer side turns the
// pages of other documents back into lines of text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/documents.h"

namespace rtl {
class StringList;
}

namespace framework {

class TgtTextDocument;
class TgtXDOCFramework;

class TgtTextPage : public TgtBasePage {
 public:
  // Measures the document's lines once, on a measuring canvas of its own;
  // later changes to the lines leave the size as it was. The document is
  // borrowed and must outlive the page.
  explicit TgtTextPage(TgtTextDocument* ADocument);
  ~TgtTextPage() override;

  // The page keeps what it is given; it draws only its text.
  bool Add(std::unique_ptr<TgtDocItem> AItem) override;
  // A text element for every non-empty line, where Draw puts it: x 10, the
  // line's top, its measured size, and a rectangle per code unit from the
  // measured advances; then the items added. Made at the first request.
  std::vector<TgtDocItem*> GetPageElements() override;
  // In the document's measurement unit.
  TgtPageSize GetPageSize() override;
  // White over (0, 0, AWidth, AHeight), then every line in black Arial 10 at
  // x 10, from y 10 down by each line's measured height, unclipped. The
  // resolutions and the rotation are not used.
  void Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t AxDPI, int32_t AyDPI,
            int32_t ARotation) override;

 private:
  TgtTextDocument* FDocument;
  // Height, then width, in points: the measured pixels are taken as points.
  TgtPageSize FPageSize;
  std::vector<std::unique_ptr<TgtDocItem>> FItems;
  std::vector<std::unique_ptr<TgtDocItem>> FTextElements;
  bool FHasTextElements = false;
};

class TgtTextDocument : public TgtBaseDocument {
 public:
  TgtTextDocument();
  ~TgtTextDocument() override;

  static TgtEngineCapabilities GetEngineCapabilities() { return SetBit(ecOpen) | SetBit(ecSave); }

  // The one page whatever the index, made on the first request after
  // loading; nullptr before.
  TgtPage* GetPage(int32_t Index) override;
  int32_t GetPageCount() override { return 1; }
  // Reads the whole file into a memory stream the document keeps, then
  // loads from it. A file that cannot be opened raises rtl::FileOpenError
  // naming the path and leaves the document as it was. The password is
  // not used.
  void LoadFromFile(const std::u16string& FileName, const std::u16string& Password) override;
  // The lines from the stream's position to its end. A byte-order mark
  // chooses UTF-8 or UTF-16; without one the bytes are read as UTF-8 when
  // they are well-formed UTF-8 (ASCII included), else as Windows-1252.
  // Lines end at CR, LF or CR LF. The stream is borrowed; a page made by an
  // earlier load is dropped.
  void LoadFromStream(rtl::Stream& Stream, const std::u16string& Password) override;
  // The lines of the source's pages the range selects: for each page
  // "Page " and its number, then its positioned text as lines, or a line
  // per element of a Word page holding a paragraph's run texts (empty for
  // anything else). A range that does not fit raises ExInvalidPageError
  // before the lines change.
  void Assign(TgtBaseDocument& SourceDocument, const std::u16string& PageRange) override;
  // Asks for one output document and writes the lines to it, each ended
  // by CR LF: in Windows-1252, or as UTF-8 with a byte-order mark when a
  // line holds a character Windows-1252 lacks or when the Windows-1252
  // bytes of a line would read as UTF-8. Writes to the stream the
  // handler supplies as to a file. No output raises ExgtException.
  bool Save() override;
  // Text has no RTF form here.
  void WriteToRTFStream(const std::u16string&) {}

  // nullptr before loading.
  rtl::StringList* Lines() const { return FLines.get(); }
  // All lines joined with nothing between them.
  std::u16string Text() const;
  // Kept as given; reading Text gives the lines.
  void SetText(const std::u16string& value) { FText = value; }
  const std::u16string& FileName() const { return FFileName; }
  void SetFileName(const std::u16string& value) { FFileName = value; }
  // Stored only: nothing opens the file or writes to the stream.
  bool OpenAfterCreate() const { return FOpenAfterCreate; }
  void SetOpenAfterCreate(bool value) { FOpenAfterCreate = value; }
  bool IsOutputToStream() const { return FIsOutputToStream; }
  void SetIsOutputToStream(bool value) { FIsOutputToStream = value; }
  // Borrowed.
  rtl::Stream* UserStream() const { return FUserStream; }
  void SetUserStream(rtl::Stream* value) { FUserStream = value; }

 private:
  std::unique_ptr<TgtTextPage> FPage;
  std::unique_ptr<rtl::StringList> FLines;
  std::u16string FText;
  bool FOpenAfterCreate = false;
  bool FIsOutputToStream = false;
  rtl::Stream* FUserStream = nullptr;
};

// The ".txt" row, first of the registry's table.
void RegisterTextDocument(TgtXDOCFramework& registry);

}  // namespace framework
