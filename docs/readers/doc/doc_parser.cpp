#include "docs/readers/doc/doc_parser.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "docs/framework/utils.h"
#include "docs/framework/word_sections.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tags.h"
#include "docs/readers/docx/docx_document.h"
#include "docs/readers/word_helper_functions.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"

namespace readers {

using namespace framework;

namespace {

constexpr uint32_t kPage = 512;

std::u16string Decimal(int64_t AValue) { return rtl::IntToStr(AValue); }

// Code page 1252 for every byte, built once.
const std::u16string& Cp1252() {
  static const std::u16string table = [] {
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    std::u16string t = rtl::MultiByteToWide(1252, bytes);
    t.resize(256, u'\uFFFD');
    return t;
  }();
  return table;
}

std::u16string Bytes1252(std::string_view ABytes) {
  std::u16string out;
  for (char c : ABytes)
    if (c != 0) out.push_back(Cp1252()[static_cast<uint8_t>(c)]);
  return out;
}

void IncludeRun(TgtRunProperties& AProps, unsigned AMember) {
  TgtExplicitlySetValues flags = AProps.ExplicitlySetVal();
  flags.Include(AMember);
  AProps.SetExplicitlySetVal(flags);
}

void IncludePara(TgtParagraphProperties& AProps, unsigned AMember) {
  TgtExplicitlySetParaProperties flags = AProps.ExplicitlySetParaProperties();
  flags.Include(AMember);
  AProps.SetExplicitlySetParaProperties(flags);
}

// A toggle's value: 0 off, 1 on, 0x80 as the style has it, 0x81 the
// opposite; nullopt leaves the style's value in place.
std::optional<bool> Toggle(uint8_t AOperand, bool AStyleValue) {
  switch (AOperand) {
    case 0: return false;
    case 1: return true;
    case 0x80: return std::nullopt;
    case 0x81: return !AStyleValue;
    default: return std::nullopt;
  }
}

}  // namespace

// --- package ------------------------------------------------------------------------------

TgtDOCPackage::TgtDOCPackage(rtl::Stream& AStream, const std::u16string&) {
  TgtBinaryReader file(AStream);
  if (file.Length() == 0) throw EDOCError("Not a Word document: the file is empty");
  FOLESSRoot = std::make_unique<TgtOLESSRoot>();
  FOLESSRoot->CreateDocumentpart(file);
  if (FOLESSRoot->HasStream(u"EncryptedPackage")) throw ExEncryptedDocument();
  if (!FOLESSRoot->HasStream(u"WordDocument"))
    throw EDOCError("Not a Word document: the file holds no WordDocument stream");
  FWordDocumentStream = std::make_shared<const std::string>(FOLESSRoot->ReadStream(u"WordDocument"));
  TgtBinaryReader word(FWordDocumentStream);
  FFIBBase = std::make_unique<TgtFIBBase>(word);
  const std::u16string_view table = FFIBBase->FWhichTableStream() ? u"1Table" : u"0Table";
  if (!FOLESSRoot->HasStream(table))
    throw EDOCDamaged("the file holds no " + std::string(table.begin(), table.end()) + " stream");
  FTableStream = std::make_shared<const std::string>(FOLESSRoot->ReadStream(table));
  FDataStream = std::make_shared<const std::string>(FOLESSRoot->ReadStream(u"Data"));
  // The property sets are optional: a damaged one is left out.
  auto optional = [&](std::u16string_view AName) {
    try {
      return std::make_shared<const std::string>(FOLESSRoot->ReadStream(AName));
    } catch (const EDOCError&) {
      return std::make_shared<const std::string>();
    }
  };
  FSummaryInformationStream = optional(u"\x05SummaryInformation");
  FDocumentSummaryInformationStream = optional(u"\x05" u"DocumentSummaryInformation");
  FFunctions = std::make_unique<TgtDOCHelperFunctions>(*this);
}

TgtDOCPackage::~TgtDOCPackage() = default;

// --- helper functions ---------------------------------------------------------------------

TgtDOCHelperFunctions::TgtDOCHelperFunctions(TgtDOCPackage& APackage) : FPackage(APackage) {}

void TgtDOCHelperFunctions::ReadFontTable() {
  FFontTableRead = true;
  const TgtFIBBase& fib = FPackage.FIBBase();
  TgtBinaryReader R(FPackage.TableStream());
  if (fib.LcbSttbfFfn() < 4 || !R.Holds(fib.FcSttbfFfn(), fib.LcbSttbfFfn())) return;
  const uint64_t end = uint64_t{fib.FcSttbfFfn()} + fib.LcbSttbfFfn();
  try {
    R.Seek(TgtSeekOrigin::soBegin, fib.FcSttbfFfn());
    const uint16_t count = R.ReadU16();
    R.ReadU16();  // no extra data per entry
    for (uint32_t i = 0; i < count && R.Offset() < end; ++i) {
      // Each entry: its length less one, then the font record.
      const uint64_t start = R.Offset();
      const uint64_t next = start + 1 + R.ReadU8();
      if (next > end) break;
      std::u16string name, alternate;
      if (next >= start + 40) {
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(start + 4));
        const uint8_t altIndex = R.ReadU8();
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(start + 40));
        std::u16string all;
        while (R.Offset() + 2 <= next) all.push_back(static_cast<char16_t>(R.ReadU16()));
        const size_t zero = all.find(u'\0');
        name = all.substr(0, zero);
        if (altIndex != 0 && altIndex < all.size()) {
          alternate = all.substr(altIndex);
          alternate = alternate.substr(0, alternate.find(u'\0'));
        }
      }
      // An entry with an alternate name is listed under it.
      FFontTable.push_back(!alternate.empty() && !name.empty() ? alternate : name);
      R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(next));
    }
  } catch (const EDOCError&) {
    // The fonts read so far.
  }
}

std::u16string TgtDOCHelperFunctions::GetFontName(int64_t AIndex) {
  if (!FFontTableRead) ReadFontTable();
  if (AIndex < 0 || AIndex >= static_cast<int64_t>(FFontTable.size()) || FFontTable[AIndex].empty())
    return FDefaultFontName;
  return FFontTable[AIndex];
}

TgtPRLList TgtDOCHelperFunctions::GetPRLs(TgtBinaryReader& R, uint64_t ALength) {
  TgtPRLList list;
  uint64_t count = 0;
  while (count + 2 <= ALength) {
    TgtPRL prl;
    prl.Code = R.ReadU16();
    uint64_t head = 2;
    prl.Ispmd = prl.Code & 0x1FF;
    prl.Fspec = (prl.Code >> 9 & 1) != 0;
    prl.Sgc = prl.Code >> 10 & 7;
    prl.Spra = prl.Code >> 13 & 7;
    uint64_t size = 0;
    switch (prl.Spra) {
      case 0: case 1: size = 1; break;
      case 2: case 4: case 5: size = 2; break;
      case 3: size = 4; break;
      case 7: size = 3; break;
      default:
        if (count + head + 1 > ALength) return list;
        if (prl.Code == 0xD608) {
          // The table definition's size takes two bytes and counts itself.
          if (count + head + 2 > ALength) return list;
          const uint16_t cb = R.ReadU16();
          head += 2;
          size = cb > 0 ? cb - 1u : 0u;
        } else {
          size = R.ReadU8();
          head += 1;
        }
    }
    if (count + head + size > ALength) return list;  // the operand runs past the list
    prl.OperandSize = static_cast<uint32_t>(size);
    prl.Offset = R.Offset();
    R.Seek(TgtSeekOrigin::soCurrent, static_cast<int64_t>(size));
    count += head + size;
    list.push_back(prl);
  }
  return list;
}

TgtRGBColor TgtDOCHelperFunctions::GetColorFromIco(uint32_t AIco) {
  static const TgtRGBColor kColors[] = {
      {0, 0, 0},       {0, 0, 0},     {0, 0, 255},   {0, 255, 255}, {0, 255, 0},     {255, 0, 255},
      {255, 0, 0},     {255, 255, 0}, {255, 255, 255}, {0, 0, 128}, {0, 128, 128},   {0, 128, 0},
      {128, 0, 128},   {128, 0, 0},   {128, 128, 0}, {128, 128, 128}};
  return AIco < 16 ? kColors[AIco] : TgtRGBColor{192, 192, 192};
}

void TgtDOCHelperFunctions::ParseParagraphProperties(TgtParagraphProperties& P, const TgtPRLList& AList,
                                                     TgtBinaryReader& R, int ADepth, TgtParagraphTableMarks* AMarks) {
  for (const TgtPRL& prl : AList) {
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(prl.Offset));
    if (prl.Sgc == 5) {
      // Table modifiers wait for the row they belong to.
      if (AMarks) AMarks->TableSprms.push_back({prl.Code, std::string(R.ReadBytes(prl.OperandSize))});
      continue;
    }
    switch (prl.Code) {
      case 0x2416:
        if (AMarks) AMarks->InTable = R.ReadU8() != 0;
        break;
      case 0x2417:
      case 0x244C:
        if (AMarks) AMarks->LastParaOfRow = R.ReadU8() != 0;
        break;
      case 0x244B:
        if (AMarks) AMarks->LastParaOfCell = R.ReadU8() != 0;
        break;
      case 0x6649:
        if (AMarks) AMarks->NestedLevel = static_cast<int32_t>(std::min<uint32_t>(R.ReadU32(), INT32_MAX));
        break;
      case 0x2403:
      case 0x2461: {
        const uint8_t jc = R.ReadU8();
        P.SetHAlignment(jc == 1 ? haCenter : jc == 2 ? haRight : jc == 3 || jc == 4 ? haJustify : haLeft);
        IncludePara(P, espHAlignment);
        break;
      }
      case 0x260A:
        P.SetNumberLevel(R.ReadU8());
        IncludePara(P, espNumberLevel);
        break;
      case 0x460B:
        P.SetNumberID(R.ReadI16());
        IncludePara(P, espNumberID);
        break;
      case 0x840E:
      case 0x845D: P.SetRightIndent(PxDown(R.ReadI16())); break;
      case 0x840F:
      case 0x845E: P.SetLeftIndent(PxDown(R.ReadI16())); break;
      case 0x8411:
      case 0x8460: {
        // A negative first line is what the model calls hanging.
        const int16_t v = R.ReadI16();
        P.SetFirstLineIndent(v >= 0 ? PxDown(v) : 0);
        P.SetHanging(v < 0 ? PxDown(-int32_t{v}) : 0);
        break;
      }
      case 0xA413: P.SetSpaceBefore(PxDown(R.ReadU16())); break;
      case 0xA414: P.SetSpaceAfter(PxDown(R.ReadU16())); break;
      case 0x6412: {
        // Multiple lines in 240ths when the flag is 1; otherwise twips, at
        // least that much, or exactly that much when negative.
        const int16_t dyaLine = R.ReadI16();
        const int16_t mult = R.ReadI16();
        if (mult == 1) {
          P.SetLineSpacing(dyaLine);
          P.SetLineSpacingRule(srAuto);
        } else if (mult == 0) {
          P.SetLineSpacing(dyaLine < 0 ? -int32_t{dyaLine} : dyaLine);
          P.SetLineSpacingRule(dyaLine < 0 ? srExact : srAtleast);
        }
        break;
      }
      case 0x2407: P.SetPageBreakBefore(R.ReadU8() != 0); break;
      case 0x2405: P.SetKeepLinesTogetherInSamePage(R.ReadU8() != 0); break;
      case 0x6646:
      case 0x646B: {
        // A property list too long for its page, kept in the Data stream.
        const uint32_t at = R.ReadU32();
        if (ADepth > 0 || FPackage.DataStream()->empty()) break;
        TgtBinaryReader data(FPackage.DataStream());
        if (!data.Holds(at, 2)) break;
        data.Seek(TgtSeekOrigin::soBegin, at);
        const uint16_t cb = data.ReadU16();
        if (!data.Holds(data.Offset(), cb)) break;
        const TgtPRLList more = GetPRLs(data, cb);
        ParseParagraphProperties(P, more, data, ADepth + 1, AMarks);
        break;
      }
      default: break;
    }
  }
}

void TgtDOCHelperFunctions::ParseTextRunProperties(TgtRunProperties& A, TgtDocSpecificProperties& S,
                                                   const TgtPRLList& AList, TgtBinaryReader& R,
                                                   const TgtRunProperties* AStyle) {
  const TgtFontStyles styleStyles = AStyle ? AStyle->FontStyle() : TgtFontStyles{};
  auto styleHas = [&](TgtFontStyle s) { return (styleStyles & SetBit(s)) != 0; };
  auto toggleStyle = [&](TgtFontStyle AStyleBit, unsigned AMember, uint8_t AOperand) {
    const std::optional<bool> on = Toggle(AOperand, styleHas(AStyleBit));
    if (!on) return;
    TgtFontStyles styles = A.FontStyle();
    styles = *on ? static_cast<TgtFontStyles>(styles | SetBit(AStyleBit))
                 : static_cast<TgtFontStyles>(styles & ~SetBit(AStyleBit));
    A.SetFontStyle(styles);
    IncludeRun(A, AMember);
  };
  for (const TgtPRL& prl : AList) {
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(prl.Offset));
    switch (prl.Code) {
      case 0x0802:
      case 0x0818:
      case 0x083C:
      case 0x2A90: {
        const uint8_t v = R.ReadU8();
        const bool styleValue = AStyle && AStyle->Hidden();
        A.SetHidden(Toggle(v, styleValue).value_or(styleValue));
        S.HiddenSet = true;
        break;
      }
      case 0x6A03: S.LocationOffset = R.ReadU32(); break;
      case 0x0806: S.IsBinaryData = R.ReadU8() == 1; break;
      case 0x6A09:
        S.IsSymbol = true;
        S.SymbolFontIndex = R.ReadU16();
        S.SymbolChar = static_cast<char16_t>(R.ReadU16());
        break;
      case 0x080A:
      case 0x0856: S.IsEmbeddedObject = R.ReadU8() != 0; break;
      case 0x0855: S.IsSpecial = R.ReadU8() != 0; break;
      case 0x2A0C: {
        const uint8_t ico = R.ReadU8();
        if (ico != 0) A.SetHighLightColor(GetColorFromIco(ico));
        break;
      }
      case 0x2A42: {
        auto brush = std::make_unique<TgtBrush>();
        brush->Color = GetColorFromIco(R.ReadU8());
        A.SetBrush(std::move(brush));
        IncludeRun(A, esvColor);
        break;
      }
      case 0x6870: {
        const uint8_t r = R.ReadU8(), g = R.ReadU8(), b = R.ReadU8(), automatic = R.ReadU8();
        auto brush = std::make_unique<TgtBrush>();
        // The automatic colour is black on the white page.
        brush->Color = automatic == 0xFF ? TgtRGBColor{} : MakeRGB(r, g, b);
        A.SetBrush(std::move(brush));
        IncludeRun(A, esvColor);
        break;
      }
      case 0x4A30: A.SetStyleID(Decimal(R.ReadU16())); break;
      case 0x0835: toggleStyle(fsBold, esvBold, R.ReadU8()); break;
      case 0x0836: toggleStyle(fsItalic, esvItalic, R.ReadU8()); break;
      case 0x0837: toggleStyle(fsStrikeOut, esvStrikeThrough, R.ReadU8()); break;
      case 0x2A3E: {
        // Any underline kind but 0 (none) underlines.
        TgtFontStyles styles = A.FontStyle();
        styles = R.ReadU8() != 0 ? static_cast<TgtFontStyles>(styles | SetBit(fsUnderline))
                                 : static_cast<TgtFontStyles>(styles & ~SetBit(fsUnderline));
        A.SetFontStyle(styles);
        IncludeRun(A, esvUnderline);
        break;
      }
      case 0x083B: {
        const std::optional<bool> on = Toggle(R.ReadU8(), AStyle && AStyle->Caps());
        if (on) A.SetCaps(*on);
        break;
      }
      case 0x4A43: {
        A.SetFontSize(static_cast<int32_t>(std::nearbyint(R.ReadU16() / 2.0)));
        IncludeRun(A, esvFontSize);
        break;
      }
      case 0x2A48: {
        const uint8_t iss = R.ReadU8();
        A.SetTextAlignment(iss == 1 ? taSuperscript : iss == 2 ? taSubscript : taBaseline);
        break;
      }
      case 0x4A4F: A.SetFontName(GetFontName(R.ReadU16())); break;
      case 0x4A50: A.SetEastAsia(GetFontName(R.ReadU16())); break;
      default: break;
    }
  }
}

void TgtDOCHelperFunctions::ApplySectionProperties(TgtSection& ASection, TgtBinaryReader& R) {
  const uint16_t size = R.ReadU16();
  if (!R.Holds(R.Offset(), size)) throw EDOCDamaged("a section's properties run past the end of their stream");
  const TgtPRLList list = GetPRLs(R, size);
  TgtPageMargins* m = ASection.PageMargin();
  for (const TgtPRL& prl : list) {
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(prl.Offset));
    switch (prl.Code) {
      case 0x3005: ASection.SetEqualWidthColumns(R.ReadU8() == 1); break;
      case 0x3009: {
        static const TgtSectionType kinds[] = {stContinuous, stColumnSection, stNextPage, stEvenPageSection,
                                               stOddPageSection};
        const uint8_t bkc = R.ReadU8();
        if (bkc < 5) ASection.SetSectionType(kinds[bkc]);
        break;
      }
      case 0x300A: ASection.SetIsTitlePage(R.ReadU8() != 0); break;
      case 0x500B: ASection.SetColumnsCount(std::min<int32_t>(R.ReadU16() + 1, 64)); break;
      case 0x900C: ASection.SetSpaceBetweenColumns(Px(R.ReadU16())); break;
      case 0xB017: m->Header = Px(R.ReadU16()); break;
      case 0xB018: m->Footer = Px(R.ReadU16()); break;
      case 0xB025: m->Gutter = Px(R.ReadU16()); break;
      case 0x301D: ASection.SetOrientation(R.ReadU8() == 2 ? oLandscape : oPortrait); break;
      case 0xB01F: ASection.SetPageWidth(Px(R.ReadU16())); break;
      case 0xB020: ASection.SetPageHeight(Px(R.ReadU16())); break;
      case 0xB021: m->Left = Px(R.ReadU16()); break;
      case 0xB022: m->Right = Px(R.ReadU16()); break;
      case 0x9023:
      case 0x9024: {
        // Negative: the same distance, kept whatever the header's height.
        const int16_t v = R.ReadI16();
        (prl.Code == 0x9023 ? m->Top : m->Bottom) = Px(std::abs(int32_t{v}));
        break;
      }
      case 0x3228: ASection.SetBiDi(R.ReadU8() == 1); break;
      default: break;
    }
  }
}

// --- style sheet --------------------------------------------------------------------------

TgtDOCStyleParser::TgtDOCStyleParser(TgtDOCParser& ADocParser, TgtDocumentMediator&)
    : FPackage(ADocParser.Package()), FBinaryReader(ADocParser.Package().TableStream()) {}

TgtDOCStyleParser::~TgtDOCStyleParser() = default;

std::vector<TgtStyle*> TgtDOCStyleParser::GetEnumerator() {
  if (!FRead) {
    FRead = true;
    try {
      ReadStyleSheet();
    } catch (const EDOCError&) {
      // The styles read so far.
    }
  }
  std::vector<TgtStyle*> out;
  for (const auto& s : FList) out.push_back(s.get());
  return out;
}

void TgtDOCStyleParser::ReadStyleSheet() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  TgtDOCHelperFunctions& functions = FPackage.Functions();
  TgtBinaryReader& R = FBinaryReader;
  if (fib.LcbStshf() < 6 || !R.Holds(fib.FcStshf(), fib.LcbStshf())) return;
  const uint64_t end = uint64_t{fib.FcStshf()} + fib.LcbStshf();
  R.Seek(TgtSeekOrigin::soBegin, fib.FcStshf());
  const uint16_t cbStshi = R.ReadU16();
  const uint64_t stshi = R.Offset();
  const uint16_t cstd = R.ReadU16();
  const uint16_t cbBase = R.ReadU16();
  if (cbStshi >= 14) {
    // The standard ASCII font of the style sheet.
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(stshi + 12));
    functions.SetDefaultFontName(functions.GetFontName(R.ReadU16()));
  }
  uint64_t pos = stshi + cbStshi;
  for (uint32_t i = 0; i < cstd && pos + 2 <= end; ++i) {
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(pos));
    const uint16_t cbStd = R.ReadU16();
    const uint64_t start = R.Offset();
    const uint64_t next = start + cbStd;
    pos = next;
    if (cbStd == 0) continue;  // an empty slot keeps its index
    if (next > end || cbStd < 10 || cbBase > cbStd) break;
    R.ReadU16();
    const uint16_t stkBase = R.ReadU16();
    const uint16_t next12 = R.ReadU16();
    const uint32_t stk = stkBase & 0xF;
    const uint32_t istdBase = stkBase >> 4;
    auto style = std::make_unique<TgtStyle>(Decimal(i));
    // The name: its length, the characters and a terminating zero.
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(start + cbBase));
    const uint16_t cch = R.ReadU16();
    if (R.Offset() + 2ull * cch > next) break;
    std::u16string name;
    for (uint32_t k = 0; k < cch; ++k) name.push_back(static_cast<char16_t>(R.ReadU16()));
    style->SetStyleName(name);
    style->SetNext(Decimal(next12 >> 4));
    const bool root = istdBase == 0xFFF;
    style->SetDefaultStyle(root);
    if (!root) style->SetBasedOn(Decimal(istdBase));
    uint64_t upx = R.Offset() + 2;
    // One property exception: its size, the bytes, a filler byte after an
    // odd size.
    auto nextUpx = [&](uint64_t& AStart, uint64_t& ALength) {
      if (upx + 2 > next) return false;
      R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(upx));
      ALength = R.ReadU16();
      AStart = R.Offset();
      if (AStart + ALength > next) return false;
      upx = AStart + ALength + (ALength & 1);
      return true;
    };
    auto runProps = [&](uint64_t AStart, uint64_t ALength) {
      auto props = std::make_unique<TgtRunProperties>();
      TgtDocSpecificProperties specific;
      R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(AStart));
      const TgtPRLList list = TgtDOCHelperFunctions::GetPRLs(R, ALength);
      functions.ParseTextRunProperties(*props, specific, list, R, nullptr);
      return props;
    };
    uint64_t at = 0, length = 0;
    if (stk == 1 || stk == 4) {
      style->SetStyleType(stk == 1 ? stParagraph : stNumbering);
      if (nextUpx(at, length)) {
        auto props = std::make_unique<TgtParagraphProperties>();
        if (root) {
          props->SetFirstLineIndent(0);
          props->SetHanging(0);
          props->SetLeftIndent(0);
          props->SetRightIndent(0);
          props->SetSpaceAfter(0);
          props->SetSpaceBefore(0);
          props->SetLineSpacing(240);
          props->SetLineSpacingRule(srAuto);
        }
        if (length >= 2) {
          R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(at + 2));
          const TgtPRLList list = TgtDOCHelperFunctions::GetPRLs(R, length - 2);
          functions.ParseParagraphProperties(*props, list, R);
        }
        style->SetParagraphProperties(std::move(props));
        if (stk == 1 && nextUpx(at, length)) style->SetRunProperties(runProps(at, length));
      }
    } else if (stk == 2) {
      style->SetStyleType(stCharecter);
      if (nextUpx(at, length)) style->SetRunProperties(runProps(at, length));
    } else {
      continue;  // table styles come with tables
    }
    if (root && functions.DefaultFontName().empty() && style->RunProperties() &&
        !style->RunProperties()->FontName().empty())
      functions.SetDefaultFontName(style->RunProperties()->FontName());
    FList.push_back(std::move(style));
  }
  // A style based on one of another kind (a paragraph style on a character
  // style) stands on its own, as Word shows it: the base's superscript or
  // size must not reach the paragraph's text.
  std::map<std::u16string, TgtStyleType> kinds;
  for (const auto& s : FList) kinds[s->StyleID()] = s->StyleType();
  for (auto& s : FList) {
    const auto base = kinds.find(s->BasedOn());
    if (s->BasedOn().empty() || base == kinds.end() || base->second == s->StyleType()) continue;
    s->SetBasedOn(u"");
    s->SetDefaultStyle(true);
    if (TgtParagraphProperties* props = s->ParagraphProperties(); props && s->StyleType() == stParagraph) {
      // What a root paragraph style has where its own modifiers are silent.
      if (props->FirstLineIndent() == kNotSetValue) props->SetFirstLineIndent(0);
      if (props->Hanging() == kNotSetValue) props->SetHanging(0);
      if (props->LeftIndent() == kNotSetValue) props->SetLeftIndent(0);
      if (props->RightIndent() == kNotSetValue) props->SetRightIndent(0);
      if (props->SpaceAfter() == kNotSetValue) props->SetSpaceAfter(0);
      if (props->SpaceBefore() == kNotSetValue) props->SetSpaceBefore(0);
      if (props->LineSpacing() == kNotSetValue) {
        props->SetLineSpacing(240);
        props->SetLineSpacingRule(srAuto);
      }
    }
  }
}

// --- main document ------------------------------------------------------------------------

TgtDOCMainDocumentParser::TgtDOCMainDocumentParser(TgtDOCParser& ADocParser, TgtDocumentMediator& AMediator)
    : FParser(ADocParser),
      FPackage(ADocParser.Package()),
      FMediator(AMediator),
      FHelperFunctions(ADocParser.Package().Functions()),
      FWordReader(ADocParser.Package().WordDocumentStream()),
      FTableReader(ADocParser.Package().TableStream()) {}

TgtDOCMainDocumentParser::~TgtDOCMainDocumentParser() = default;

void TgtDOCMainDocumentParser::Initialize() {
  if (FInitialized) return;
  FInitialized = true;
  TgtWordStyles& styles = FMediator.WordStyles();
  if (TgtStyleParser* styleParser = FParser.GetStylesParser()) {
    styleParser->GetEnumerator();
    for (auto& style : styleParser->List()) styles.Add(std::move(style));
    styleParser->List().clear();
  }
  // Text without a font or size of its own, whatever its style says: the
  // style sheet's font at Word's 10 points. They go to the root styles, as
  // document defaults would take the place of the style of an empty
  // paragraph.
  for (const auto& [id, style] : styles.Styles()) {
    if (!style->DefaultStyle() || style->StyleType() == stNumbering) continue;
    if (!style->RunProperties()) style->SetRunProperties(std::make_unique<TgtRunProperties>());
    TgtRunProperties* run = style->RunProperties();
    if (run->FontName().empty() && !FHelperFunctions.DefaultFontName().empty())
      run->SetFontName(FHelperFunctions.DefaultFontName());
    if (run->FontSize() == kNotSetValue && style->StyleType() == stParagraph) {
      run->SetFontSize(10);
      TgtExplicitlySetValues flags = run->ExplicitlySetVal();
      flags.Include(esvFontSize);
      run->SetExplicitlySetVal(flags);
    }
  }

  GetDocumentProperties();
  ReadDocumentSettings();
  ReadPieceTable();
  ReadBinTable(FPackage.FIBBase().FcPlcfBtePapx(), FPackage.FIBBase().LcbPlcfBtePapx(), true);
  ReadBinTable(FPackage.FIBBase().FcPlcfBteChpx(), FPackage.FIBBase().LcbPlcfBteChpx(), false);
  ReadText();
  ReadSectionBoundaries();
  ReadHeaderStoryTable();
  const TgtFIBBase& fib = FPackage.FIBBase();
  FLists.ReadListDefinitions(FTableReader, fib.FcPlfLst(), fib.LcbPlfLst(), FHelperFunctions);
  FLists.ReadListOverrides(FTableReader, fib.FcPlfLfo(), fib.LcbPlfLfo(), FHelperFunctions);
  ReadShapeAnchors();
  ReadTextBoxStories();
  ReadDrawingGroup();
}

void TgtDOCMainDocumentParser::GetDocumentProperties() {
  // A property set: the first section's offset at 44; there its size, the
  // property count and pairs of identifier and offset.
  auto read = [](const std::shared_ptr<const std::string>& AStream, auto&& ASet) {
    if (AStream->size() < 48) return;
    try {
      TgtBinaryReader R(AStream);
      R.Seek(TgtSeekOrigin::soBegin, 24);
      if (R.ReadU32() < 1) return;
      R.Seek(TgtSeekOrigin::soBegin, 44);
      const uint64_t section = R.ReadU32();
      if (!R.Holds(section, 8)) return;
      R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(section));
      const uint64_t size = R.ReadU32();
      const uint32_t count = R.ReadU32();
      if (!R.Holds(section, size) || count > size / 8) return;
      std::set<uint32_t> seen;
      for (uint32_t i = 0; i < count; ++i) {
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(section + 8 + 8 * uint64_t{i}));
        const uint32_t id = R.ReadU32();
        const uint64_t offset = R.ReadU32();
        if (!seen.insert(id).second || !R.Holds(section + offset, 8)) continue;
        R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(section + offset));
        const uint16_t type = R.ReadU16();
        R.ReadU16();
        if (type == 30) {
          const uint32_t n = R.ReadU32();
          if (!R.Holds(R.Offset(), n)) continue;
          ASet(id, Bytes1252(R.ReadBytes(n)), 0.0, true);
        } else if (type == 64) {
          const uint64_t low = R.ReadU32(), high = R.ReadU32();
          // 100-nanosecond steps from 1601-01-01; the day count from there
          // to 1899-12-30 is 109205.
          const double days = static_cast<double>(high << 32 | low) / 864000000000.0 - 109205.0;
          ASet(id, std::u16string(), days, false);
        }
      }
    } catch (const EDOCError&) {
      // What was read.
    }
  };
  TgtWordDocumentInfo& info = FDocumentInfo;
  read(FPackage.SummaryInformationStream(), [&](uint32_t id, const std::u16string& text, double days, bool isText) {
    if (isText) {
      switch (id) {
        case 2: info.SetTitle(text); break;
        case 3: info.SetSubject(text); break;
        case 4: info.SetAuthor(text); break;
        case 5: info.SetKeyWords(text); break;
        case 6: info.SetComments(text); break;
        case 8: info.LastModifiedBy = text; break;
        case 9: info.Revision = text; break;
        default: break;
      }
    } else if (id >= 11 && id <= 13) {
      const std::u16string stamp = DateTimeToStampString(days);
      (id == 11 ? info.LastPrinted : id == 12 ? info.Created : info.Modified) = stamp;
    }
  });
  read(FPackage.DocumentSummaryInformationStream(),
       [&](uint32_t id, const std::u16string& text, double, bool isText) {
         if (!isText) return;
         if (id == 2) info.Category = text;
         if (id == 15) info.SetCreator(text);
         if (id == 28) info.Language = text;
         if (id == 29) info.Version = text;
       });
  if (TgtBaseDocumentHandler* document = FMediator.Document()) document->SetDocumentInfo(info.Clone());
}

void TgtDOCMainDocumentParser::ReadDocumentSettings() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  if (fib.LcbDop() == 0 || !FTableReader.Holds(fib.FcDop(), 1)) return;
  FTableReader.Seek(TgtSeekOrigin::soBegin, fib.FcDop());
  FMediator.SetEvenOddHeaders((FTableReader.ReadU8() & 1) != 0);
}

void TgtDOCMainDocumentParser::ReadPieceTable() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  TgtBinaryReader& R = FTableReader;
  if (fib.LcbClx() == 0 || !R.Holds(fib.FcClx(), fib.LcbClx()))
    throw EDOCDamaged("the piece table lies outside the table stream");
  const uint64_t end = uint64_t{fib.FcClx()} + fib.LcbClx();
  R.Seek(TgtSeekOrigin::soBegin, fib.FcClx());
  // Property lists of older saves come first; the piece table follows.
  while (R.Offset() < end) {
    const uint8_t clxt = R.ReadU8();
    if (clxt == 1) {
      const uint16_t cb = R.ReadU16();
      R.Seek(TgtSeekOrigin::soCurrent, cb);
      continue;
    }
    if (clxt != 2) break;
    const uint32_t lcb = R.ReadU32();
    if (lcb < 4 || R.Offset() + lcb > end) throw EDOCDamaged("the piece table runs past its end");
    const uint32_t n = (lcb - 4) / 12;
    const uint64_t cps = R.Offset();
    const uint64_t pcds = cps + 4ull * (n + 1);
    for (uint32_t i = 0; i < n; ++i) {
      R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(cps + 4ull * i));
      Piece p;
      p.CpStart = R.ReadU32();
      p.CpEnd = R.ReadU32();
      R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(pcds + 8ull * i + 2));
      const uint32_t fc = R.ReadU32();
      p.Compressed = (fc & 0x40000000) != 0;
      p.Fc = p.Compressed ? (fc & 0x3FFFFFFF) / 2 : fc & 0x3FFFFFFF;
      if (p.CpEnd > p.CpStart) FPieces.push_back(p);
    }
    break;
  }
  if (FPieces.empty()) throw EDOCDamaged("the document has no piece table");
  std::stable_sort(FPieces.begin(), FPieces.end(),
                   [](const Piece& a, const Piece& b) { return a.CpStart < b.CpStart; });
}

void TgtDOCMainDocumentParser::ReadBinTable(uint32_t AFc, uint32_t ALcb, bool AParagraphs) {
  TgtBinaryReader& T = FTableReader;
  if (ALcb < 12 || !T.Holds(AFc, ALcb)) return;
  const uint32_t n = (ALcb - 4) / 8;
  std::vector<FkpRun>& runs = AParagraphs ? FParagraphRuns : FCharacterRuns;
  const std::string& word = FWordReader.Buffer();
  for (uint32_t i = 0; i < n; ++i) {
    T.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(AFc + 4ull * (n + 1) + 4ull * i));
    const uint32_t pn = T.ReadU32() & 0x3FFFFF;
    const uint64_t page = uint64_t{pn} * kPage;
    if (!FWordReader.Holds(page, kPage)) continue;  // a page past the stream
    FSkipList.insert(pn);
    const std::string_view bytes(word.data() + page, kPage);
    auto u8 = [&](size_t at) { return static_cast<uint8_t>(bytes[at]); };
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16 | uint32_t{u8(at + 3)} << 24);
    };
    const uint32_t crun = u8(kPage - 1);
    const uint32_t entry = AParagraphs ? 13 : 1;
    if (4 * (crun + 1) + entry * crun > kPage - 1) continue;  // more runs than the page holds
    for (uint32_t j = 0; j < crun; ++j) {
      FkpRun run;
      run.FcStart = u32(4 * j);
      run.FcEnd = u32(4 * (j + 1));
      if (run.FcEnd <= run.FcStart) continue;
      const uint32_t b = u8(4 * (crun + 1) + entry * j);
      if (b != 0) {
        const size_t at = 2 * size_t{b};
        if (AParagraphs) {
          size_t start = at + 1;
          size_t length = 2 * size_t{u8(at)};
          if (length == 0) {
            if (at + 1 >= kPage) continue;
            length = 2 * size_t{u8(at + 1)};
            start = at + 2;
          } else {
            length -= 1;
          }
          if (length < 2 || start + length > kPage) continue;
          run.Istd = static_cast<uint16_t>(u8(start) | u8(start + 1) << 8);
          run.Offset = page + start + 2;
          run.Length = length - 2;
        } else {
          if (at + 1 + u8(at) > kPage) continue;
          run.Offset = page + at + 1;
          run.Length = u8(at);
        }
      }
      runs.push_back(run);
    }
  }
  std::stable_sort(runs.begin(), runs.end(), [](const FkpRun& a, const FkpRun& b) { return a.FcStart < b.FcStart; });
}

const TgtDOCMainDocumentParser::FkpRun* TgtDOCMainDocumentParser::FindRun(const std::vector<FkpRun>& ARuns,
                                                                           uint32_t AFc) const {
  auto it = std::upper_bound(ARuns.begin(), ARuns.end(), AFc,
                             [](uint32_t fc, const FkpRun& r) { return fc < r.FcStart; });
  if (it == ARuns.begin()) return nullptr;
  --it;
  return AFc < it->FcEnd ? &*it : nullptr;
}

void TgtDOCMainDocumentParser::ReadText() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  const std::string& word = FWordReader.Buffer();
  // Every story in story order; when there is more than the main text, a
  // last paragraph mark closes the whole.
  uint64_t total = uint64_t{fib.CcpText()} + fib.CcpFtn() + fib.CcpHdd() + fib.CcpAtn() + fib.CcpEdn() +
                   fib.CcpTxbx() + fib.CcpHdrTxbx();
  if (total > fib.CcpText()) ++total;
  // No text has more characters than its stream has bytes.
  const uint64_t limit = std::min<uint64_t>(total, word.size());
  FText.clear();
  FFcOf.clear();
  for (const Piece& p : FPieces) {
    if (FText.size() >= limit || p.CpStart >= limit) break;
    // Pieces follow each other in CP order; a gap is left out.
    uint64_t pos = p.Fc;
    const uint32_t width = p.Compressed ? 1 : 2;
    bool cut = false;
    for (uint64_t cp = std::max<uint64_t>(p.CpStart, FText.size()); cp < p.CpEnd && FText.size() < limit; ++cp) {
      // Bin-table pages never hold text.
      while (pos / kPage <= UINT32_MAX && FSkipList.count(static_cast<uint32_t>(pos / kPage)))
        pos = (pos / kPage + 1) * kPage;
      if (pos + width > word.size()) {
        cut = true;  // the text is cut short
        break;
      }
      const uint8_t lo = static_cast<uint8_t>(word[pos]);
      const char16_t c =
          p.Compressed ? Cp1252()[lo] : static_cast<char16_t>(lo | static_cast<uint8_t>(word[pos + 1]) << 8);
      FText.push_back(c);
      FFcOf.push_back(static_cast<uint32_t>(pos));
      pos += width;
    }
    if (cut) break;
  }
  FMainLength = static_cast<uint32_t>(std::min<uint64_t>(fib.CcpText(), FText.size()));
}

void TgtDOCMainDocumentParser::ReadSectionBoundaries() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  TgtBinaryReader& R = FTableReader;
  if (fib.LcbPlcfSed() < 16 || !R.Holds(fib.FcPlcfSed(), fib.LcbPlcfSed())) return;
  const uint32_t n = (fib.LcbPlcfSed() - 4) / 16;
  for (uint32_t i = 0; i < n; ++i) {
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(fib.FcPlcfSed() + 4ull * (i + 1)));
    const uint32_t end = R.ReadU32();
    R.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(fib.FcPlcfSed() + 4ull * (n + 1) + 12ull * i + 2));
    const uint32_t sepx = R.ReadU32();
    if (!FSectionEnds.empty() && end <= FSectionEnds.back()) continue;
    FSectionEnds.push_back(end);
    FSectionSepx.push_back(sepx);
  }
}

void TgtDOCMainDocumentParser::ReadHeaderStoryTable() {
  const TgtFIBBase& fib = FPackage.FIBBase();
  if (fib.CcpHdd() == 0 || fib.LcbPlcfHdd() < 8 || !FTableReader.Holds(fib.FcPlcfHdd(), fib.LcbPlcfHdd())) return;
  FTableReader.Seek(TgtSeekOrigin::soBegin, fib.FcPlcfHdd());
  for (uint32_t i = 0; i < fib.LcbPlcfHdd() / 4; ++i) FHeaders.push_back(FTableReader.ReadU32());
}

std::optional<std::vector<TgtSection*>> TgtDOCMainDocumentParser::Sections() {
  std::vector<TgtSection*> out;
  auto make = [&]() {
    auto section = std::make_unique<TgtSection>();
    // Word's own defaults: a letter page, 1.25-inch side margins.
    section->PageMargin()->Left = section->PageMargin()->Right = 120;
    section->SetIsEvenOddHeaders(FMediator.EvenOddHeaders());
    return section;
  };
  for (size_t index = 0; index < FSectionSepx.size(); ++index) {
    const uint32_t sepx = FSectionSepx[index];
    auto section = make();
    if (sepx != 0xFFFFFFFF && FWordReader.Holds(sepx, 2)) {
      try {
        FWordReader.Seek(TgtSeekOrigin::soBegin, sepx);
        FHelperFunctions.ApplySectionProperties(*section, FWordReader);
      } catch (const EDOCError&) {
        // The section keeps what was read.
      }
    }
    AssignHeadersAndFooters(*section, index);
    out.push_back(KeepAs(std::move(section)));
  }
  if (out.empty()) {
    out.push_back(KeepAs(make()));
    AssignHeadersAndFooters(*out.back(), 0);
  }
  return out;
}

void TgtDOCMainDocumentParser::AssignHeadersAndFooters(TgtSection& ASection, size_t AIndex) {
  if (FHeaders.empty()) return;
  const uint64_t story = std::min<uint64_t>(uint64_t{FPackage.FIBBase().CcpText()} + FPackage.FIBBase().CcpFtn(),
                                            FText.size());
  const uint64_t storyEnd = std::min<uint64_t>(story + FPackage.FIBBase().CcpHdd(), FText.size());
  // The file's order of the six stories of a section.
  TgtHeaderFooterElement* const slots[6] = {ASection.EvenPageHeader(),  ASection.DefaultPageHeader(),
                                            ASection.EvenPageFooter(),  ASection.DefaultPageFooter(),
                                            ASection.FirstPageHeader(), ASection.FirstPageFooter()};
  for (size_t k = 0; k < 6; ++k) {
    TgtHeaderFooterElement& slot = *slots[k];
    const uint64_t i = 6 * uint64_t{AIndex} + 6 + k;
    const bool own = i + 1 < FHeaders.size() && FHeaders[i + 1] > FHeaders[i];
    if (!own) {
      // An empty story shows the previous section's.
      for (const auto& item : FPreviousSection[k])
        if (TgtDocItem* kept = slot.OwnItem(item->Clone())) slot.elements().push_back(kept);
      continue;
    }
    uint64_t start = std::min<uint64_t>(story + FHeaders[i], storyEnd);
    uint64_t end = std::min<uint64_t>(story + FHeaders[i + 1], storyEnd);
    // The story's last paragraph mark closes it and shows nothing.
    if (end > start + 1 && FText[end - 1] == 0x0D) --end;
    FPreviousSection[k].clear();
    for (auto& item : ParseStory(static_cast<uint32_t>(start), static_cast<uint32_t>(end), false)) {
      FPreviousSection[k].push_back(item->Clone());
      if (TgtDocItem* kept = slot.OwnItem(std::move(item))) slot.elements().push_back(kept);
    }
  }
}

std::vector<TgtDocItem*> TgtDOCMainDocumentParser::GetEnumerator() {
  std::vector<TgtDocItem*> out;
  for (auto& item : ParseStory(0, FMainLength, true)) out.push_back(Keep(std::move(item)));
  return out;
}

std::vector<std::unique_ptr<TgtDocItem>> TgtDOCMainDocumentParser::ParseStory(uint32_t AStart, uint32_t AEnd,
                                                                              bool AMain) {
  std::vector<std::unique_ptr<TgtDocItem>> out;
  AEnd = static_cast<uint32_t>(std::min<size_t>(AEnd, FText.size()));
  if (AStart >= AEnd) return out;
  // Where each field ends, so that a field lying within one paragraph can
  // become one item.
  FFields.clear();
  FFieldOverflow = 0;
  FFieldEnds.clear();
  std::vector<uint32_t> begins;
  for (uint32_t cp = AStart; cp < AEnd; ++cp) {
    if (FText[cp] == 0x13) begins.push_back(cp);
    if (FText[cp] == 0x15 && !begins.empty()) {
      FFieldEnds.emplace(begins.back(), cp);
      begins.pop_back();
    }
  }
  auto sectionEnd = [&](uint32_t AEndCp) {
    return AMain && std::binary_search(FSectionEnds.begin(), FSectionEnds.end(), AEndCp);
  };
  TgtDOCTablePlacer placer;
  uint32_t start = AStart;
  for (uint32_t cp = AStart; cp < AEnd; ++cp) {
    const char16_t c = FText[cp];
    const bool mark = c == 0x0D || c == 0x07 || (c == 0x0C && sectionEnd(cp + 1));
    if (!mark && cp + 1 != AEnd) continue;
    // A story ending without a mark keeps its last character.
    TgtParagraphTableMarks marks;
    std::unique_ptr<TgtParagraph> paragraph = BuildParagraph(start, mark ? cp : AEnd, cp, sectionEnd(cp + 1), marks);
    const bool content = paragraph->Count() > 0;
    placer.Place(std::move(paragraph), marks, content, mark ? c : char16_t{0x0D}, out);
    start = cp + 1;
  }
  placer.Finish(out);
  return out;
}

std::unique_ptr<TgtParagraph> TgtDOCMainDocumentParser::BuildParagraph(uint32_t AStart, uint32_t AEnd, uint32_t AMark,
                                                                       bool AEndsSection,
                                                                       TgtParagraphTableMarks& AMarks) {
  auto paragraph = std::make_unique<TgtParagraph>();
  paragraph->SetTag(std::make_unique<TgtparagraphTag>(paragraph.get()));
  auto props = std::make_unique<TgtParagraphProperties>();
  uint16_t istd = 0;
  if (const FkpRun* run = FindRun(FParagraphRuns, FFcOf[AMark])) {
    istd = run->Istd;
    try {
      FWordReader.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(run->Offset));
      const TgtPRLList list = TgtDOCHelperFunctions::GetPRLs(FWordReader, run->Length);
      FHelperFunctions.ParseParagraphProperties(*props, list, FWordReader, 0, &AMarks);
    } catch (const EDOCError&) {
      // The properties read so far.
    }
  }
  TgtStylePropertyUpdater& updater = FMediator.WordStyles().StylePropertyUpdater();
  const std::u16string styleId = Decimal(istd);
  if (FMediator.WordStyles().StyleExists(styleId)) props->SetStyleID(styleId);
  const TgtStyle* style = props->StyleID().empty() ? nullptr : updater.ConstructStyles(styleId, u"");
  paragraph->SetParagraphProperties(std::move(props));
  BuildParagraphRuns(*paragraph, AStart, AEnd, style ? style->RunProperties() : nullptr);
  paragraph->SetContainsSection(AEndsSection);
  updater.ApplyStyleHierarchy(paragraph.get(), FMediator, nullptr, nullptr, nullptr);
  if (TgtParagraphProperties* final = paragraph->FinalParagraphProperties(); final && final->LineSpacing() == 0) {
    final->SetLineSpacing(240);
    final->SetLineSpacingRule(srAuto);
  }
  // The list the paragraph, or else its style, names; the level defaults
  // to the first.
  const TgtParagraphProperties* direct = paragraph->ParagraphProperties();
  const TgtParagraphProperties* styleProps = style ? style->ParagraphProperties() : nullptr;
  int32_t instance = direct->NumberID(), level = direct->NumberLevel();
  if (instance == kNotSetReference && styleProps) {
    instance = styleProps->NumberID();
    if (level == kNotSetReference) level = styleProps->NumberLevel();
  }
  const bool numbered = instance != kNotSetReference &&
                        ApplyListNumbering(*paragraph, instance, level == kNotSetReference ? 0 : level);
  TgtparagraphTag& tag = ParagraphTag(*paragraph);
  tag.SetIsNumParagraph(numbered);
  tag.SetIsNumRunAdded(numbered);
  return paragraph;
}

bool TgtDOCMainDocumentParser::ApplyListNumbering(TgtParagraph& AParagraph, int32_t AInstance, int32_t ALevel) {
  const TgtLVL* lvl = FLists.FindLevel(AInstance, ALevel);
  if (!lvl) return false;
  TgtParagraphProperties* final = AParagraph.FinalParagraphProperties();
  const TgtParagraphProperties* direct = AParagraph.ParagraphProperties();
  if (!final || !direct) return false;
  // The level's indents between the style's and the paragraph's own.
  if (const TgtParagraphProperties* levelProps = lvl->ParagraphProperties.get()) {
    using Get = int32_t (TgtParagraphProperties::*)() const;
    using Set = void (TgtParagraphProperties::*)(int32_t);
    static const std::pair<Get, Set> kIndents[] = {
        {&TgtParagraphProperties::LeftIndent, &TgtParagraphProperties::SetLeftIndent},
        {&TgtParagraphProperties::RightIndent, &TgtParagraphProperties::SetRightIndent},
        {&TgtParagraphProperties::FirstLineIndent, &TgtParagraphProperties::SetFirstLineIndent},
        {&TgtParagraphProperties::Hanging, &TgtParagraphProperties::SetHanging}};
    // The first line and the hanging indent are one setting.
    const bool ownFirstLine =
        direct->FirstLineIndent() != kNotSetValue || direct->Hanging() != kNotSetValue;
    for (size_t i = 0; i < 4; ++i) {
      const auto [get, set] = kIndents[i];
      const bool own = i >= 2 ? ownFirstLine : (direct->*get)() != kNotSetValue;
      if (!own && (levelProps->*get)() != kNotSetValue) (final->*set)((levelProps->*get)());
    }
  }

  // The counters of this instance move whatever the level shows.
  std::array<int32_t, 9> starts{}, formats{};
  for (int32_t k = 0; k <= ALevel && k < 9; ++k) {
    const TgtLVL* at = k == ALevel ? lvl : FLists.FindLevel(AInstance, k);
    starts[k] = at ? at->IStartAt : 1;
    formats[k] = at ? at->Nfc : 0;
    FLists.OverrideStart(AInstance, k, starts[k]);
  }
  std::u16string text;
  bool symbolBullet = false;
  if (lvl->Nfc == 23) {
    text = lvl->Rgtchar;
    // Bullets of the symbol fonts are private-use codes: the characters
    // they show, in the paragraph's font.
    static const std::pair<char16_t, char16_t> kBullets[] = {{0xF0B7, 0x2022}, {0xF0A7, 0x25AA}, {0xF0D8, 0x27A2},
                                                             {0xF0FC, 0x2713}, {0xF076, 0x2756}, {0xF06E, 0x25A0}};
    for (char16_t& c : text)
      for (const auto& [from, to] : kBullets)
        if (c == from) {
          c = to;
          symbolBullet = true;
        }
  } else {
    const std::array<int32_t, 9> counters = FLists.Counters().Next(AInstance, ALevel, starts);
    text = ListNumberText(lvl->Rgtchar, lvl->RgbxchNums, ALevel, counters, formats);
  }
  auto run = std::make_unique<TgtRun>();
  auto runProps = std::make_unique<TgtRunProperties>();
  TgtStylePropertyUpdater& updater = FMediator.WordStyles().StylePropertyUpdater();
  if (lvl->RunProperties) updater.UpdateRunProp(runProps.get(), lvl->RunProperties.get());
  if (symbolBullet) runProps->SetFontName(u"");
  run->SetRunProperties(std::move(runProps));
  auto item = std::make_unique<TgtTextitem>(text, run->RunProperties());
  item->SetTag(std::make_unique<TgtTextItemTag>(item.get()));
  item->SetPreserveSpaces(true);
  run->Add(std::move(item));
  updater.ApplyPropertiesToRun(FMediator, final, run.get());
  run->SetParent(&AParagraph);
  AParagraph.Insert(0, std::move(run));
  ParagraphTag(AParagraph).SetNumberAlignment(lvl->Jc == 1 ? haCenter : lvl->Jc == 2 ? haRight : haLeft);
  return true;
}

void TgtDOCMainDocumentParser::BuildParagraphRuns(TgtParagraph& AParagraph, uint32_t AStart, uint32_t AEnd,
                                                  const TgtRunProperties* AStyleRun) {
  // Fields nest; deeper ones are only counted.
  constexpr size_t kMaxFieldDepth = 64;
  // The run being filled, and where it goes: the paragraph, or the result
  // of the field item it stands in.
  std::unique_ptr<TgtRun> open;
  TgtFieldResult* openDest = nullptr;
  std::u16string text;
  auto flushText = [&]() {
    if (text.empty() || !open) return;
    auto item = std::make_unique<TgtTextitem>(text, open->RunProperties());
    item->SetTag(std::make_unique<TgtTextItemTag>(item.get()));
    item->SetPreserveSpaces(true);
    open->Add(std::move(item));
    text.clear();
  };
  auto flushRun = [&]() {
    flushText();
    if (open && open->Count() > 0) {
      if (openDest)
        openDest->push_back(std::move(open));
      else
        AParagraph.Add(std::move(open));
    }
    open.reset();
    openDest = nullptr;
  };
  // The result of the outermost field item, where shown text goes.
  auto destination = [&]() -> TgtFieldResult* {
    for (FieldFrame& f : FFields)
      if (f.IsItem) {
        if (!f.Result) f.Result = std::make_unique<TgtFieldResult>();
        return f.Result.get();
      }
    return nullptr;
  };
  auto endField = [&](FieldFrame AFrame) {
    flushRun();
    auto code = std::make_unique<TgtFieldCode>();
    code->SetCode(AFrame.Code);
    std::unique_ptr<TgtField> field =
        TgtWordHelperFunctions::GetField(FMediator.Document(), std::move(code), false, std::move(AFrame.Result));
    if (!field) return;
    if (field->FieldCode().IsMergeRelatedField()) FMediator.MergeFields.Insert(field.get());
    FMediator.Fields.Insert(field.get());
    ParagraphTag(AParagraph).Add(std::move(field));
  };

  uint32_t cp = AStart;
  while (cp < AEnd) {
    const FkpRun* chpx = FindRun(FCharacterRuns, FFcOf[cp]);
    uint32_t stop = cp + 1;
    while (stop < AEnd && FindRun(FCharacterRuns, FFcOf[stop]) == chpx) ++stop;

    auto props = std::make_unique<TgtRunProperties>();
    auto specific = std::make_unique<TgtDocSpecificProperties>();
    if (chpx && chpx->Length > 0) {
      try {
        FWordReader.Seek(TgtSeekOrigin::soBegin, static_cast<int64_t>(chpx->Offset));
        const TgtPRLList list = TgtDOCHelperFunctions::GetPRLs(FWordReader, chpx->Length);
        FHelperFunctions.ParseTextRunProperties(*props, *specific, list, FWordReader, AStyleRun);
      } catch (const EDOCError&) {
      }
    }
    // Hidden as the run says, else as its character or paragraph style.
    bool hidden = props->Hidden();
    if (!specific->HiddenSet) {
      hidden = AStyleRun && AStyleRun->Hidden();
      if (!props->StyleID().empty())
        if (const TgtStyle* charStyle =
                FMediator.WordStyles().StylePropertyUpdater().ConstructStyles(props->StyleID(), u""))
          hidden = hidden || (charStyle->RunProperties() && charStyle->RunProperties()->Hidden());
    }
    if (specific->IsSymbol) {
      const std::u16string symbolFont = FHelperFunctions.GetFontName(specific->SymbolFontIndex);
      if (!symbolFont.empty()) props->SetFontName(symbolFont);
    }
    const bool isSymbol = specific->IsSymbol;
    const char16_t symbolChar = specific->SymbolChar;
    const bool special = specific->IsSpecial, embedded = specific->IsEmbeddedObject;
    const bool binary = specific->IsBinaryData;
    const uint32_t location = specific->LocationOffset;
    props->SetAdditionalInfo(std::move(specific));

    for (uint32_t k = cp; k < stop; ++k) {
      const char16_t c = FText[k];
      if (c == 0x13) {
        if (FFields.size() >= kMaxFieldDepth) {
          ++FFieldOverflow;
          continue;
        }
        // An item when no field around it is one or shows its code, and
        // its end lies in this paragraph.
        const bool enclosed =
            std::any_of(FFields.begin(), FFields.end(), [](const FieldFrame& f) { return f.IsItem || !f.InResult; });
        const auto end = FFieldEnds.find(k);
        FieldFrame frame;
        frame.IsItem = !enclosed && end != FFieldEnds.end() && end->second < AEnd;
        if (frame.IsItem) flushRun();
        FFields.push_back(std::move(frame));
        continue;
      }
      if (c == 0x14) {
        if (FFieldOverflow > 0 || FFields.empty()) continue;
        FieldFrame& frame = FFields.back();
        frame.InResult = true;
        // A table of contents shows its stored result as ordinary content.
        if (frame.IsItem && frame.Code.find(u"TOC") != std::u16string::npos) frame.IsItem = false;
        continue;
      }
      if (c == 0x15) {
        if (FFieldOverflow > 0) {
          --FFieldOverflow;
          continue;
        }
        if (FFields.empty()) continue;
        FieldFrame frame = std::move(FFields.back());
        FFields.pop_back();
        if (frame.IsItem) endField(std::move(frame));
        continue;
      }
      // Code: the innermost field showing its code takes the character
      // when it is an item; nothing shows.
      auto coding = std::find_if(FFields.rbegin(), FFields.rend(), [](const FieldFrame& f) { return !f.InResult; });
      if (coding != FFields.rend()) {
        if (coding->IsItem && c >= 0x20) coding->Code.push_back(c);
        continue;
      }
      if (hidden) continue;
      TgtFieldResult* dest = destination();
      if (!open || dest != openDest) {
        flushRun();
        open = std::make_unique<TgtRun>();
        open->SetRunProperties(props->Clone());
        openDest = dest;
      }
      if (c == 0x09 || c == 0x0B || c == 0x0C) {
        flushText();
        open->Add(std::make_unique<TgtBreak>(c == 0x09 ? btTab : c == 0x0B ? btLine : btPage));
        continue;
      }
      if (c == 0x1E) {
        text.push_back(u'-');  // a non-breaking hyphen
        continue;
      }
      if ((c == 0x01 || c == 0x08) && special && !embedded) {
        // A picture or drawn object stands in the run in its character's
        // place; one that cannot be built leaves nothing.
        std::vector<std::unique_ptr<TgtDocItem>> drawings;
        if (c == 0x08) drawings = DrawnObjects(k);
        else if (!binary) drawings.push_back(InlinePicture(location));
        for (auto& drawing : drawings) {
          if (!drawing) continue;
          flushText();
          open->Add(std::move(drawing));
        }
        continue;
      }
      if (c < 0x20) continue;  // pictures, note marks, optional hyphens
      text.push_back(isSymbol && symbolChar ? symbolChar : c);
    }
    flushRun();
    cp = stop;
  }
  flushRun();
}

// --- the set ------------------------------------------------------------------------------

TgtDOCParser::TgtDOCParser(std::unique_ptr<TgtDOCPackage> ADocPackage, TgtDocumentMediator& ADocumentMediator)
    : TgtWordParser(ADocumentMediator), FPackage(std::move(ADocPackage)) {
  FStyleParser = std::make_unique<TgtDOCStyleParser>(*this, ADocumentMediator);
  FDocumentParser = std::make_unique<TgtDOCMainDocumentParser>(*this, ADocumentMediator);
}

TgtDOCParser::~TgtDOCParser() = default;

std::unique_ptr<TgtWordParser> MakeDOCParser(rtl::Stream& AStream, TgtDocumentMediator& AMediator) {
  return std::make_unique<TgtDOCParser>(std::make_unique<TgtDOCPackage>(AStream, u""), AMediator);
}

}  // namespace readers
