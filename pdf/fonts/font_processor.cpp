#include "pdf/fonts/font_processor.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_OUTLINE_H
#include FT_TYPE1_TABLES_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <filesystem>

#include "platform/gdi/font_mapper.h"
#include "platform/gdi/gdi.h"

namespace pdf {

namespace {

// Halves to even.
double Round(double v) { return std::nearbyint(v); }

// The outline of the glyph being decomposed, per thread.
thread_local std::vector<double> tPoints;

void Add(std::initializer_list<double> values) { tPoints.insert(tPoints.end(), values); }

int MoveTo(const FT_Vector* to, void*) {
  Add({kOutlineMove, to->x / 64.0, -to->y / 64.0});
  return 0;
}
int LineTo(const FT_Vector* to, void*) {
  Add({kOutlineLine, to->x / 64.0, -to->y / 64.0});
  return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void*) {
  Add({kOutlineConic, c->x / 64.0, -c->y / 64.0, to->x / 64.0, -to->y / 64.0});
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void*) {
  Add({kOutlineCubic, c1->x / 64.0, -c1->y / 64.0, c2->x / 64.0, -c2->y / 64.0, to->x / 64.0, -to->y / 64.0});
  return 0;
}

// The x coordinates of a point list, command by command.
template <typename F>
void ForEachX(std::vector<double>& points, F f) {
  for (size_t i = 0; i < points.size();) {
    const int pairs = static_cast<int>(points[i]) == kOutlineConic ? 2 : static_cast<int>(points[i]) == kOutlineCubic ? 3 : 1;
    for (int p = 0; p < pairs; ++p) f(points[i + 1 + 2 * p]);
    i += 1 + 2 * static_cast<size_t>(pairs);
  }
}

}  // namespace

// The face identifier handed to the cache: a file by name, or bytes.
struct TgtFontProcessor::Cache {
  struct Item {
    std::string fileName;
    const std::string* bytes = nullptr;
    int32_t faceIndex = 0;
  };

  FT_Library library = nullptr;
  FTC_Manager manager = nullptr;
  Item item;

  static FT_Error Requester(FTC_FaceID id, FT_Library lib, FT_Pointer, FT_Face* face) {
    const Item* it = static_cast<const Item*>(id);
    if (!it->fileName.empty()) return FT_New_Face(lib, it->fileName.c_str(), it->faceIndex, face);
    if (!it->bytes) return FT_Err_Cannot_Open_Resource;  // no program: the creation failed
    return FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(it->bytes->data()),
                              static_cast<FT_Long>(it->bytes->size()), it->faceIndex, face);
  }

  ~Cache() {
    if (manager) FTC_Manager_Done(manager);
    if (library) FT_Done_FreeType(library);
  }
};

// The face at the processor's size for one operation.
struct TgtFontProcessor::ActiveFace {
  FT_Face face = nullptr;
  FT_Error error = 0;
};

TgtFontProcessor::TgtFontProcessor(const std::string& FileName, int32_t Size, int32_t HorzRes, int32_t VertRes,
                                   int32_t& Error)
    : FFontFileName(FileName), FHorzRes(HorzRes), FVertRes(VertRes) {
  Init(Size, Error);
  if (Error) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) {
    Error = kFPFaceNotOpened;
    return;
  }
  cache_->item.fileName = FileName;
  Error = OpenAndMeasure();
}

TgtFontProcessor::TgtFontProcessor(rtl::Stream& Stream, int32_t Size, int32_t HorzRes, int32_t VertRes,
                                   int32_t& Error, int32_t FaceIndex)
    : FFaceIndex(FaceIndex), FHorzRes(HorzRes), FVertRes(VertRes) {
  Init(Size, Error);
  if (Error) return;
  Stream.SetPosition(0);
  FFontStreamArray = Stream.ReadAll();
  cache_->item.bytes = &FFontStreamArray;
  cache_->item.faceIndex = FaceIndex;
  Error = OpenFace(false);
}

TgtFontProcessor::TgtFontProcessor(const graphics::Font& VclFont, int32_t& Error) {
  Init(VclFont.Size(), Error);
  if (Error) return;
  const gdi::LogFont lf = gdi::LogFontFromFont(VclFont);
  gdi::HDC dc = gdi::GetDC();
  gdi::HFONT font = gdi::CreateFontIndirect(lf);
  gdi::HFONT old = gdi::SelectObject(dc, font);
  bool collection = true;
  uint32_t size = gdi::GetFontData(dc, gdi::FontTableTag("ttcf"), 0, nullptr, 0);
  if (size == gdi::GDI_ERROR) {
    collection = false;
    size = gdi::GetFontData(dc, 0, 0, nullptr, 0);
  }
  if (size != gdi::GDI_ERROR && size > 0) {
    FFontStreamArray.resize(size);
    if (gdi::GetFontData(dc, collection ? gdi::FontTableTag("ttcf") : 0, 0, FFontStreamArray.data(), size) != size)
      FFontStreamArray.clear();
  }
  gdi::SelectObject(dc, old);
  gdi::DeleteObject(font);
  gdi::ReleaseDC(dc);
  if (FFontStreamArray.empty()) {
    Error = kFPNoFontData;
    return;
  }
  // The member of a collection that the mapper resolved the font to.
  if (collection) {
    try {
      FFaceIndex = gdi::FontMapper::Instance().Resolve(lf).index;
    } catch (const std::exception&) {
      FFaceIndex = 0;
    }
  }
  cache_->item.bytes = &FFontStreamArray;
  cache_->item.faceIndex = FFaceIndex;
  Error = OpenAndMeasure();
}

TgtFontProcessor::~TgtFontProcessor() = default;

void TgtFontProcessor::Init(int32_t Size, int32_t& Error) {
  FFontSize = std::abs(Size);
  cache_ = std::make_unique<Cache>();
  if (FT_Init_FreeType(&cache_->library) != 0) {
    cache_->library = nullptr;
    Error = kFPInitFailed;
    return;
  }
  if (FTC_Manager_New(cache_->library, 0, 0, 0, &Cache::Requester, nullptr, &cache_->manager) != 0) {
    cache_->manager = nullptr;
    Error = kFPInitFailed;
    return;
  }
  Error = kFPOk;
}

int32_t TgtFontProcessor::OpenAndMeasure() { return OpenFace(true); }

int32_t TgtFontProcessor::OpenFace(bool measure) {
  FT_Face face = nullptr;
  // The face count first: a member beyond it cannot be opened.
  const int32_t member = cache_->item.faceIndex;
  cache_->item.faceIndex = 0;
  FT_Error err = FTC_Manager_LookupFace(cache_->manager, &cache_->item, &face);
  if (err == FT_Err_Cannot_Open_Resource) return kFPFaceNotOpened;
  if (err) return err;
  if (member >= face->num_faces) return kFPFaceNotOpened;
  if (member != 0) {
    FTC_Manager_RemoveFaceID(cache_->manager, &cache_->item);
    cache_->item.faceIndex = member;
    err = FTC_Manager_LookupFace(cache_->manager, &cache_->item, &face);
    if (err) return err;
  }
  if (!measure) return kFPOk;
  ActiveFace active;
  active.face = face;
  ComputeMetrics(active);
  return kFPOk;
}

void TgtFontProcessor::ComputeMetrics(ActiveFace& active) {
  FT_Face face = active.face;
  const char* ps = FT_Get_Postscript_Name(face);
  FpsName = ps ? ps : "";
  FstyleName = face->style_name ? face->style_name : "";
  FFamilyName = face->family_name ? face->family_name : "";
  FFaceCount = static_cast<int32_t>(face->num_faces);
  const bool scalable = FT_IS_SCALABLE(face) && face->units_per_EM > 0;
  double scale = 1;
  if (scalable) {
    FunitsPerEm = face->units_per_EM / 1000.0;
    scale = FunitsPerEm;
    FAscent = Round(face->ascender / scale);
    FDescent = Round(face->descender / scale);
    FLeading = face->height;
    FMaxWidth = static_cast<int32_t>(Round(face->max_advance_width / scale));
    FunderscorePosition = face->underline_position / 64.0;
    FunderscoreSize = face->underline_thickness / 64.0;
    FBBox = {Round(face->bbox.xMin / scale), Round(face->bbox.yMin / scale), Round(face->bbox.xMax / scale),
             Round(face->bbox.yMax / scale)};
  }
  if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  FEncodingType = face->charmap ? face->charmap->encoding : 0;
  FGlyphCount = static_cast<int32_t>(face->num_glyphs);

  // Cap height and stem from "H" and "1" at the font size, without kerning.
  const bool kerning = FUseKerning;
  FUseKerning = false;
  bool reverse, evenOdd;
  double ay, ax;
  std::vector<double> points;
  FCapHeight = DecomposeOutlineGlyph(72, FFontSize, reverse, evenOdd, ay, ax, points) == kFPOk
                   ? FCBox[3] - FCBox[1]
                   : 0;
  if (scalable) {
    FStemV = DecomposeOutlineGlyph(49, FFontSize, reverse, evenOdd, ay, ax, points) == kFPOk
                 ? Round(FCBox[2] / scale - FCBox[0] / scale)
                 : Round(face->bbox.xMax * 0.15 / scale);
  }
  FUseKerning = kerning;
  ResetKerning();

  // The PostScript italic angle in degrees, from the Type 1 font info or
  // the TrueType 'post' table.
  PS_FontInfoRec info;
  if (FT_Get_PS_Font_Info(face, &info) == 0) {
    FItalicAngle = static_cast<int32_t>(info.italic_angle);
  } else if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
    FItalicAngle = static_cast<int32_t>(Round(post->italicAngle / 65536.0));
  }
  FFlag = 2 | 32;  // Serif, Nonsymbolic
  if (FT_IS_FIXED_WIDTH(face)) FFlag |= 1;
  if (FItalicAngle != 0) FFlag |= 64;
  PS_PrivateRec priv;
  if (FT_Get_PS_Font_Private(face, &priv) == 0 && priv.force_bold) FFlag |= 1 << 18;

  FFirstCharCode = 32;
  FLastCharCode = 255;
  FGlyphWidths.assign(256, 0);
  if (!scalable) return;
  for (uint32_t code = 32; code <= 255; ++code) {
    const uint32_t gi = GlyphIndexOf(active, code, false);
    if (gi && FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE) == 0)
      FGlyphWidths[code] = Round(face->glyph->advance.x / scale);
  }
}

uint32_t TgtFontProcessor::GlyphIndexOf(ActiveFace& active, uint32_t code, bool forDecompose) {
  FT_Face face = active.face;
  if (face->num_charmaps == 0) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (forDecompose && FEncodingType != 0 && map->encoding != FEncodingType && i != face->num_charmaps - 1)
      continue;
    if (face->charmap != map) FT_Set_Charmap(face, map);
    if (const FT_UInt gi = FT_Get_Char_Index(face, code)) return gi;
  }
  return 0;
}

int32_t TgtFontProcessor::Decompose(ActiveFace& active, uint32_t glyphIndex, bool& ReverseFill, bool& EvenOddFill,
                                    double& AdvanceY, double& AdvanceX, std::vector<double>& Points) {
  FT_Face face = active.face;
  if (FUseKerning && FPreviousGlyphIndex) {
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(face, FPreviousGlyphIndex, glyphIndex, FT_KERNING_DEFAULT, &k) == 0)
      FKerningValue += k.x / 64.0;
  }
  FPreviousGlyphIndex = glyphIndex;
  // Unhinted, like every other measure of the program. The slot's outline
  // is read in place rather than copied out as a glyph object.
  if (FT_Error err = FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING)) return err;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return kFPNotOutline;
  FT_Outline& outline = slot->outline;
  FT_BBox box;  // the control box in whole pixels
  FT_Outline_Get_CBox(&outline, &box);
  auto floorPx = [](FT_Pos v) { return static_cast<int32_t>((v & -64) >> 6); };
  auto ceilPx = [](FT_Pos v) { return static_cast<int32_t>(((v + 63) & -64) >> 6); };
  FCBox = {floorPx(box.xMin), floorPx(box.yMin), ceilPx(box.xMax), ceilPx(box.yMax)};
  static const FT_Outline_Funcs funcs = {&MoveTo, &LineTo, &ConicTo, &CubicTo, 0, 0};
  tPoints.clear();
  const FT_Error err = FT_Outline_Decompose(&outline, &funcs, nullptr);
  EvenOddFill = (outline.flags & FT_OUTLINE_EVEN_ODD_FILL) != 0;
  ReverseFill = (outline.flags & FT_OUTLINE_REVERSE_FILL) != 0;
  AdvanceX = slot->advance.x / 64.0;
  AdvanceY = slot->advance.y / 64.0;
  if (err) {
    tPoints.clear();
    return err;
  }
  Points.swap(tPoints);  // the scratch list keeps the caller's old storage
  if (FKerningValue != 0) ForEachX(Points, [&](double& x) { x += FKerningValue; });
  return kFPOk;
}

int32_t TgtFontProcessor::DecomposeOne(char16_t ch, std::string_view name, int Kind, int32_t Size, bool& ReverseFill,
                                       bool& EvenOddFill, double& AdvanceY, double& AdvanceX,
                                       std::vector<double>& Points) {
  Points.clear();
  AdvanceX = AdvanceY = 0;
  ReverseFill = EvenOddFill = false;
  if (!cache_ || !cache_->manager) return kFPInitFailed;
  FFontSize = std::abs(Size);
  FTC_ScalerRec scaler{};
  scaler.face_id = &cache_->item;
  scaler.width = scaler.height = static_cast<FT_UInt>(FFontSize) * 64;
  scaler.pixel = 0;
  scaler.x_res = scaler.y_res = 72;
  FT_Size size = nullptr;
  if (FT_Error err = FTC_Manager_LookupSize(cache_->manager, &scaler, &size)) return err;
  ActiveFace active;
  active.face = size->face;
  uint32_t gi = 0;
  if (Kind == 0) gi = GlyphIndexOf(active, ch, true);
  if (Kind == 1) gi = ch;
  if (Kind == 2) {
    std::string n(name);
    gi = FT_HAS_GLYPH_NAMES(active.face) ? FT_Get_Name_Index(active.face, n.c_str()) : 0;
  }
  if (Kind != 1 && gi == 0) return kFPNoGlyph;
  return Decompose(active, gi, ReverseFill, EvenOddFill, AdvanceY, AdvanceX, Points);
}

int32_t TgtFontProcessor::DecomposeOutlineGlyph(uint32_t Code, int32_t Size, bool& ReverseFill, bool& EvenOddFill,
                                                double& AdvanceY, double& AdvanceX, std::vector<double>& Points) {
  return DecomposeOne(static_cast<char16_t>(Code), {}, 0, Size, ReverseFill, EvenOddFill, AdvanceY, AdvanceX, Points);
}

int32_t TgtFontProcessor::DecomposeOutlineGlyphIndex(uint32_t GlyphIndex, int32_t Size, bool& ReverseFill,
                                                     bool& EvenOddFill, double& AdvanceY, double& AdvanceX,
                                                     std::vector<double>& Points) {
  return DecomposeOne(static_cast<char16_t>(GlyphIndex), {}, 1, Size, ReverseFill, EvenOddFill, AdvanceY, AdvanceX,
                      Points);
}

int32_t TgtFontProcessor::DecomposeOutlineGlyphName(std::string_view GlyphName, int32_t Size, bool& ReverseFill,
                                                    bool& EvenOddFill, double& AdvanceY, double& AdvanceX,
                                                    std::vector<double>& Points) {
  return DecomposeOne(0, GlyphName, 2, Size, ReverseFill, EvenOddFill, AdvanceY, AdvanceX, Points);
}

int32_t TgtFontProcessor::DecomposeOutlineGlyph(std::u16string_view Text, int32_t Size, int Kind,
                                                const TgtGlyphDrawCallback& DrawCallback, void* Device,
                                                bool UseKerning, double& Y, double& PenX) {
  if (Text.empty()) return kFPNoGlyph;
  FUseKerning = UseKerning;
  std::string name;
  if (Kind == 2)
    for (char16_t c : Text) name += static_cast<char>(c);
  bool reverse, evenOdd;
  double ay, ax;
  std::vector<double> points;
  const int32_t err = DecomposeOne(Text[0], name, Kind, Size, reverse, evenOdd, ay, ax, points);
  if (err) return err;
  for (size_t i = 0; i < points.size();) {
    const int pairs = static_cast<int>(points[i]) == kOutlineConic ? 2 : static_cast<int>(points[i]) == kOutlineCubic ? 3 : 1;
    for (int p = 0; p < pairs; ++p) {
      points[i + 1 + 2 * p] += PenX;
      points[i + 2 + 2 * p] += Y;
    }
    i += 1 + 2 * static_cast<size_t>(pairs);
  }
  if (DrawCallback) DrawCallback(Device, points, evenOdd, reverse, ay, ax);
  PenX += ax;
  FNextXPos = PenX;
  return kFPOk;
}

int32_t TgtFontProcessor::DecomposeOutlineText(std::u16string_view Text, int32_t Size, int Kind,
                                               const TgtGlyphDrawCallback& DrawCallback, void* Device,
                                               bool UseKerning, double& Y, double& PenX) {
  ResetKerning();  // a new text
  if (Kind == 2) return DecomposeOutlineGlyph(Text, Size, Kind, DrawCallback, Device, UseKerning, Y, PenX);
  for (size_t i = 0; i < Text.size(); ++i)
    if (int32_t err = DecomposeOutlineGlyph(Text.substr(i, 1), Size, Kind, DrawCallback, Device, UseKerning, Y, PenX))
      return err;
  return kFPOk;
}

int32_t TgtFontProcessor::GetTextWidth(std::u16string_view WideText) {
  if (WideText.empty() || !cache_ || !cache_->manager) return 0;
  FTC_ScalerRec scaler{};
  scaler.face_id = &cache_->item;
  scaler.width = scaler.height = static_cast<FT_UInt>(FFontSize) * 64;
  scaler.x_res = scaler.y_res = 72;
  FT_Size size = nullptr;
  if (FTC_Manager_LookupSize(cache_->manager, &scaler, &size)) return 0;
  ActiveFace active;
  active.face = size->face;
  int32_t total = 0;
  for (char16_t ch : WideText) {
    const uint32_t gi = GlyphIndexOf(active, ch, false);
    if (gi && FT_Load_Glyph(active.face, gi, FT_LOAD_NO_HINTING) == 0)
      total += static_cast<int32_t>(Round(active.face->glyph->advance.x / 64.0));
  }
  return total;
}

int32_t TgtFontProcessor::GetTextHeight(std::u16string_view Text) {
  if (Text.empty() || !cache_ || !cache_->manager) return 0;
  FTC_ScalerRec scaler{};
  scaler.face_id = &cache_->item;
  scaler.width = scaler.height = static_cast<FT_UInt>(FFontSize) * 64;
  scaler.x_res = scaler.y_res = 72;
  FT_Size size = nullptr;
  if (FTC_Manager_LookupSize(cache_->manager, &scaler, &size)) return 0;
  ActiveFace active;
  active.face = size->face;
  const uint32_t gi = GlyphIndexOf(active, Text[0], false);
  if (!gi || FT_Load_Glyph(active.face, gi, FT_LOAD_NO_HINTING) != 0) return 0;
  return static_cast<int32_t>(Round(active.face->glyph->metrics.vertAdvance / 64.0));
}

rtl::MemoryStream* TgtFontProcessor::FontStream() {
  if (!FFontStream) {
    FFontStream = std::make_unique<rtl::MemoryStream>();
    if (!FFontStreamArray.empty()) {
      FFontStream->WriteBytes(FFontStreamArray);
    } else if (!FFontFileName.empty()) {
      try {
        FFontStream->LoadFromFile(FFontFileName);
        FFontStream->Seek(0, rtl::SeekOrigin::End);
      } catch (const std::exception&) {
        FFontStream->Clear();
      }
    }
  }
  return FFontStream.get();
}

}  // namespace pdf
