#include "docs/framework/word_drawings.h"

#include <algorithm>

#include "platform/rtl/streams.h"

namespace framework {

namespace {

enum class Side { Left, Top, Right, Bottom };

int32_t EdgeOf(const gdi::Rect& r, Side side) {
  switch (side) {
    case Side::Left: return r.left;
    case Side::Top: return r.top;
    case Side::Right: return r.right;
    case Side::Bottom: return r.bottom;
  }
  return 0;
}

int32_t WrapDistance(const TgtGraphicsWrap& wrap, Side side) {
  switch (side) {
    case Side::Left: return wrap.DistL;
    case Side::Top: return wrap.DistT;
    case Side::Right: return wrap.DistR;
    case Side::Bottom: return wrap.DistB;
  }
  return 0;
}

// The effect rectangle and the wrap's effect extent are compared as the
// readers store them.
int32_t DistanceFromText(int32_t distance, const gdi::Rect& effect, const TgtGraphicsWrap* wrap, Side side) {
  int32_t v = std::max(EdgeOf(effect, side), distance);
  const gdi::Rect* extent = nullptr;
  if (auto* square = dynamic_cast<const TgtWrapSquare*>(wrap)) extent = &square->EffectExtentRectangle;
  if (auto* topBottom = dynamic_cast<const TgtWrapTopAndBottom*>(wrap)) extent = &topBottom->EffectExtentRectangle;
  if (extent) v = std::max({v, WrapDistance(*wrap, side), EdgeOf(*extent, side)});
  return v;
}

std::unique_ptr<TgtGraphicsWrap> CopyOf(const TgtGraphicsWrap* wrap) { return wrap ? wrap->Clone() : nullptr; }

std::unique_ptr<TgtPath> CopyOf(const TgtPath* path) {
  if (!path) return nullptr;
  auto copy = std::make_unique<TgtPath>();
  path->Assign(*path, *copy);
  return copy;
}

}  // namespace

// --- TgtDocImage ---

TgtDocImage::TgtDocImage() = default;

TgtDocImage::TgtDocImage(TgtResourceCollection* AResourceCollection)
    : FResourceCollection(AResourceCollection), FIsFromResource(true) {}

TgtDocImage::TgtDocImage(rtl::Stream* AStream) : FIsFromStream(true), FStream(AStream) {}

TgtDocImage::TgtDocImage(const std::u16string& AFileName) : FFileName(AFileName), FIsFromFile(true) {}

TgtDocImage::~TgtDocImage() = default;

TgtResource* TgtDocImage::FindResource() const {
  if (!FResourceCollection) return nullptr;
  if (FResourceCollection->ContainsResource(FResourceName)) return FResourceCollection->GetResource(FResourceName);
  return FResourceCollection->GetResource(FResourceID);
}

rtl::Stream* TgtDocImage::LookUpStream(TgtResource*& AResource) const {
  AResource = nullptr;
  if (FIsFromStream) return FStream;
  if (!FIsFromResource) return nullptr;
  AResource = FindResource();
  if (!AResource || AResource->ResourceLocation() != rlStream) return nullptr;
  return AResource->ResourceStream();
}

rtl::Stream* TgtDocImage::ImageStream() {
  TgtResource* resource = nullptr;
  rtl::Stream* stream = LookUpStream(resource);
  if (auto* image = dynamic_cast<TgtImageResource*>(resource); image && stream) FImageFormat = image->ImageFormat();
  return stream;
}

std::u16string TgtDocImage::FileName() {
  if (FIsFromFile) return FFileName;
  if (!FIsFromResource) return {};
  TgtResource* resource = FindResource();
  if (!resource) return {};
  if (auto* image = dynamic_cast<TgtImageResource*>(resource)) FImageFormat = image->ImageFormat();
  return resource->ResourceLocation() == rlFile ? resource->ResourceFile() : std::u16string();
}

void TgtDocImage::SetResourceId(int32_t value) {
  if (FResourceCollection && FResourceCollection->ContainsResource(value)) FResourceID = value;
}

void TgtDocImage::SetResourceName(const std::u16string& value) {
  if (FResourceCollection && FResourceCollection->ContainsResource(value)) FResourceName = value;
}

template <class T>
std::unique_ptr<T> TgtDocImage::CloneAs() const {
  TgtResource* resource = nullptr;
  rtl::Stream* stream = LookUpStream(resource);
  std::unique_ptr<T> copy;
  if (stream) {
    stream->Seek(0, rtl::SeekOrigin::Beginning);
    auto bytes = std::make_unique<rtl::MemoryStream>(stream->ReadAll());
    copy = std::make_unique<T>(static_cast<rtl::Stream*>(bytes.get()));
    static_cast<TgtDocImage&>(*copy).FOwnedStream = std::move(bytes);
  } else if (FIsFromFile) {
    copy = std::make_unique<T>(FFileName);
  } else if (FIsFromResource) {
    copy = std::make_unique<T>(FResourceCollection);
  } else {
    copy = std::make_unique<T>();
  }
  Assign(*this, *copy);
  if (auto* image = dynamic_cast<TgtImageResource*>(resource); image && stream) copy->SetImageFormat(image->ImageFormat());
  return copy;
}

std::unique_ptr<TgtDocItem> TgtDocImage::Clone() const { return CloneAs<TgtDocImage>(); }

void TgtDocImage::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtDocImage*>(&ASource);
  auto* dest = dynamic_cast<TgtDocImage*>(&ADest);
  if (!source || !dest) return;
  dest->FRotationAngle = source->FRotationAngle;
  dest->FOutputImageFormat = source->FOutputImageFormat;
  dest->SetResourceId(source->FResourceID);
  dest->SetResourceName(source->FResourceName);
  dest->FKeepAspectRation = source->FKeepAspectRation;
  dest->FSize = source->FSize;
  dest->FzOrder = source->FzOrder;
  dest->FImageFormat = source->FImageFormat;
}

// --- TgtWordImage ---

TgtWordImage::TgtWordImage() : FRegion(std::make_unique<TgtPath>()) {}

TgtWordImage::TgtWordImage(TgtResourceCollection* AResourceCollection)
    : TgtDocImage(AResourceCollection), FRegion(std::make_unique<TgtPath>()) {}

TgtWordImage::TgtWordImage(rtl::Stream* AStream) : TgtDocImage(AStream), FRegion(std::make_unique<TgtPath>()) {}

TgtWordImage::TgtWordImage(const std::u16string& AFileName)
    : TgtDocImage(AFileName), FRegion(std::make_unique<TgtPath>()) {}

TgtWordImage::~TgtWordImage() = default;

void TgtWordImage::Draw(TgtBaseCanvas& ACanvas) {
  ACanvas.DrawImage(ImageStream(), BoundingRect());
}

std::unique_ptr<TgtDocItem> TgtWordImage::Clone() const { return CloneAs<TgtWordImage>(); }

void TgtWordImage::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  TgtDocImage::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtWordImage*>(&ASource);
  auto* dest = dynamic_cast<TgtWordImage*>(&ADest);
  if (!source || !dest) return;
  dest->FHRelativePosition = source->FHRelativePosition;
  dest->FVRelativePosition = source->FVRelativePosition;
  dest->FEffectRectangle = source->FEffectRectangle;
  dest->FHAlignment = source->FHAlignment;
  dest->FVAlignment = source->FVAlignment;
  dest->FDistL = source->FDistL;
  dest->FDistR = source->FDistR;
  dest->FDistB = source->FDistB;
  dest->FDistT = source->FDistT;
  dest->SetPositionX(source->FPositionX);
  dest->SetPositionY(source->FPositionY);
}

void TgtWordImage::SetPositionX(int32_t value) {
  FPositionX = value;
  SetX(value);
}

void TgtWordImage::SetPositionY(int32_t value) {
  FPositionY = value;
  SetY(value);
}

int32_t TgtWordImage::LeftDistFromText() const {
  return DistanceFromText(FDistL, FEffectRectangle, FWrap.get(), Side::Left);
}
int32_t TgtWordImage::TopDistFromText() const {
  return DistanceFromText(FDistT, FEffectRectangle, FWrap.get(), Side::Top);
}
int32_t TgtWordImage::RightDistFromText() const {
  return DistanceFromText(FDistR, FEffectRectangle, FWrap.get(), Side::Right);
}
int32_t TgtWordImage::BottomDistFromText() const {
  return DistanceFromText(FDistB, FEffectRectangle, FWrap.get(), Side::Bottom);
}

// --- Shape, outline and body properties ---

void TgtLineProperties::Assign(const TgtLineProperties& ASource, TgtLineProperties& ADest) {
  ADest.SolidFill = ASource.SolidFill;
  ADest.Width = ASource.Width;
}

std::unique_ptr<TgtLineProperties> TgtLineProperties::Clone() const {
  auto copy = std::make_unique<TgtLineProperties>();
  Assign(*this, *copy);
  return copy;
}

void TgtShapeProperties::Assign(const TgtShapeProperties& ASource, TgtShapeProperties& ADest) {
  if (&ASource == &ADest) return;
  ADest.OffsetX = ASource.OffsetX;
  ADest.OffsetY = ASource.OffsetY;
  ADest.ExtentX = ASource.ExtentX;
  ADest.ExtentY = ASource.ExtentY;
  ADest.SolidFill = ASource.SolidFill;
  ADest.FLineProperties = ASource.FLineProperties ? ASource.FLineProperties->Clone() : nullptr;
}

std::unique_ptr<TgtShapeProperties> TgtShapeProperties::Clone() const {
  auto copy = std::make_unique<TgtShapeProperties>();
  Assign(*this, *copy);
  return copy;
}

void TgtBodyProperties::Assign(const TgtBodyProperties& ASource, TgtBodyProperties& ADest) {
  ADest.LeftInset = ASource.LeftInset;
  ADest.RightInset = ASource.RightInset;
  ADest.TopInset = ASource.TopInset;
  ADest.BottomInset = ASource.BottomInset;
  ADest.AutoFit = ASource.AutoFit;
}

std::unique_ptr<TgtBodyProperties> TgtBodyProperties::Clone() const {
  auto copy = std::make_unique<TgtBodyProperties>();
  Assign(*this, *copy);
  return copy;
}

// --- TgtTextBox ---

TgtTextBox::TgtTextBox() : FRegion(std::make_unique<TgtPath>()) {}

TgtTextBox::~TgtTextBox() = default;

void TgtTextBox::Draw(TgtBaseCanvas& ACanvas) {
  for (TgtDocItem* item : FLayoutedDocItems)
    if (item) item->Draw(ACanvas);
}

std::unique_ptr<TgtDocItem> TgtTextBox::Clone() const {
  auto copy = std::make_unique<TgtTextBox>();
  Assign(*this, *copy);
  return copy;
}

void TgtTextBox::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  if (&ASource == &ADest) return;
  TgtCompositeDocItem::Assign(ASource, ADest);
  auto* source = dynamic_cast<const TgtTextBox*>(&ASource);
  auto* dest = dynamic_cast<TgtTextBox*>(&ADest);
  if (!source || !dest) return;
  dest->FRotationAngle = source->FRotationAngle;
  dest->FzOrder = source->FzOrder;
  dest->FHRelativePosition = source->FHRelativePosition;
  dest->FVRelativePosition = source->FVRelativePosition;
  dest->FIsInline = source->FIsInline;
  dest->FBehindDoc = source->FBehindDoc;
  dest->FEffectRectangle = source->FEffectRectangle;
  dest->FHAlignment = source->FHAlignment;
  dest->FVAlignment = source->FVAlignment;
  dest->FWrap = CopyOf(source->FWrap.get());
  dest->FDistL = source->FDistL;
  dest->FDistR = source->FDistR;
  dest->FDistB = source->FDistB;
  dest->FDistT = source->FDistT;
  // The item part placed the copy where the source is, which the layout
  // may have moved away from its offsets.
  dest->FPositionX = source->FPositionX;
  dest->FPositionY = source->FPositionY;
  dest->FShapeProperties = source->FShapeProperties ? source->FShapeProperties->Clone() : nullptr;
  dest->FBodyProperties = source->FBodyProperties ? source->FBodyProperties->Clone() : nullptr;
  // The copied content is not laid out yet.
  dest->FLayoutedDocItems.clear();
  dest->FRegion = CopyOf(source->FRegion.get());
}

void TgtTextBox::SetPositionX(int32_t value) {
  FPositionX = value;
  SetX(value);
}

void TgtTextBox::SetPositionY(int32_t value) {
  FPositionY = value;
  SetY(value);
}

int32_t TgtTextBox::LeftDistFromText() const {
  return DistanceFromText(FDistL, FEffectRectangle, FWrap.get(), Side::Left);
}
int32_t TgtTextBox::TopDistFromText() const {
  return DistanceFromText(FDistT, FEffectRectangle, FWrap.get(), Side::Top);
}
int32_t TgtTextBox::RightDistFromText() const {
  return DistanceFromText(FDistR, FEffectRectangle, FWrap.get(), Side::Right);
}
int32_t TgtTextBox::BottomDistFromText() const {
  return DistanceFromText(FDistB, FEffectRectangle, FWrap.get(), Side::Bottom);
}

}  // namespace framework
