#include "docs/readers/doc/doc_drawings.h"

#include "docs/readers/doc/doc_parser.h"

#include <algorithm>
#include <cmath>

#include "docs/framework/utils.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_resources.h"
#include "docs/readers/doc/doc_tables.h"
#include "docs/readers/docx/docx_helper.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace readers {

using namespace framework;

namespace {

// Record types of the drawing format.
constexpr uint16_t kDggContainer = 0xF000, kBStoreContainer = 0xF001, kDgContainer = 0xF002,
                   kSpgrContainer = 0xF003, kSpContainer = 0xF004, kBSE = 0xF007, kFSPGR = 0xF009, kFSP = 0xF00A,
                   kOPT = 0xF00B, kChildAnchor = 0xF00F, kTertiaryOPT = 0xF122;

struct RecordHeader {
  uint16_t Instance = 0;
  uint16_t Type = 0;
  uint32_t Length = 0;
  uint64_t Body = 0;  // where the record's data starts
};

RecordHeader ReadHeader(TgtBinaryReader& R) {
  RecordHeader h;
  h.Instance = static_cast<uint16_t>(R.ReadU16() >> 4 & 0xFFF);
  h.Type = R.ReadU16();
  h.Length = R.ReadU32();
  h.Body = R.Offset();
  return h;
}

// The end of a record's data, never past its container's end.
uint64_t EndOf(const RecordHeader& AHeader, uint64_t AContainerEnd) {
  return std::min<uint64_t>(AHeader.Body + AHeader.Length, AContainerEnd);
}

bool IsMetafileBlip(uint16_t AType) { return AType >= 0xF01A && AType <= 0xF01C; }
bool IsBitmapBlip(uint16_t AType) { return (AType >= 0xF01D && AType <= 0xF01F) || AType == 0xF029 || AType == 0xF02A; }

// Instances whose record has one 16-byte identifier; the others have two.
bool OneIdentifier(uint16_t AInstance) {
  switch (AInstance) {
    case 0x3D4: case 0x216: case 0x542: case 0x46A: case 0x6E2: case 0x6E0: case 0x7A8: case 0x6E4: return true;
    default: return false;
  }
}

uint32_t U32(std::string_view AData, size_t AAt) {
  if (AAt + 4 > AData.size()) return 0;
  return static_cast<uint32_t>(static_cast<uint8_t>(AData[AAt]) | static_cast<uint8_t>(AData[AAt + 1]) << 8 |
                               static_cast<uint8_t>(AData[AAt + 2]) << 16 |
                               uint32_t{static_cast<uint8_t>(AData[AAt + 3])} << 24);
}
uint16_t U16(std::string_view AData, size_t AAt) {
  if (AAt + 2 > AData.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(AData[AAt]) | static_cast<uint8_t>(AData[AAt + 1]) << 8);
}

void PutU32(std::string& AOut, uint32_t AValue) {
  for (int k = 0; k < 4; ++k) AOut.push_back(static_cast<char>(AValue >> (8 * k) & 0xFF));
}

// A device-independent bitmap with the file header a .bmp file has, which
// the blip leaves out.
std::string BitmapFile(std::string_view ADib) {
  const uint32_t headerSize = U32(ADib, 0);
  if (headerSize < 12 || headerSize > ADib.size()) throw EDOCDamaged("a bitmap picture has no header");
  uint32_t palette = 0;
  if (headerSize == 12) {
    const uint16_t bits = U16(ADib, 10);
    palette = bits <= 8 ? 3u << bits : 0;
  } else {
    const uint16_t bits = U16(ADib, 14);
    const uint32_t compression = U32(ADib, 16);
    const uint32_t used = U32(ADib, 32);
    const uint32_t colours = used != 0 ? std::min<uint32_t>(used, 1u << 16) : bits <= 8 ? 1u << bits : 0;
    palette = 4 * colours;
    // Three colour masks follow the short header of a bit-field bitmap.
    if (headerSize == 40 && (compression == 3 || compression == 6)) palette += compression == 3 ? 12 : 16;
  }
  const uint64_t offset = uint64_t{14} + headerSize + palette;
  std::string out = "BM";
  PutU32(out, static_cast<uint32_t>(std::min<uint64_t>(ADib.size() + 14, UINT32_MAX)));
  PutU32(out, 0);
  PutU32(out, static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX)));
  out.append(ADib);
  return out;
}

}  // namespace

std::string PictureFile(uint16_t AType, uint16_t AInstance, std::string_view ABody) {
  const size_t ids = OneIdentifier(AInstance) ? 16 : 32;
  if (IsMetafileBlip(AType)) {
    // The identifiers, then the metafile header: the inflated size, the
    // bounds, the size in EMU, the stored size, the compression (0 deflate,
    // 0xFE none) and the filter.
    if (ABody.size() < ids + 34) throw EDOCDamaged("a metafile picture is cut short");
    const uint32_t size = U32(ABody, ids);
    const uint32_t saved = U32(ABody, ids + 28);
    const uint8_t compression = static_cast<uint8_t>(ABody[ids + 32]);
    std::string_view data = ABody.substr(ids + 34);
    if (saved != 0 && saved < data.size()) data = data.substr(0, saved);
    if (compression != 0) return std::string(data);
    return rtl::Inflate(data, std::min<uint64_t>(size, TgtDOCDrawings::kMaxPictureBytes));
  }
  if (IsBitmapBlip(AType)) {
    // The identifiers and a tag byte.
    if (ABody.size() <= ids + 1) throw EDOCDamaged("a bitmap picture is cut short");
    const std::string_view data = ABody.substr(ids + 1);
    return AType == 0xF01F ? BitmapFile(data) : std::string(data);
  }
  return {};
}

std::string TgtDOCDrawings::ReadPictureRecord(TgtBinaryReader& R, uint64_t ALimit) {
  const RecordHeader h = ReadHeader(R);
  if (!IsMetafileBlip(h.Type) && !IsBitmapBlip(h.Type)) return {};
  const uint64_t end = std::min<uint64_t>({h.Body + h.Length, ALimit, R.Length()});
  if (end <= h.Body) return {};
  return PictureFile(h.Type, h.Instance, R.ReadBytes(end - h.Body));
}

const TgtSPA* TgtPlcfSpa::Find(uint32_t ACp) const {
  const auto it = std::lower_bound(CP.begin(), CP.end(), ACp);
  if (it == CP.end() || *it != ACp) return nullptr;
  const size_t i = static_cast<size_t>(it - CP.begin());
  return i < Spa.size() ? &Spa[i] : nullptr;
}

TgtPlcfSpa TgtDOCDrawings::ReadShapeAnchors(TgtBinaryReader& R, uint32_t AFc, uint32_t ALcb, uint32_t AStoryLength) {
  TgtPlcfSpa out;
  // n + 1 CPs and n anchors of 26 bytes.
  if (ALcb < 30 || !R.Holds(AFc, ALcb)) return out;
  const uint32_t n = (ALcb - 4) / 30;
  R.Seek(TgtSeekOrigin::soBegin, AFc);
  std::vector<uint32_t> cps;
  for (uint32_t i = 0; i <= n; ++i) cps.push_back(R.ReadU32());
  for (uint32_t i = 0; i < n; ++i) {
    TgtSPA spa;
    spa.Lid = R.ReadU32();
    const int32_t left = static_cast<int32_t>(R.ReadU32()), top = static_cast<int32_t>(R.ReadU32());
    const int32_t right = static_cast<int32_t>(R.ReadU32()), bottom = static_cast<int32_t>(R.ReadU32());
    spa.Rect = {Px(left), Px(top), Px(right), Px(bottom)};
    const uint16_t flags = R.ReadU16();
    spa.Bx = flags >> 1 & 3;
    spa.By = flags >> 3 & 3;
    spa.Wr = flags >> 5 & 0xF;
    spa.Wrk = flags >> 9 & 0xF;
    spa.FBelowText = (flags & 0x4000) != 0;
    spa.FAnchorLock = (flags & 0x8000) != 0;
    R.ReadU32();
    // Anchors outside the story, and any out of order, are left out, so
    // the CPs stay ascending for the look-up.
    if (cps[i] > AStoryLength || (!out.CP.empty() && cps[i] <= out.CP.back())) continue;
    out.CP.push_back(cps[i]);
    out.Spa.push_back(spa);
  }
  return out;
}

std::map<int64_t, TgtFTXBXS> TgtDOCDrawings::ReadTextBoxStories(TgtBinaryReader& R, uint32_t AFc, uint32_t ALcb) {
  std::map<int64_t, TgtFTXBXS> out;
  // n + 1 CPs and n entries of 22 bytes; the last entry closes the list.
  if (ALcb < 30 || !R.Holds(AFc, ALcb)) return out;
  const uint32_t n = (ALcb - 4) / 26;
  R.Seek(TgtSeekOrigin::soBegin, AFc);
  std::vector<uint32_t> cps;
  for (uint32_t i = 0; i <= n; ++i) cps.push_back(R.ReadU32());
  for (uint32_t i = 0; i < n; ++i) {
    TgtFTXBXS entry;
    const uint32_t a = R.ReadU32(), b = R.ReadU32();
    entry.Reusable = R.ReadU16() == 1;
    if (entry.Reusable)
      entry.FTXBXSReusable = {static_cast<int32_t>(a), static_cast<int32_t>(b)};
    else
      entry.FTXBXNonReusable = {static_cast<int32_t>(a), static_cast<int32_t>(b)};
    R.ReadU32();
    entry.Lid = R.ReadU32();
    R.ReadU32();
    if (i + 1 == n || cps[i + 1] <= cps[i]) continue;
    entry.CpStart = cps[i];
    entry.CpEnd = cps[i + 1] - 1;
    out.emplace(entry.Lid, entry);
  }
  return out;
}

void TgtDOCDrawings::ReadDrawingGroup(TgtBinaryReader& ATable, TgtBinaryReader& AWord, uint32_t AFc, uint32_t ALcb) {
  if (ALcb < 8 || !ATable.Holds(AFc, ALcb)) return;
  TgtBinaryReader& R = ATable;
  const uint64_t end = uint64_t{AFc} + ALcb;
  R.Seek(TgtSeekOrigin::soBegin, AFc);
  RecordHeader h = ReadHeader(R);
  if (h.Type == kDggContainer) {
    WalkDrawingGroup(R, EndOf(h, end), AWord);
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(EndOf(h, end)));
  } else {
    R.Seek(TgtSeekOrigin::soBegin, AFc);
  }
  // The drawings: a label byte (main text or headers), then a drawing
  // container.
  while (R.Offset() + 9 <= end) {
    R.ReadU8();
    const uint64_t at = R.Offset();
    h = ReadHeader(R);
    const uint64_t next = EndOf(h, end);
    if (h.Type == kDgContainer) WalkDrawing(R, next, 0);
    if (next <= at) break;
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
  }
}

// Children of a container: each read from its header, and the walk goes on
// at the child's end, so a child never takes the walk past the container.
void TgtDOCDrawings::WalkDrawingGroup(TgtBinaryReader& R, uint64_t AEnd, TgtBinaryReader& AWord) {
  while (R.Offset() + 8 <= AEnd) {
    const RecordHeader h = ReadHeader(R);
    const uint64_t next = EndOf(h, AEnd);
    if (h.Type == kBStoreContainer) ReadBlipStore(R, next, AWord);
    else if (h.Type == kOPT) ReadProperties(R, next, h.Instance, -1);
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
  }
}

void TgtDOCDrawings::WalkDrawing(TgtBinaryReader& R, uint64_t AEnd, int ADepth) {
  while (R.Offset() + 8 <= AEnd) {
    const RecordHeader h = ReadHeader(R);
    const uint64_t next = EndOf(h, AEnd);
    if (h.Type == kSpgrContainer) WalkGroup(R, next, ADepth + 1);
    else if (h.Type == kSpContainer) WalkShape(R, next);
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
  }
}

int64_t TgtDOCDrawings::WalkGroup(TgtBinaryReader& R, uint64_t AEnd, int ADepth) {
  if (ADepth > kMaxContainerDepth)
    throw EDOCDamaged("shape groups are nested more than " + std::to_string(kMaxContainerDepth) + " deep");
  // The first shape is the group itself (its record says so); the others
  // are its members.
  int64_t group = -1;
  bool first = true;
  while (R.Offset() + 8 <= AEnd) {
    const RecordHeader h = ReadHeader(R);
    const uint64_t next = EndOf(h, AEnd);
    int64_t member = -1;
    if (h.Type == kSpgrContainer) member = WalkGroup(R, next, ADepth + 1);
    else if (h.Type == kSpContainer) member = WalkShape(R, next);
    if (member >= 0) {
      if (first && FShapesProperties[member].IsGroup) group = member;
      else if (group >= 0 && member != group) FShapesProperties[group].Children.push_back(member);
      first = false;
    }
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
  }
  return group;
}

int64_t TgtDOCDrawings::WalkShape(TgtBinaryReader& R, uint64_t AEnd) {
  int64_t id = -1;
  int32_t groupRect[4] = {0, 0, 0, 0}, anchor[4] = {0, 0, 0, 0};
  bool hasAnchor = false;
  auto rect = [&](int32_t (&AOut)[4]) {
    for (int32_t& v : AOut) v = static_cast<int32_t>(R.ReadU32());
  };
  while (R.Offset() + 8 <= AEnd) {
    const RecordHeader h = ReadHeader(R);
    const uint64_t next = EndOf(h, AEnd);
    const bool holds16 = next >= h.Body + 16;
    if (h.Type == kFSP && next >= h.Body + 8) {
      id = R.ReadU32();
      // A shape has its properties, the defaults at least, whichever of
      // them its tables name.
      FShapesProperties[id].IsGroup = (R.ReadU32() & 1) != 0;
    } else if ((h.Type == kOPT || h.Type == kTertiaryOPT) && id >= 0) {
      ReadProperties(R, next, h.Instance, id);
    } else if (h.Type == kFSPGR && holds16) {
      rect(groupRect);
    } else if (h.Type == kChildAnchor && holds16) {
      rect(anchor);
      hasAnchor = true;
    }
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
  }
  if (id >= 0) {
    TgtShapesProperties& shape = FShapesProperties[id];
    std::copy(std::begin(groupRect), std::end(groupRect), shape.GroupRect);
    std::copy(std::begin(anchor), std::end(anchor), shape.ChildAnchor);
    shape.HasChildAnchor = hasAnchor;
  }
  return id;
}

void TgtDOCDrawings::ReadBlipStore(TgtBinaryReader& R, uint64_t AEnd, TgtBinaryReader& AWord) {
  // Every entry to the container's end: the count in the header is not
  // to be trusted (LibreOffice writes 1 whatever the store holds).
  while (R.Offset() + 8 <= AEnd) {
    const RecordHeader h = ReadHeader(R);
    const uint64_t next = EndOf(h, AEnd);
    if (h.Type == kBSE) {
      // A picture that cannot be read keeps its place, empty, so that the
      // shapes' indices still name the right ones.
      std::string bytes;
      try {
        if (next >= h.Body + 36) {
          R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(h.Body + 20));
          const uint32_t size = R.ReadU32();
          R.ReadU32();
          const uint32_t offset = R.ReadU32();
          R.ReadU8();
          const uint8_t nameLength = R.ReadU8();
          const uint64_t embedded = h.Body + 36 + nameLength;
          if (embedded + 8 <= next) {
            // The picture lies in the entry itself.
            R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(embedded));
            bytes = ReadPictureRecord(R, next);
          } else if (offset != 0xFFFFFFFF && AWord.Holds(offset, 8)) {
            AWord.Seek(TgtSeekOrigin::soBegin, offset);
            bytes = ReadPictureRecord(AWord, uint64_t{offset} + size);
          }
        }
      } catch (const rtl::Exception&) {
        bytes.clear();
      }
      FBinaryImages.push_back(std::move(bytes));
      FBlipResources.emplace_back();
    }
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
  }
}

void TgtDOCDrawings::ReadProperties(TgtBinaryReader& R, uint64_t AEnd, uint32_t ACount, int64_t AShapeId) {
  // Six bytes a property; complex data follows all of them and is not read.
  const uint64_t count = std::min<uint64_t>(ACount, (AEnd - std::min(AEnd, R.Offset())) / 6);
  auto shape = [&]() -> TgtShapesProperties& { return FShapesProperties[AShapeId]; };
  auto emuPixels = [](uint32_t AValue) { return static_cast<double>(static_cast<int32_t>(AValue)) * 96 / 914400; };
  auto rgb = [](uint32_t AValue) {
    return MakeRGB(static_cast<uint8_t>(AValue), static_cast<uint8_t>(AValue >> 8), static_cast<uint8_t>(AValue >> 16));
  };
  for (uint64_t i = 0; i < count; ++i) {
    const uint16_t code = R.ReadU16();
    const uint32_t value = R.ReadU32();
    if (code & 0x8000) continue;
    switch (code & 0x3FFF) {
      case 0x0081: shape().MarginLeft = emuPixels(value); break;
      case 0x0082: shape().MarginTop = emuPixels(value); break;
      case 0x0083: shape().MarginRight = emuPixels(value); break;
      case 0x0084: shape().MarginBottom = emuPixels(value); break;
      case 0x00BF:
        if ((value & 0x40) || (value >> 16 & 0x40)) shape().ShapeAutoFit = afShapeAutoFit;
        break;
      case 0x0104:
        if (value >= 1 && value <= FBinaryImages.size()) shape().Pib = value;
        break;
      case 0x0181: shape().FillColor = rgb(value); break;
      case 0x01C0: shape().LineColor = rgb(value); break;
      case 0x01CB: shape().LineWidth = EmuToPixels(static_cast<int32_t>(value)); break;
      case 0x038F:
        // 0 places the shape by its offsets.
        switch (value) {
          case 0: shape().HAlignment = dhaNoAlignment; break;
          case 1: shape().HAlignment = dhaLeft; break;
          case 2: shape().HAlignment = dhaCenter; break;
          case 3: shape().HAlignment = dhaRight; break;
          case 4: shape().HAlignment = dhaInside; break;
          case 5: shape().HAlignment = dhaOutside; break;
          default: shape(); break;
        }
        break;
      case 0x0390:
        if (value <= 3) shape().PosRelH = static_cast<int32_t>(value);
        break;
      case 0x0392:
        if (value <= 3) shape().PosRelV = static_cast<int32_t>(value);
        break;
      case 0x0391:
        switch (value) {
          case 0: shape().VAlignment = dvaNoAlignment; break;
          case 1: shape().VAlignment = dvaTop; break;
          case 2: shape().VAlignment = dvaCenter; break;
          case 3: shape().VAlignment = dvaBottom; break;
          case 4: shape().VAlignment = dvaInside; break;
          case 5: shape().VAlignment = dvaOutside; break;
          default: shape(); break;
        }
        break;
      default: break;
    }
  }
}

const TgtShapesProperties* TgtDOCDrawings::Shape(int64_t ALid) const {
  const auto it = FShapesProperties.find(ALid);
  return it == FShapesProperties.end() ? nullptr : &it->second;
}

bool TgtDOCDrawings::IsImage(const TgtShapesProperties& AShape) const {
  if (AShape.Pib < 1 || AShape.Pib > FBinaryImages.size()) return false;
  return !FBinaryImages[AShape.Pib - 1].empty() || !FBlipResources[AShape.Pib - 1].empty();
}

const std::string& TgtDOCDrawings::Blip(uint32_t APib) const {
  static const std::string kNone;
  return APib >= 1 && APib <= FBinaryImages.size() ? FBinaryImages[APib - 1] : kNone;
}

std::u16string TgtDOCDrawings::BlipResource(uint32_t APib, TgtResourceCollection& AResources) {
  if (APib < 1 || APib > FBinaryImages.size()) return {};
  std::u16string& name = FBlipResources[APib - 1];
  if (!name.empty()) return name;
  if (FBinaryImages[APib - 1].empty()) return {};
  // Named apart from the inline pictures, which take their offset.
  const std::u16string candidate = u"blip " + rtl::IntToStr(APib);
  auto resource = std::make_unique<TgtImageResource>(candidate);
  resource->SetResourceStream(std::make_unique<rtl::MemoryStream>(std::move(FBinaryImages[APib - 1])));
  FBinaryImages[APib - 1].clear();
  name = candidate;
  AResources.AddResource(std::move(resource));
  return name;
}

// --- the main document parser's drawings --------------------------------------------------

namespace {

// Where a drawn object is placed: the anchor's frames, rectangle, wrap
// and layer, and the shape's alignment, for pictures and text boxes alike.
template <class T>
void PlaceFloating(T& ADrawing, const TgtSPA& ASpa, const TgtShapesProperties& AShape) {
  ADrawing.SetIsInLine(false);
  ADrawing.SetBehindDoc(ASpa.FBelowText);
  ADrawing.SetBoundingRect(ASpa.Rect);
  ADrawing.SetPositionX(ASpa.Rect.left);
  ADrawing.SetPositionY(ASpa.Rect.top);
  ADrawing.SetHAlignment(AShape.HAlignment);
  ADrawing.SetVAlignment(AShape.VAlignment);
  // The shape's own frames win over the anchor's, which files written
  // since Word 2000 keep for older readers only.
  switch (AShape.PosRelH >= 0 ? static_cast<uint32_t>(AShape.PosRelH) : ASpa.Bx) {
    case 0: ADrawing.SetHRelativePosition(hrpMargin); break;
    case 1: ADrawing.SetHRelativePosition(hrpPage); break;
    case 2: ADrawing.SetHRelativePosition(hrpColumn); break;
    case 3: ADrawing.SetHRelativePosition(hrpCharacter); break;
    default: break;
  }
  switch (AShape.PosRelV >= 0 ? static_cast<uint32_t>(AShape.PosRelV) : ASpa.By) {
    // The top of the text area: the margin's, not the page's top.
    case 0: ADrawing.SetVRelativePosition(vrpMargin); break;
    case 1: ADrawing.SetVRelativePosition(vrpPage); break;
    case 2: ADrawing.SetVRelativePosition(vrpParagraph); break;
    case 3: ADrawing.SetVRelativePosition(vrpLine); break;
    default: break;
  }
  std::unique_ptr<TgtGraphicsWrap> wrap;
  if (ASpa.Wr == 1) wrap = std::make_unique<TgtWrapTopAndBottom>();
  else if (ASpa.Wr == 2 || ASpa.Wr == 4 || ASpa.Wr == 5) wrap = std::make_unique<TgtWrapSquare>();
  if (wrap) {
    wrap->WrapText = ASpa.Wrk == 1 ? wtLeft : ASpa.Wrk == 2 ? wtRight : ASpa.Wrk == 3 ? wtLargest : wtBothSides;
    ADrawing.SetDistL(EmuToPixels(static_cast<int64_t>(AShape.WrapDistLeft)));
    ADrawing.SetDistR(EmuToPixels(static_cast<int64_t>(AShape.WrapDistRight)));
    ADrawing.SetDistT(EmuToPixels(static_cast<int64_t>(AShape.WrapDistTop)));
    ADrawing.SetDistB(EmuToPixels(static_cast<int64_t>(AShape.WrapDistBottom)));
  }
  ADrawing.SetWrap(std::move(wrap));
}

int32_t Rounded(double AValue) {
  if (!(AValue > -(1 << 20))) return -(1 << 20);
  if (!(AValue < (1 << 20))) return 1 << 20;
  return static_cast<int32_t>(std::nearbyint(AValue));
}

}  // namespace

void TgtDOCMainDocumentParser::ReadShapeAnchors() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  try {
    if (fib.LcbPlcSpaMom() != 0)
      FPlcfSpa = TgtDOCDrawings::ReadShapeAnchors(FTableReader, fib.FcPlcSpaMom(), fib.LcbPlcSpaMom(), fib.CcpText());
    if (fib.LcbPlcSpaHdr() != 0)
      FPlcfSpaHdr = TgtDOCDrawings::ReadShapeAnchors(FTableReader, fib.FcPlcSpaHdr(), fib.LcbPlcSpaHdr(), fib.CcpHdd());
  } catch (const EDOCError&) {
    // The anchors read so far.
  }
}

void TgtDOCMainDocumentParser::ReadTextBoxStories() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  try {
    if (fib.LcbPlcftxbxTxt() != 0)
      FaFTXBXS = TgtDOCDrawings::ReadTextBoxStories(FTableReader, fib.FcPlcftxbxTxt(), fib.LcbPlcftxbxTxt());
    if (fib.LcbPlcfHdrtxbxTxt() != 0)
      FaHdrFTXBXS = TgtDOCDrawings::ReadTextBoxStories(FTableReader, fib.FcPlcfHdrtxbxTxt(), fib.LcbPlcfHdrtxbxTxt());
  } catch (const EDOCError&) {
  }
}

void TgtDOCMainDocumentParser::ReadDrawingGroup() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  if (fib.LcbDggInfo() == 0) return;
  try {
    FDrawings.ReadDrawingGroup(FTableReader, FWordReader, fib.FcDggInfo(), fib.LcbDggInfo());
  } catch (const EDOCError&) {
    // Damaged drawing data: the shapes read so far are drawn, the text is
    // all there.
  }
}

std::unique_ptr<TgtDocItem> TgtDOCMainDocumentParser::InlinePicture(uint32_t ALocation) {
  try {
    TgtBinaryReader R(FPackage.DataStream());
    // The picture header: its whole size, the mapping mode, the goal size
    // in twips and the scale in tenths of a percent.
    if (!R.Holds(ALocation, 68)) throw EDOCDamaged("a picture lies outside the Data stream");
    R.Seek(TgtSeekOrigin::soBegin, ALocation);
    const uint32_t lcb = R.ReadU32();
    R.ReadU16();
    const uint16_t mm = R.ReadU16();
    R.Seek(TgtSeekOrigin::soCurrent, 20);
    const int16_t dxaGoal = R.ReadI16(), dyaGoal = R.ReadI16();
    const uint16_t mx = R.ReadU16(), my = R.ReadU16();
    if (lcb < 68 || !R.Holds(ALocation, lcb)) throw EDOCDamaged("a picture runs past the Data stream");
    const uint64_t end = uint64_t{ALocation} + lcb;
    auto image = std::make_unique<TgtWordImage>(&FMediator.ResourceCollection());
    image->SetIsInLine(true);
    image->SetWidth(std::max(0, Px(std::llround(mx / 10.0 * dxaGoal / 100.0))));
    image->SetHeight(std::max(0, Px(std::llround(my / 10.0 * dyaGoal / 100.0))));
    const std::u16string name = rtl::IntToStr(static_cast<int64_t>(ALocation));
    TgtResourceCollection& resources = FMediator.ResourceCollection();
    // Pictures at one offset share one resource.
    if (resources.ContainsResource(name)) {
      image->SetResourceName(name);
      return image;
    }
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(ALocation) + 68);
    // A shape file names itself first.
    if (mm == 102) R.Seek(TgtSeekOrigin::soCurrent, R.ReadU8());
    // The shape's own container, then the picture: a blip store entry
    // holding it, or the picture record itself.
    R.Seek(TgtSeekOrigin::soCurrent, 4);
    const uint32_t shape = R.ReadU32();
    if (!R.Holds(R.Offset(), shape) || R.Offset() + shape > end) throw EDOCDamaged("a picture's shape runs past it");
    R.Seek(TgtSeekOrigin::soCurrent, shape);
    std::string bytes;
    if (R.Offset() + 8 <= end) {
      const uint64_t at = R.Offset();
      R.ReadU16();
      const uint16_t type = R.ReadU16();
      if (type == kBSE) {
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(at + 8 + 33));
        const uint8_t nameLength = R.ReadU8();
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(at + 8 + 36 + nameLength));
      } else {
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(at));
      }
      if (R.Offset() + 8 <= end) bytes = TgtDOCDrawings::ReadPictureRecord(R, end);
    }
    if (!bytes.empty()) {
      auto resource = std::make_unique<TgtImageResource>(name);
      resource->SetResourceStream(std::make_unique<rtl::MemoryStream>(std::move(bytes)));
      resources.AddResource(std::move(resource));
      image->SetResourceName(name);
    }
    return image;
  } catch (const rtl::Exception& e) {
      return nullptr;
  }
}

std::vector<std::unique_ptr<TgtDocItem>> TgtDOCMainDocumentParser::DrawnObjects(uint32_t ACp) {
  std::vector<std::unique_ptr<TgtDocItem>> out;
  const TgtFIBBase& fib = FPackage.FIBBase();
  // The story the character lies in: the main text or the header story,
  // each with its own anchors and text boxes.
  const uint64_t headerStart = uint64_t{fib.CcpText()} + fib.CcpFtn();
  const uint64_t boxStart = headerStart + fib.CcpHdd() + fib.CcpAtn() + fib.CcpEdn();
  const TgtSPA* spa = nullptr;
  const std::map<int64_t, TgtFTXBXS>* boxes = nullptr;
  uint64_t boxBase = 0;
  if (ACp < FMainLength) {
    spa = FPlcfSpa.Find(ACp);
    boxes = &FaFTXBXS;
    boxBase = boxStart;
  } else if (ACp >= headerStart && ACp < headerStart + fib.CcpHdd()) {
    spa = FPlcfSpaHdr.Find(static_cast<uint32_t>(ACp - headerStart));
    boxes = &FaHdrFTXBXS;
    boxBase = boxStart + fib.CcpTxbx();
  }
  if (!spa || FBoxDepth > 0) return out;
  // A group's members each take their place in the anchor's rectangle:
  // their anchors are in the group's own coordinates. Depth is bounded as
  // the walk is (a member naming its own group would loop).
  struct Member {
    int64_t Lid;
    gdi::Rect Rect;
    int Depth;
  };
  std::vector<Member> todo{{spa->Lid, spa->Rect, 0}};
  // Ids repeated in a damaged file could make members of a group its own
  // ancestors, many times over: the members visited are counted too.
  size_t budget = 10000;
  while (!todo.empty() && budget-- > 0) {
    const Member m = todo.back();
    todo.pop_back();
    const TgtShapesProperties* shape = FDrawings.Shape(m.Lid);
    if (!shape) continue;
    if (shape->IsGroup && !shape->Children.empty()) {
      if (m.Depth >= TgtDOCDrawings::kMaxContainerDepth) continue;
      const int32_t* g = shape->GroupRect;
      const double gw = static_cast<double>(g[2]) - g[0], gh = static_cast<double>(g[3]) - g[1];
      if (!(gw > 0) || !(gh > 0)) continue;
      const double sx = (m.Rect.right - m.Rect.left) / gw, sy = (m.Rect.bottom - m.Rect.top) / gh;
      // Last first, so that members come out in their order.
      for (auto it = shape->Children.rbegin(); it != shape->Children.rend(); ++it) {
        const TgtShapesProperties* child = FDrawings.Shape(*it);
        if (!child || !child->HasChildAnchor) continue;
        const int32_t* a = child->ChildAnchor;
        auto x = [&](int32_t v) { return Rounded(m.Rect.left + (static_cast<double>(v) - g[0]) * sx); };
        auto y = [&](int32_t v) { return Rounded(m.Rect.top + (static_cast<double>(v) - g[1]) * sy); };
        todo.push_back({*it, gdi::Rect{x(a[0]), y(a[1]), x(a[2]), y(a[3])}, m.Depth + 1});
      }
      continue;
    }
    TgtSPA placed = *spa;
    placed.Rect = m.Rect;
    if (std::unique_ptr<TgtDocItem> item = DrawnShape(placed, m.Lid, *shape, *boxes, boxBase))
      out.push_back(std::move(item));
  }
  return out;
}

std::unique_ptr<TgtDocItem> TgtDOCMainDocumentParser::DrawnShape(const TgtSPA& ASpa, int64_t ALid,
                                                                 const TgtShapesProperties& AShape,
                                                                 const std::map<int64_t, TgtFTXBXS>& ABoxes,
                                                                 uint64_t ABoxBase) {
  try {
    if (FDrawings.IsImage(AShape)) {
      auto image = std::make_unique<TgtWordImage>(&FMediator.ResourceCollection());
      image->SetResourceName(FDrawings.BlipResource(AShape.Pib, FMediator.ResourceCollection()));
      PlaceFloating(*image, ASpa, AShape);
      return image;
    }
    const auto story = ABoxes.find(ALid);
    if (story == ABoxes.end()) return nullptr;
    auto box = std::make_unique<TgtTextBox>();
    auto shapeProps = std::make_unique<TgtShapeProperties>();
    shapeProps->SolidFill = AShape.FillColor;
    auto line = std::make_unique<TgtLineProperties>();
    line->SolidFill = AShape.LineColor;
    line->Width = AShape.LineWidth;
    shapeProps->SetLineProperties(std::move(line));
    box->SetShapeProperties(std::move(shapeProps));
    auto body = std::make_unique<TgtBodyProperties>();
    body->AutoFit = AShape.ShapeAutoFit;
    body->LeftInset = Rounded(AShape.MarginLeft);
    body->RightInset = Rounded(AShape.MarginRight);
    body->TopInset = Rounded(AShape.MarginTop);
    body->BottomInset = Rounded(AShape.MarginBottom);
    box->SetBodyProperties(std::move(body));
    // The box's story is read in the middle of its anchor's paragraph: the
    // fields open there stay as they are.
    std::vector<FieldFrame> fields = std::move(FFields);
    const size_t overflow = FFieldOverflow;
    std::unordered_map<uint32_t, uint32_t> ends = std::move(FFieldEnds);
    auto restore = [&]() {
      --FBoxDepth;
      FFields = std::move(fields);
      FFieldOverflow = overflow;
      FFieldEnds = std::move(ends);
    };
    ++FBoxDepth;
    std::vector<std::unique_ptr<TgtDocItem>> items;
    try {
      const uint64_t start = ABoxBase + story->second.CpStart, stop = ABoxBase + uint64_t{story->second.CpEnd} + 1;
      if (stop <= FText.size() && start < stop)
        items = ParseStory(static_cast<uint32_t>(start), static_cast<uint32_t>(stop), false);
    } catch (...) {
      restore();
      throw;
    }
    restore();
    for (auto& item : items) box->Add(std::move(item));
    PlaceFloating(*box, ASpa, AShape);
    return box;
  } catch (const rtl::Exception&) {
    return nullptr;
  }
}

}  // namespace readers
