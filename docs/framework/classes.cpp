#include "docs/framework/classes.h"

#include <algorithm>

#include "platform/rtl/lists.h"
#include "platform/rtl/streams.h"

namespace framework {

TgtDocItem::~TgtDocItem() = default;

void TgtDocItem::Draw(TgtBaseCanvas&) {}

std::unique_ptr<TgtDocItem> TgtDocItem::Clone() const {
  auto copy = std::make_unique<TgtDocItem>();
  Assign(*this, *copy);
  return copy;
}

void TgtDocItem::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  ADest.SetAdditionalInfo(ASource.AdditionalInfo());
  ADest.SetBoundingRect(ASource.BoundingRect());
  ADest.SetDirty(ASource.Dirty());
  ADest.SetHeight(ASource.Height());
  ADest.SetMarkForDelete(ASource.MarkForDelete());
  ADest.SetMeasurementUnit(ASource.MeasurementUnit());
  ADest.SetPrevElement(nullptr);
  ADest.SetNextElement(nullptr);
  ADest.SetWidth(ASource.Width());
  ADest.SetX(ASource.X());
  ADest.SetY(ASource.Y());
}

void TgtDocItem::SetX(int32_t value) { FX = value; }
void TgtDocItem::SetY(int32_t value) { FY = value; }
void TgtDocItem::SetWidth(int32_t value) { FWidth = value; }
void TgtDocItem::SetHeight(int32_t value) { FHeight = value; }

void TgtDocItem::SetBoundingRect(const gdi::Rect& value) {
  FX = value.left;
  FY = value.top;
  // Wrapping rather than overflowing for rectangles at the ends of the range.
  FWidth = static_cast<int32_t>(static_cast<uint32_t>(value.right) - static_cast<uint32_t>(value.left));
  FHeight = static_cast<int32_t>(static_cast<uint32_t>(value.bottom) - static_cast<uint32_t>(value.top));
}

void TgtDocItem::ShiftByOffset(int32_t AxOffset, int32_t AyOffset) {
  SetX(X() + AxOffset);
  SetY(Y() + AyOffset);
}

TgtCompositeDocItem::~TgtCompositeDocItem() {
  for (auto& child : FItems) child.reset();
}

std::unique_ptr<TgtDocItem> TgtCompositeDocItem::Clone() const { return nullptr; }

void TgtCompositeDocItem::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtCompositeDocItem*>(&ASource);
  auto* dest = dynamic_cast<TgtCompositeDocItem*>(&ADest);
  if (!dest) return;
  // Cloned first, so that a composite assigned into itself copies its old children.
  std::vector<std::unique_ptr<TgtDocItem>> copies;
  if (source)
    for (const auto& child : source->FItems) copies.push_back(child->Clone());
  dest->FItems = std::move(copies);
}

void TgtCompositeDocItem::CheckIndex(int32_t index, int32_t last) const {
  if (index < 0 || index > last) rtl::ThrowListIndexError(index);
}

TgtDocItem* TgtCompositeDocItem::GetItem(int32_t AIndex) const {
  CheckIndex(AIndex, Count() - 1);
  return FItems[static_cast<size_t>(AIndex)].get();
}

int32_t TgtCompositeDocItem::GetIndexOf(const TgtDocItem* AItem) const {
  auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& p) { return p.get() == AItem; });
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

TgtDocItem* TgtCompositeDocItem::Add(std::unique_ptr<TgtDocItem> AItem) {
  FItems.push_back(std::move(AItem));
  return FItems.back().get();
}

TgtDocItem* TgtCompositeDocItem::Insert(int32_t AIndex, std::unique_ptr<TgtDocItem> AItem) {
  CheckIndex(AIndex, Count());
  return FItems.insert(FItems.begin() + AIndex, std::move(AItem))->get();
}

std::unique_ptr<TgtDocItem> TgtCompositeDocItem::Remove(const TgtDocItem* AItem) {
  const int32_t index = GetIndexOf(AItem);
  return index < 0 ? nullptr : RemoveAt(index);
}

std::unique_ptr<TgtDocItem> TgtCompositeDocItem::RemoveAt(int32_t AIndex) {
  CheckIndex(AIndex, Count() - 1);
  std::unique_ptr<TgtDocItem> item = std::move(FItems[static_cast<size_t>(AIndex)]);
  FItems.erase(FItems.begin() + AIndex);
  return item;
}

std::vector<std::unique_ptr<TgtDocItem>> TgtCompositeDocItem::Clear() {
  std::vector<std::unique_ptr<TgtDocItem>> children;
  children.swap(FItems);
  return children;
}

void TgtCompositeDocItem::ShiftElementsByOffset(int32_t AxOffset, int32_t AyOffset, bool AIncludeCurrent) {
  for (auto& child : FItems) child->ShiftByOffset(AxOffset, AyOffset);
  if (AIncludeCurrent) ShiftByOffset(AxOffset, AyOffset);
}

void TgtPen::Assign(const rtl::Persistent& ASource) {
  if (auto* source = dynamic_cast<const TgtPen*>(&ASource)) {
    Color = source->Color;
    Style = source->Style;
    Width = source->Width;
  }
}

void TgtBrush::Assign(const rtl::Persistent& ASource) {
  if (auto* source = dynamic_cast<const TgtBrush*>(&ASource)) {
    Color = source->Color;
    Style = source->Style;
  }
}

void TgtFont::Assign(const rtl::Persistent& ASource) {
  if (auto* source = dynamic_cast<const TgtFont*>(&ASource)) {
    CharacterSet = source->CharacterSet;
    FontFamily = source->FontFamily;
    FontPitch = source->FontPitch;
    Name = source->Name;
    Size = source->Size;
    Style = source->Style;
  }
}

TgtBaseCanvas::~TgtBaseCanvas() = default;

gdi::Size TgtBaseCanvas::MeasurePrefixes(const std::u16string& AString, std::vector<int32_t>& AEnds) {
  AEnds.clear();
  for (size_t n = 1; n <= AString.size(); ++n) AEnds.push_back(Measure(AString.substr(0, n)).cx);
  return Measure(AString);
}

namespace {
TgtCanvasFactory gCanvasClass = nullptr;
}

void RegisterCanvasClass(TgtCanvasFactory factory) { gCanvasClass = factory; }
TgtCanvasFactory RegisteredCanvasClass() { return gCanvasClass; }

std::unique_ptr<TgtBaseCanvas> CreateRegisteredCanvas(gdi::Canvas* ATarget) {
  return gCanvasClass ? gCanvasClass(ATarget) : nullptr;
}

}  // namespace framework
