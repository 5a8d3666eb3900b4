#include "docs/framework/text_document.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "docs/framework/errors.h"
#include "docs/framework/line_analyzer.h"
#include "docs/framework/page_analysis.h"
#include "docs/framework/registry.h"
#include "docs/framework/utils.h"
#include "docs/framework/word_content.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace framework {

namespace {

// An A4 sheet in points: the least a text page measures.
constexpr double kMinHeight = 842;
constexpr double kMinWidth = 595;
// The blank left of the lines and above the first one.
constexpr int32_t kMargin = 10;

TgtFont TextFont() {
  TgtFont font;
  font.Name = u"Arial";
  font.Size = 10;
  return font;
}

bool HasByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

TgtTextPage::TgtTextPage(TgtTextDocument* ADocument) : FDocument(ADocument), FPageSize{kMinHeight, kMinWidth} {
  const rtl::StringList* lines = FDocument ? FDocument->Lines() : nullptr;
  std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas();
  if (!lines || !canvas) return;
  TgtFont font = TextFont();
  canvas->SetFont(&font);
  double height = 0;
  int32_t widest = 0;
  for (int i = 0; i < lines->Count(); ++i) {
    const gdi::Size size = canvas->Measure(lines->Strings(i));
    height += size.cy;
    widest = std::max(widest, size.cx);
  }
  // Lines are not wrapped: the page widens so that the longest one stays on
  // it, with the same blank on the right as on the left.
  FPageSize = {std::max(kMinHeight, height), std::max(kMinWidth, 2.0 * kMargin + widest)};
}

TgtTextPage::~TgtTextPage() = default;

bool TgtTextPage::Add(std::unique_ptr<TgtDocItem> AItem) {
  FItems.push_back(std::move(AItem));
  return true;
}

std::vector<TgtDocItem*> TgtTextPage::GetPageElements() {
  const rtl::StringList* lines = FDocument ? FDocument->Lines() : nullptr;
  if (!FHasTextElements && lines) {
    FHasTextElements = true;
    std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas();
    TgtFont font = TextFont();
    if (canvas) canvas->SetFont(&font);
    double y = kMargin;
    std::vector<int32_t> ends;
    for (int i = 0; i < lines->Count(); ++i) {
      const std::u16string& line = lines->Strings(i);
      // Measured as Draw measures, so the lines sit where it puts them.
      const gdi::Size size = canvas ? canvas->MeasurePrefixes(line, ends) : gdi::Size{};
      const double height = size.cy;
      // An empty line has no characters to place it by.
      if (!line.empty()) {
        auto element = std::make_unique<TgtTextElement>();
        element->SetText(line);
        auto own = std::make_unique<TgtFont>();
        own->Assign(font);
        element->SetFont(std::move(own));
        element->SetBoundingRect(std::make_unique<TgTRectF>(kMargin, y, size.cx, height));
        std::vector<TgTRectF>& boxes = element->CharBoundingRect();
        boxes.reserve(line.size());
        double left = 0;
        for (size_t c = 0; c < line.size(); ++c) {
          const double right = c < ends.size() ? ends[c] : left;
          boxes.emplace_back(kMargin + left, y, right - left, height);
          left = right;
        }
        FTextElements.push_back(std::move(element));
      }
      y += height;
    }
  }
  std::vector<TgtDocItem*> out;
  for (auto& item : FTextElements) out.push_back(item.get());
  for (auto& item : FItems) out.push_back(item.get());
  return out;
}

TgtPageSize TgtTextPage::GetPageSize() {
  const TgtMeasurementUnit unit = FDocument ? FDocument->MeasurementUnit() : muPixels;
  return {PointsToUnit(unit, FPageSize.Height), PointsToUnit(unit, FPageSize.Width)};
}

void TgtTextPage::Draw(gdi::Canvas& ACanvas, int32_t AWidth, int32_t AHeight, int32_t, int32_t, int32_t) {
  std::unique_ptr<TgtBaseCanvas> canvas = CreateRegisteredCanvas(&ACanvas);
  ACanvas.Brush().SetStyle(graphics::bsSolid);
  ACanvas.Brush().SetColor(graphics::clWhite);
  ACanvas.FillRect({0, 0, AWidth, AHeight});
  const rtl::StringList* lines = FDocument ? FDocument->Lines() : nullptr;
  if (!lines || !canvas) return;
  TgtFont font = TextFont();
  TgtPen pen;
  pen.Color = {0, 0, 0};
  TgtBrush brush;
  brush.Color = {255, 255, 255};
  canvas->SetFont(&font);
  canvas->SetPen(&pen);
  canvas->SetBrush(&brush);
  int64_t y = kMargin;
  for (int i = 0; i < lines->Count(); ++i) {
    // Past the coordinate range nothing more can be placed.
    if (y > std::numeric_limits<int32_t>::max()) break;
    const std::u16string& line = lines->Strings(i);
    canvas->DrawString(line, kMargin, static_cast<int32_t>(y), false);
    y += canvas->Measure(line).cy;
  }
}

TgtTextDocument::TgtTextDocument() = default;
TgtTextDocument::~TgtTextDocument() = default;

TgtPage* TgtTextDocument::GetPage(int32_t) {
  if (!FIsLoaded) return nullptr;
  if (!FPage) {
    FPage = std::make_unique<TgtTextPage>(this);
    FPage->SetPageNumber(1);
  }
  return FPage.get();
}

void TgtTextDocument::LoadFromFile(const std::u16string& FileName, const std::u16string&) {
  auto source = std::make_unique<rtl::MemoryStream>();
  source->LoadFromFile(FileName);
  FFileName = FileName;
  FOwnedStream = std::move(source);
  FStream = FOwnedStream.get();
  FStream->Seek(0, rtl::SeekOrigin::Beginning);
  LoadFromStream(*FStream, u"");
}

void TgtTextDocument::LoadFromStream(rtl::Stream& Stream, const std::u16string&) {
  FPage.reset();
  auto lines = std::make_unique<rtl::StringList>();
  // A memory stream (the file as LoadFromFile read it) is read in place.
  std::string copy;
  std::string_view bytes;
  if (auto* memory = dynamic_cast<rtl::MemoryStream*>(&Stream)) {
    const int64_t at = std::clamp<int64_t>(memory->Position(), 0, memory->Size());
    bytes = std::string_view(memory->Bytes()).substr(static_cast<size_t>(at));
    memory->Seek(0, rtl::SeekOrigin::End);
  } else {
    copy = Stream.ReadAll();
    bytes = copy;
  }
  if (!HasByteOrderMark(bytes) && rtl::IsValidUtf8(bytes)) {
    // Text files on Linux are UTF-8 without a mark; read as the ANSI code
    // page they would turn into mojibake. ASCII reads the same either way.
    lines->SetText(rtl::FromUtf8(bytes));
    lines->SetEncoding(rtl::TextEncoding::Utf8);
  } else {
    rtl::MemoryStream text{std::string(bytes)};
    copy.clear();
    copy.shrink_to_fit();
    lines->LoadFromStream(text);
  }
  FLines = std::move(lines);
  FIsLoaded = true;
}

void TgtTextDocument::Assign(TgtBaseDocument& SourceDocument, const std::u16string& PageRange) {
  const TgtPageRange pages = ParsePageRange(PageRange, SourceDocument.GetPageCount());
  auto lines = std::make_unique<rtl::StringList>();
  for (const int32_t n : pages) {
    lines->Add(u"Page " + rtl::FromUtf8(std::to_string(n)));
    TgtPage* page = SourceDocument.GetPage(n);
    const std::vector<TgtDocItem*> elements = page ? page->GetPageElements() : std::vector<TgtDocItem*>{};
    if (elements.empty()) continue;
    if (dynamic_cast<TgtTextElement*>(elements.front())) {
      TgtLineAnalyzer(elements, *lines);
      continue;
    }
    // A page of the Word model: a line per element, a paragraph's holding
    // the texts of its runs.
    for (TgtDocItem* element : elements) {
      std::u16string text;
      if (const auto* paragraph = dynamic_cast<const TgtParagraph*>(element))
        for (const auto& child : paragraph->Items())
          if (const auto* run = dynamic_cast<const TgtRun*>(child.get()))
            for (const auto& item : run->Items())
              if (const auto* textItem = dynamic_cast<const TgtTextitem*>(item.get())) text += textItem->Text();
      lines->Add(text);
    }
  }
  FLines = std::move(lines);
  // A page measured for the lines before would no longer fit them.
  FPage.reset();
  FIsLoaded = true;
}

bool TgtTextDocument::Save() {
  RequestOutput(oiDocument, 1, 1);
  rtl::StringList lines;
  if (FLines) lines.Assign(*FLines);
  // Windows-1252 turns what it lacks into "?": such a text goes out as
  // UTF-8 with a byte-order mark, which loading recognises. So does a text
  // whose Windows-1252 bytes happen to form UTF-8 ("Ã©"), which loading
  // would take for UTF-8.
  bool lacking = false;
  const std::string ansi = rtl::WideToAnsi(lines.Text(), &lacking);
  const bool utf8Lookalike = std::any_of(ansi.begin(), ansi.end(), [](char c) { return (c & 0x80) != 0; }) &&
                             rtl::IsValidUtf8(ansi);
  lines.SetEncoding(lacking || utf8Lookalike ? rtl::TextEncoding::Utf8 : rtl::TextEncoding::Ansi);
  if (StreamOutput() ? !OutStream() : OutFilePath().empty()) throw ExgtException("No output for the document");
  if (StreamOutput()) {
    lines.SaveToStream(*OutStream());
    return true;
  }
  FFileName = OutFilePath();
  lines.SaveToFile(FFileName);
  return true;
}

std::u16string TgtTextDocument::Text() const {
  std::u16string out;
  if (!FLines) return out;
  for (int i = 0; i < FLines->Count(); ++i) out += FLines->Strings(i);
  return out;
}

void RegisterTextDocument(TgtXDOCFramework& registry) {
  registry.RegisterDocument(DocumentClassOf<TgtTextDocument>(), u".txt", u"Plain Text File");
}

}  // namespace framework
