#include "pdf/pages/contents.h"

#include <algorithm>
#include <array>

#include "pdf/core/pd_document.h"
#include "pdf/filters/filter_manager.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"

namespace pdf {

TgtPDContents::TgtPDContents(TgtPDDocument* AParentDoc, TgtPDBaseObject* AContents, TgtPDElement* APage) {
  FParentDoc = AParentDoc;
  FBaseObject = AContents;
  FParentElement = APage;
}

TgtPDContents::~TgtPDContents() = default;

int32_t TgtPDContents::StreamCount() const {
  if (FBaseObject && FBaseObject->IsArray()) return static_cast<TgtPDArray*>(FBaseObject)->GetLength();
  return 1;
}

TgtPDDictionary* TgtPDContents::PageDictionary() const {
  TgtPDBaseObject* page = FParentElement ? FParentElement->BaseObject() : nullptr;
  return page && page->IsDict() ? static_cast<TgtPDDictionary*>(page) : nullptr;
}

void TgtPDContents::BuildStreamList() {
  if (FListBuilt) return;
  FListBuilt = true;
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  if (!FBaseObject) return;
  if (FBaseObject->IsStream()) {
    FContentStrmList.push_back(
        std::make_unique<TgtPDContentStream>(doc, static_cast<TgtPDStream*>(FBaseObject), FParentElement));
  } else if (FBaseObject->IsArray()) {
    auto* a = static_cast<TgtPDArray*>(FBaseObject);
    for (int32_t i = 0; i < a->GetLength(); ++i) {
      TgtPDBaseObject* e = a->Get(i);
      if (e && e->IsStream())
        FContentStrmList.push_back(
            std::make_unique<TgtPDContentStream>(doc, static_cast<TgtPDStream*>(e), FParentElement));
    }
  }
}

TgtPDContentStream* TgtPDContents::GetContentStream(int32_t Index) {
  BuildStreamList();
  if (Index < 0 || Index >= StreamCount() || Index >= static_cast<int32_t>(FContentStrmList.size()))
    return nullptr;
  return FContentStrmList[Index].get();
}

void TgtPDContents::AddStream(std::unique_ptr<TgtPDContentStream> Stream, bool AtFirst, int32_t AtIndex) {
  TgtPDStream* s = Stream ? Stream->GetStream() : nullptr;
  if (!s || s->IsDirect() || !FBaseObject) return;
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  auto ref = [s] { return std::make_unique<TgtPDIndirectRef>(s->GetObjNumber(), s->GetGenNumber()); };
  BuildStreamList();
  if (FBaseObject->IsArray()) {
    auto* a = static_cast<TgtPDArray*>(FBaseObject);
    int32_t at = AtIndex >= 0 ? AtIndex : (AtFirst ? 0 : a->GetLength());
    if (at > a->GetLength()) return;
    a->Insert(ref(), at);
    // The list skips elements that are not streams, so it may be shorter.
    at = std::min<int32_t>(at, static_cast<int32_t>(FContentStrmList.size()));
    FContentStrmList.insert(FContentStrmList.begin() + at, std::move(Stream));
  } else if (FBaseObject->IsStream()) {
    TgtPDDictionary* page = PageDictionary();
    if (!page || FBaseObject->IsDirect()) return;
    const bool first = AtFirst || AtIndex >= 0;
    auto array = std::make_unique<TgtPDArray>(doc->BaseDoc(), NextObjectNumber(*doc), 0);
    auto old = std::make_unique<TgtPDIndirectRef>(FBaseObject->GetObjNumber(), FBaseObject->GetGenNumber());
    if (first) {
      array->Add(ref());
      array->Add(std::move(old));
    } else {
      array->Add(std::move(old));
      array->Add(ref());
    }
    array->SetIsChanged(true);
    TgtPDArray* raw = array.get();
    const int32_t num = raw->GetObjNumber();
    doc->BaseDoc()->AddToCollection(std::move(array));
    page->SetKeyValue("Contents", std::make_unique<TgtPDIndirectRef>(num, 0));
    FBaseObject = raw;
    FContentStrmList.insert(first ? FContentStrmList.begin() : FContentStrmList.end(), std::move(Stream));
  }
}

void TgtPDContents::Display(TgtPDExportDevice* ExportDev, double hDPI, double vDPI, int32_t PageNum,
                            int32_t Rotate, TgtPDRect* Box, TgtPDRect* CropBox, bool RenderAnnots) {
  if (!ExportDev) return;
  auto* doc = static_cast<TgtPDDocument*>(FParentDoc);
  TgtPDStream* shown = nullptr;
  // A display of its own each time: kept, the joined copy would hold the
  // page's decoded content a second time for as long as the view lives.
  std::unique_ptr<TgtPDStream> joinedStream;
  if (!FBaseObject) {
    // No contents: a blank page, whose annotations still show.
  } else if (FBaseObject->IsStream()) {
    shown = static_cast<TgtPDStream*>(FBaseObject);
  } else if (FBaseObject->IsArray()) {
    auto* a = static_cast<TgtPDArray*>(FBaseObject);
    std::string bytes;
    for (int32_t i = 0; i < a->GetLength(); ++i) {
      TgtPDBaseObject* e = a->Get(i);
      if (!e || !e->IsStream()) continue;
      auto* part = static_cast<TgtPDStream*>(e);
      // A part coded as an image holds no operators: decoding it would only
      // cost its pixels (a hostile file claims a picture of gigabytes).
      if (DecodesToImage(part->GetDict())) continue;
      part->Reset();
      const size_t room = bytes.size() < kMaxWholeStream ? kMaxWholeStream - bytes.size() : 0;
      if (part->GetStream()) bytes += ReadWholeStream(*part->GetStream(), room);
      bytes += ' ';
    }
    // Moved, not copied: the parts' bytes are held once.
    TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(bytes)), true));
    joinedStream = std::make_unique<TgtPDStream>(std::move(data), nullptr);
    shown = joinedStream.get();
  }
  // Contents of another kind show nothing either.
  auto view = shown ? std::make_unique<TgtPDContentStream>(doc, shown, this) : nullptr;
  std::array<double, 4> frame;
  if (CropBox) frame = {CropBox->Left(), CropBox->Top(), CropBox->Right(), CropBox->Bottom()};
  TgtPDState state(hDPI, vDPI, Rotate, CropBox ? &frame : nullptr);
  if (view) view->SetState(&state);
  ExportDev->StartPage(PageNum, state);
  try {
    if (CropBox && CropBox->IsValid()) {
      state.MoveTo(CropBox->Left(), CropBox->Top());
      state.LineTo(CropBox->Right(), CropBox->Top());
      state.LineTo(CropBox->Right(), CropBox->Bottom());
      state.LineTo(CropBox->Left(), CropBox->Bottom());
      state.ClosePath();
      ExportDev->Clip(state);
      state.ClearPath();
    }
    ExportDev->SaveState(state);
    if (view) view->Display(ExportDev, PageNum, CropBox, Box, Rotate, hDPI, vDPI);
    ExportDev->RestoreState(state);
    // Annotations lie over the content: the printable ones when asked
    // (printing and exports), else signatures alone, which stay visible on
    // screen too.
    if (auto* page = dynamic_cast<TgtPDPage*>(FParentElement)) {
      if (RenderAnnots)
        page->RenderAnnots(ExportDev, CropBox, vDPI, hDPI);
      else
        page->RenderSign(ExportDev, CropBox, vDPI, hDPI);
    }
  } catch (...) {
    ExportDev->EndPage();
    if (view) view->SetIsPageContentStream(true);
    throw;
  }
  ExportDev->EndPage();
  if (view) view->SetIsPageContentStream(true);
}

}  // namespace pdf
