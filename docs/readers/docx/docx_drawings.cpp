// DrawingML and VML pictures and DrawingML text boxes of a DOCX part.
//
// A picture's data is read from the package while the part is mapped and
// kept in the document's resource collection under the relationship id,
// prefixed with the part's name and a comma outside the main document
// (so word/header1.xml,rId4 and the body's rId4 stay apart). The package is
// gone once the document is laid out, so nothing is fetched later; a part
// named by several drawings is read once.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "docs/framework/word_drawings.h"
#include "docs/framework/word_resources.h"
#include "docs/readers/docx/docx_helper.h"
#include "docs/readers/docx/docx_package.h"
#include "docs/readers/xml/xml_parser.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace readers {

using namespace framework;
using xml::TXmlNode;

namespace {

constexpr double kFarPixels = 1 << 28;

int32_t ClampPixels(double v) {
  if (!(v > -kFarPixels)) return static_cast<int32_t>(-kFarPixels);
  if (!(v < kFarPixels)) return static_cast<int32_t>(kFarPixels);
  return static_cast<int32_t>(std::nearbyint(v));
}

// A decimal EMU value, as a 64-bit number (Word writes values past 2^31),
// held far inside its range; ConvertError for anything else.
int64_t EmuValue(const std::u16string& AText) {
  size_t i = 0;
  while (i < AText.size() && AText[i] == u' ') ++i;
  bool negative = false;
  if (i < AText.size() && (AText[i] == u'-' || AText[i] == u'+')) negative = AText[i++] == u'-';
  if (i >= AText.size()) throw rtl::ConvertError("'" + rtl::ToUtf8(AText) + "' is not a valid integer value");
  int64_t value = 0;
  for (; i < AText.size(); ++i) {
    const char16_t c = AText[i];
    if (c < u'0' || c > u'9') throw rtl::ConvertError("'" + rtl::ToUtf8(AText) + "' is not a valid integer value");
    value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t{1} << 50);
  }
  return negative ? -value : value;
}

// A decimal number with an optional fraction; ConvertError otherwise.
double DecimalValue(const std::u16string& AText) {
  const std::string text = rtl::ToUtf8(AText);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
    throw rtl::ConvertError("'" + text + "' is not a valid number");
  return v;
}

int32_t EmuAttr(const TXmlNode* ANode, std::u16string_view AName) {
  if (!ANode || !ANode->HasAttribute(std::u16string(AName))) return 0;
  return EmuToPixels(EmuValue(GetAttribute(ANode, AName)));
}

const TXmlNode* FirstBelow(const TXmlNode* AElement, std::u16string_view AName) {
  TgtNodeList found;
  TgtDOCXHelperFunctions::GetDescendants(AElement, {AName}, found);
  for (const TXmlNode* node : found)
    if (node != AElement) return node;
  return nullptr;
}

TgtDrawingHAlignment HAlign(const TXmlNode* AAlign) {
  const std::u16string t = AAlign ? AAlign->Text() : std::u16string();
  if (t == u"right") return dhaRight;
  if (t == u"center") return dhaCenter;
  if (t == u"inside") return dhaInside;
  if (t == u"outside") return dhaOutside;
  return dhaLeft;
}

TgtDrawingVAlignment VAlign(const TXmlNode* AAlign) {
  const std::u16string t = AAlign ? AAlign->Text() : std::u16string();
  if (t == u"bottom") return dvaBottom;
  if (t == u"center") return dvaCenter;
  if (t == u"inside") return dvaInside;
  if (t == u"outside") return dvaOutside;
  return dvaTop;
}

TgtWrapText WrapTextOf(const TXmlNode* AWrap) {
  const std::u16string t = GetAttribute(AWrap, u"wrapText");
  if (t == u"largest") return wtLargest;
  if (t == u"left") return wtLeft;
  if (t == u"right") return wtRight;
  return wtBothSides;
}

// The greatest number of points a wrap polygon keeps; the text flow uses
// only the drawing's bounding box, so the rest would be memory for nothing.
constexpr size_t kMaxWrapPoints = 4096;

void ReadPolygon(const TXmlNode* APolygon, std::vector<TgtPoint>& APoints) {
  if (!APolygon || APolygon->Name() != u"wp:wrapPolygon") return;
  try {
    const xml::TXmlNodeList& children = APolygon->ChildNodes();
    for (int i = 0; i < children.Count() && APoints.size() < kMaxWrapPoints; ++i) {
      const TXmlNode* p = children.Get(i);
      if (p->NodeType() != xml::ntElement) continue;
      if (p->Name() != u"wp:start" && p->Name() != u"wp:lineTo") continue;
      APoints.emplace_back(EmuAttr(p, u"x"), EmuAttr(p, u"y"));
    }
  } catch (const rtl::Exception&) {
    // The list ends where a point could not be read.
  }
}

std::unique_ptr<TgtGraphicsWrap> ReadWrap(const TXmlNode* AAnchor) {
  std::unique_ptr<TgtGraphicsWrap> wrap;
  // Looked up in this order; a later one found replaces an earlier one.
  if (const TXmlNode* n = FindChild(AAnchor, u"wp:wrapThrough")) {
    auto w = std::make_unique<TgtWrapThrough>();
    ReadPolygon(FindChild(n, u"wp:wrapPolygon"), w->Points);
    w->WrapText = WrapTextOf(n);
    w->DistL = EmuAttr(n, u"distL");
    w->DistR = EmuAttr(n, u"distR");
    wrap = std::move(w);
  }
  if (const TXmlNode* n = FindChild(AAnchor, u"wp:wrapTopAndBottom")) {
    auto w = std::make_unique<TgtWrapTopAndBottom>();
    w->EffectExtentRectangle = TgtDOCXHelperFunctions::GetEffectExtent(FindChild(n, u"wp:effectExtent"));
    w->DistB = EmuAttr(n, u"distB");
    w->DistT = EmuAttr(n, u"distT");
    wrap = std::move(w);
  }
  if (const TXmlNode* n = FindChild(AAnchor, u"wp:wrapSquare")) {
    auto w = std::make_unique<TgtWrapSquare>();
    w->EffectExtentRectangle = TgtDOCXHelperFunctions::GetEffectExtent(FindChild(n, u"wp:effectExtent"));
    w->WrapText = WrapTextOf(n);
    w->DistB = EmuAttr(n, u"distB");
    w->DistL = EmuAttr(n, u"distL");
    w->DistR = EmuAttr(n, u"distR");
    w->DistT = EmuAttr(n, u"distT");
    wrap = std::move(w);
  }
  if (const TXmlNode* n = FindChild(AAnchor, u"wp:wrapTight")) {
    auto w = std::make_unique<TgtWrapTight>();
    ReadPolygon(FindChild(n, u"wp:wrapPolygon"), w->Points);
    w->WrapText = WrapTextOf(n);
    w->DistL = EmuAttr(n, u"distL");
    w->DistR = EmuAttr(n, u"distR");
    wrap = std::move(w);
  }
  if (FindChild(AAnchor, u"wp:wrapNone")) wrap.reset();
  return wrap;
}

// What a floating drawing's anchor says, for pictures and boxes alike.
template <class T>
void ReadAnchor(const TXmlNode* AAnchor, T& ADrawing) {
  try {
    if (const TXmlNode* extent = FindChild(AAnchor, u"wp:extent")) {
      ADrawing.SetWidth(EmuAttr(extent, u"cx"));
      ADrawing.SetHeight(EmuAttr(extent, u"cy"));
    }
  } catch (const rtl::Exception&) {
  }
  const std::u16string behind = GetAttribute(AAnchor, u"behindDoc");
  ADrawing.SetBehindDoc(!behind.empty() && (behind[0] == u't' || behind[0] == u'1'));
  ADrawing.SetDistL(EmuAttr(AAnchor, u"distL"));
  ADrawing.SetDistR(EmuAttr(AAnchor, u"distR"));
  ADrawing.SetDistT(EmuAttr(AAnchor, u"distT"));
  ADrawing.SetDistB(EmuAttr(AAnchor, u"distB"));
  if (AAnchor->HasAttribute(u"relativeHeight"))
    ADrawing.SetZOrder(static_cast<int32_t>(
        std::clamp<int64_t>(EmuValue(GetAttribute(AAnchor, u"relativeHeight")), INT32_MIN, INT32_MAX)));
  ADrawing.SetIsInLine(false);
  ADrawing.SetWrap(ReadWrap(AAnchor));
  try {
    if (const TXmlNode* h = FindChild(AAnchor, u"wp:positionH")) {
      const std::u16string from = GetAttribute(h, u"relativeFrom");
      if (from.size() > 2) {
        switch (from[0]) {
          case u'c': ADrawing.SetHRelativePosition(from[1] == u'h' ? hrpCharacter : hrpColumn); break;
          case u'm': ADrawing.SetHRelativePosition(hrpMargin); break;
          case u'l': ADrawing.SetHRelativePosition(hrpLeftMargin); break;
          case u'r': ADrawing.SetHRelativePosition(hrpRightMargin); break;
          case u'p': ADrawing.SetHRelativePosition(hrpPage); break;
          case u'i': ADrawing.SetHRelativePosition(hrpInsideMargin); break;
          case u'o': ADrawing.SetHRelativePosition(hrpOutsideMargin); break;
          default: break;
        }
      }
      if (const TXmlNode* off = FindChild(h, u"wp:posOffset")) ADrawing.SetPositionX(EmuToPixels(EmuValue(off->Text())));
      const TXmlNode* align = FindChild(h, u"wp:align");
      ADrawing.SetHAlignment(align ? HAlign(align) : dhaNoAlignment);
    }
  } catch (const rtl::Exception&) {
  }
  try {
    if (const TXmlNode* v = FindChild(AAnchor, u"wp:positionV")) {
      const std::u16string from = GetAttribute(v, u"relativeFrom");
      if (from.size() > 3) {
        switch (from[0]) {
          case u'p': ADrawing.SetVRelativePosition(from[2] == u'g' ? vrpPage : vrpParagraph); break;
          case u'b': ADrawing.SetVRelativePosition(vrpBottomMargin); break;
          case u'i': ADrawing.SetVRelativePosition(vrpInsideMargin); break;
          case u'l': ADrawing.SetVRelativePosition(vrpLine); break;
          case u'm': ADrawing.SetVRelativePosition(vrpMargin); break;
          case u'o': ADrawing.SetVRelativePosition(vrpOutsideMargin); break;
          case u't': ADrawing.SetVRelativePosition(vrpTopMargin); break;
          default: break;
        }
      }
      if (const TXmlNode* off = FindChild(v, u"wp:posOffset")) ADrawing.SetPositionY(EmuToPixels(EmuValue(off->Text())));
      const TXmlNode* align = FindChild(v, u"wp:align");
      ADrawing.SetVAlignment(align ? VAlign(align) : dvaNoAlignment);
    }
  } catch (const rtl::Exception&) {
  }
}

template <class T>
void ReadInline(const TXmlNode* AInline, T& ADrawing) {
  ADrawing.SetIsInLine(true);
  ADrawing.SetEffectRectangle(TgtDOCXHelperFunctions::GetEffectExtent(FindChild(AInline, u"wp:effectExtent")));
  try {
    if (const TXmlNode* extent = FindChild(AInline, u"wp:extent")) {
      ADrawing.SetWidth(EmuAttr(extent, u"cx"));
      ADrawing.SetHeight(EmuAttr(extent, u"cy"));
    }
  } catch (const rtl::Exception&) {
  }
}

// A length of a VML style: pt, in, cm, mm, px or a bare number (pixels).
int32_t VmlLength(std::u16string AText) {
  while (!AText.empty() && AText.back() == u' ') AText.pop_back();
  while (!AText.empty() && AText.front() == u' ') AText.erase(AText.begin());
  static const std::pair<std::u16string_view, double> kUnits[] = {
      {u"pt", 96.0 / 72}, {u"in", 96.0}, {u"cm", 96.0 / 2.54}, {u"mm", 96.0 / 25.4}, {u"px", 1.0}};
  double scale = 1.0;
  for (auto [unit, s] : kUnits)
    if (AText.size() > unit.size() && std::u16string_view(AText).substr(AText.size() - unit.size()) == unit) {
      AText.resize(AText.size() - unit.size());
      scale = s;
      break;
    }
  return ClampPixels(DecimalValue(AText) * scale);
}

// Common preset colour names; anything else is black.
TgtRGBColor PresetColor(const std::u16string& AName) {
  static const std::pair<std::u16string_view, TgtRGBColor> kColors[] = {
      {u"black", {0, 0, 0}},       {u"white", {255, 255, 255}}, {u"red", {255, 0, 0}},
      {u"green", {0, 128, 0}},     {u"lime", {0, 255, 0}},      {u"blue", {0, 0, 255}},
      {u"yellow", {255, 255, 0}},  {u"cyan", {0, 255, 255}},    {u"magenta", {255, 0, 255}},
      {u"gray", {128, 128, 128}},  {u"orange", {255, 165, 0}},  {u"darkBlue", {0, 0, 139}},
      {u"darkRed", {139, 0, 0}},   {u"darkGreen", {0, 100, 0}}, {u"ltGray", {211, 211, 211}},
      {u"dkGray", {169, 169, 169}}};
  for (auto [name, color] : kColors)
    if (name == AName) return color;
  return {0, 0, 0};
}

// The colour of an a:solidFill: srgbClr as RRGGBB, prstClr by name.
bool FillColor(const TXmlNode* ASolidFill, TgtRGBColor& AColor) {
  if (!ASolidFill) return false;
  if (const TXmlNode* rgb = FindChild(ASolidFill, u"a:srgbClr")) {
    AColor = TgtDOCXHelperFunctions::ColorFromHex(GetAttribute(rgb, u"val"));
    return true;
  }
  if (const TXmlNode* preset = FindChild(ASolidFill, u"a:prstClr")) {
    AColor = PresetColor(GetAttribute(preset, u"val"));
    return true;
  }
  return false;
}

}  // namespace

int32_t EmuToPixels(int64_t AEmu) { return ClampPixels(static_cast<long double>(AEmu) * 96 / 914400); }

gdi::Rect TgtDOCXHelperFunctions::GetEffectExtent(const TXmlNode* AExtent) {
  if (!AExtent || AExtent->Name() != u"wp:effectExtent") return {0, 0, 0, 0};
  // Pixels, as every other length of a drawing: the distances from text
  // compare the two.
  return {EmuAttr(AExtent, u"l"), EmuAttr(AExtent, u"t"), EmuAttr(AExtent, u"r"), EmuAttr(AExtent, u"b")};
}

std::u16string TgtDOCXHelperFunctions::PictureResource(const std::u16string& ARelId, const Context& AContext) {
  if (ARelId.empty() || !AContext.resources || !AContext.package || !AContext.package->DocLoaded()) return {};
  // The id belongs to the part the drawing lies in.
  const TgtPackagePart& part =
      AContext.part ? AContext.part->PackagePart() : AContext.package->MainDocumentPart()->PackagePart();
  const std::u16string name = AContext.part ? part.URI() + u"," + ARelId : ARelId;
  if (AContext.resources->ContainsResource(name)) return name;
  const TgtPackageRelationShip* rel = part.GetRelationship(ARelId);
  if (!rel || rel->TargetMode == tmExternal) return {};
  auto resource = std::make_unique<TgtImageResource>(name);
  try {
    if (std::unique_ptr<rtl::MemoryStream> data = AContext.package->Package().Extract(rel->TargetURI, false))
      resource->SetResourceStream(std::move(data));
  } catch (const rtl::Exception&) {
    // Damaged, or past the package's budget: the picture draws nothing.
  }
  if (AContext.resources->AddResource(std::move(resource))) return {};
  return name;
}

std::unique_ptr<TgtWordImage> TgtDOCXHelperFunctions::GetImageRun(const TXmlNode* ADrawing, const Context& AContext) {
  if (!ADrawing || ADrawing->Name() != u"w:drawing") return nullptr;
  auto image = std::make_unique<TgtWordImage>(AContext.resources);
  if (const TXmlNode* anchor = FindChild(ADrawing, u"wp:anchor")) {
    ReadAnchor(anchor, *image);
  } else if (const TXmlNode* inl = FindChild(ADrawing, u"wp:inline")) {
    ReadInline(inl, *image);
  }
  try {
    const TXmlNode* fill = FirstBelow(ADrawing, u"pic:blipFill");
    const TXmlNode* blip = fill ? FirstBelow(fill, u"a:blip") : nullptr;
    if (blip) {
      std::u16string id = GetAttribute(blip, u"r:embed");
      if (id.empty()) id = GetAttribute(blip, u"r:link");
      const std::u16string name = PictureResource(id, AContext);
      if (!name.empty()) image->SetResourceName(name);
    }
  } catch (const rtl::Exception&) {
  }
  return image;
}

namespace {

bool IsVmlShape(const TXmlNode* AShape) {
  return AShape && (AShape->Name() == u"v:shape" || AShape->Name() == u"v:rect" || AShape->Name() == u"v:roundrect");
}

// Size and place from a VML shape's style ("style", else "w:style"): an
// absolutely placed shape floats at its margins from the column and
// paragraph, without wrap; any other stands on the line.
template <class T>
void ReadVmlStyle(const TXmlNode* AShape, T& ADrawing) {
  std::u16string style = GetAttribute(AShape, u"style");
  if (style.empty()) style = GetAttribute(AShape, u"w:style");
  bool absolute = false;
  size_t start = 0;
  while (start <= style.size()) {
    size_t end = style.find(u';', start);
    if (end == std::u16string::npos) end = style.size();
    const std::u16string piece = style.substr(start, end - start);
    const size_t colon = piece.find(u':');
    if (colon != std::u16string::npos) {
      std::u16string key = piece.substr(0, colon), value = piece.substr(colon + 1);
      while (!key.empty() && key.front() == u' ') key.erase(key.begin());
      while (!value.empty() && value.front() == u' ') value.erase(value.begin());
      try {
        if (key == u"width") ADrawing.SetWidth(std::max(0, VmlLength(value)));
        else if (key == u"height") ADrawing.SetHeight(std::max(0, VmlLength(value)));
        else if (key == u"margin-left") ADrawing.SetPositionX(VmlLength(value));
        else if (key == u"margin-top") ADrawing.SetPositionY(VmlLength(value));
        else if (key == u"position") absolute = value == u"absolute";
      } catch (const rtl::Exception&) {
        // A value that cannot be read is left out, not the paragraph.
      }
    }
    start = end + 1;
  }
  const int32_t w = ADrawing.Width(), h = ADrawing.Height();
  ADrawing.SetIsInLine(!absolute);
  if (absolute) {
    ADrawing.SetHRelativePosition(hrpColumn);
    ADrawing.SetVRelativePosition(vrpParagraph);
    ADrawing.SetHAlignment(dhaNoAlignment);
    ADrawing.SetVAlignment(dvaNoAlignment);
  }
  ADrawing.SetWidth(w);
  ADrawing.SetHeight(h);
}

}  // namespace

std::unique_ptr<TgtWordImage> TgtDOCXHelperFunctions::GetImageRunFromShapeVML(const TXmlNode* AShape,
                                                                              const Context& AContext) {
  if (!IsVmlShape(AShape)) return nullptr;
  const TXmlNode* data = FindChild(AShape, u"v:imagedata");
  if (!data) return nullptr;
  auto image = std::make_unique<TgtWordImage>(AContext.resources);
  ReadVmlStyle(AShape, *image);
  const std::u16string name = PictureResource(GetAttribute(data, u"r:id"), AContext);
  if (!name.empty()) image->SetResourceName(name);
  return image;
}

std::unique_ptr<TgtTextBox> TgtDOCXHelperFunctions::GetTextBoxFromShapeVML(const TXmlNode* AShape,
                                                                          const Context& AContext) {
  if (!IsVmlShape(AShape)) return nullptr;
  const TXmlNode* textbox = FindChild(AShape, u"v:textbox");
  const TXmlNode* content = textbox ? FindChild(textbox, u"w:txbxContent") : nullptr;
  if (!content) return nullptr;
  auto box = std::make_unique<TgtTextBox>();
  ReadVmlStyle(AShape, *box);
  auto body = std::make_unique<TgtBodyProperties>();
  // VML's default insets: 0.1 inch left and right, 0.05 inch top and bottom.
  body->LeftInset = body->RightInset = 10;
  body->TopInset = body->BottomInset = 5;
  const std::u16string inset = GetAttribute(textbox, u"inset");
  if (!inset.empty()) {
    int32_t* sides[4] = {&body->LeftInset, &body->TopInset, &body->RightInset, &body->BottomInset};
    size_t start = 0;
    for (int k = 0; k < 4 && start <= inset.size(); ++k) {
      size_t end = inset.find(u',', start);
      if (end == std::u16string::npos) end = inset.size();
      const std::u16string value = inset.substr(start, end - start);
      try {
        if (!value.empty()) *sides[k] = std::max(0, VmlLength(value));
      } catch (const rtl::Exception&) {
      }
      start = end + 1;
    }
  }
  if (GetAttribute(textbox, u"style").find(u"mso-fit-shape-to-text:t") != std::u16string::npos)
    body->AutoFit = afShapeAutoFit;
  box->SetBodyProperties(std::move(body));
  const xml::TXmlNodeList& children = content->ChildNodes();
  for (int i = 0; i < children.Count(); ++i)
    if (std::unique_ptr<TgtDocItem> item = Map(children.Get(i), AContext)) box->Add(std::move(item));
  return box;
}

std::unique_ptr<TgtTextBox> TgtDOCXHelperFunctions::GetTextBox(const TXmlNode* ADrawing, const Context& AContext) {
  if (!ADrawing || ADrawing->Name() != u"w:drawing") return nullptr;
  auto box = std::make_unique<TgtTextBox>();
  if (const TXmlNode* anchor = FindChild(ADrawing, u"wp:anchor")) {
    ReadAnchor(anchor, *box);
  } else if (const TXmlNode* inl = FindChild(ADrawing, u"wp:inline")) {
    ReadInline(inl, *box);
  }
  if (const TXmlNode* spPr = FirstBelow(ADrawing, u"wps:spPr")) {
    auto shape = std::make_unique<TgtShapeProperties>();
    if (const TXmlNode* xfrm = FindChild(spPr, u"a:xfrm")) {
      const TXmlNode* off = FindChild(xfrm, u"a:off");
      shape->OffsetX = EmuAttr(off, u"x");
      shape->OffsetY = EmuAttr(off, u"y");
      const TXmlNode* ext = FindChild(xfrm, u"a:ext");
      shape->ExtentX = EmuAttr(ext, u"cx");
      shape->ExtentY = EmuAttr(ext, u"cy");
    }
    FillColor(FindChild(spPr, u"a:solidFill"), shape->SolidFill);
    if (const TXmlNode* ln = FindChild(spPr, u"a:ln")) {
      auto line = std::make_unique<TgtLineProperties>();
      line->Width = EmuAttr(ln, u"w");
      // An outline without a fill of its own is not drawn.
      if (!FillColor(FindChild(ln, u"a:solidFill"), line->SolidFill) || FindChild(ln, u"a:noFill")) line->Width = 0;
      else line->Width = std::max(1, line->Width);
      shape->SetLineProperties(std::move(line));
    }
    box->SetShapeProperties(std::move(shape));
  }
  if (const TXmlNode* bodyPr = FirstBelow(ADrawing, u"wps:bodyPr")) {
    auto body = std::make_unique<TgtBodyProperties>();
    // Word's defaults: 0.1 inch left and right, 0.05 inch top and bottom.
    body->LeftInset = bodyPr->HasAttribute(u"lIns") ? EmuAttr(bodyPr, u"lIns") : 10;
    body->TopInset = bodyPr->HasAttribute(u"tIns") ? EmuAttr(bodyPr, u"tIns") : 5;
    body->RightInset = bodyPr->HasAttribute(u"rIns") ? EmuAttr(bodyPr, u"rIns") : 10;
    body->BottomInset = bodyPr->HasAttribute(u"bIns") ? EmuAttr(bodyPr, u"bIns") : 5;
    if (FindChild(bodyPr, u"a:noAutofit")) body->AutoFit = afNoAutoFit;
    if (FindChild(bodyPr, u"a:normAutofit")) body->AutoFit = afNormalAutoFit;
    if (FindChild(bodyPr, u"a:spAutoFit")) body->AutoFit = afShapeAutoFit;
    box->SetBodyProperties(std::move(body));
  }
  if (const TXmlNode* txbx = FirstBelow(ADrawing, u"wps:txbx")) {
    if (const TXmlNode* content = FindChild(txbx, u"w:txbxContent")) {
      const xml::TXmlNodeList& children = content->ChildNodes();
      for (int i = 0; i < children.Count(); ++i)
        if (std::unique_ptr<TgtDocItem> item = Map(children.Get(i), AContext)) box->Add(std::move(item));
    }
  }
  return box;
}

std::unique_ptr<TgtDocItem> TgtDOCXHelperFunctions::MapDrawing(const TXmlNode* AElement, const Context& AContext) {
  if (!AElement) return nullptr;
  if (AElement->Name() == u"w:drawing") {
    // Neither inline nor anchored: nothing to place (alternate content
    // then falls back).
    if (!FindChild(AElement, u"wp:inline") && !FindChild(AElement, u"wp:anchor")) return nullptr;
    if (FirstBelow(AElement, u"wps:txbx")) return GetTextBox(AElement, AContext);
    return GetImageRun(AElement, AContext);
  }
  if (AElement->Name() == u"w:pict" || AElement->Name() == u"w:object") {
    // The picture or text box of the first shape that has one.
    const xml::TXmlNodeList& children = AElement->ChildNodes();
    for (int i = 0; i < children.Count(); ++i) {
      const TXmlNode* shape = children.Get(i);
      if (!IsVmlShape(shape)) continue;
      if (auto image = GetImageRunFromShapeVML(shape, AContext)) return image;
      if (auto box = GetTextBoxFromShapeVML(shape, AContext)) return box;
    }
  }
  return nullptr;
}

const TXmlNode* TgtDOCXHelperFunctions::RunDrawing(const TXmlNode* ARun) {
  if (const TXmlNode* drawing = FindChild(ARun, u"w:drawing")) return drawing;
  // Word writes text boxes and shapes as a DrawingML choice with a VML
  // fallback: the first choice holding a drawing, else the fallback.
  if (const TXmlNode* alt = FindChild(ARun, u"mc:AlternateContent")) {
    for (const TXmlNode* choice : GetElements(alt, u"mc:Choice"))
      if (const TXmlNode* drawing = FindChild(choice, u"w:drawing"))
        if (FindChild(drawing, u"wp:inline") || FindChild(drawing, u"wp:anchor")) return drawing;
    if (const TXmlNode* fallback = FindChild(alt, u"mc:Fallback")) {
      if (const TXmlNode* pict = FindChild(fallback, u"w:pict")) return pict;
      if (const TXmlNode* drawing = FindChild(fallback, u"w:drawing")) return drawing;
    }
  }
  if (const TXmlNode* pict = FindChild(ARun, u"w:pict")) return pict;
  return FindChild(ARun, u"w:object");
}

}  // namespace readers
