#include "pdf/fonts/programs/type1_glyphs.h"

#include <algorithm>
#include <cmath>

#include "pdf/fonts/programs/cff_tables.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

constexpr int kStackSize = 100;
// Flex collects seven points; the array has room for eight.
constexpr int kFlexValues = 16;
// Subroutines nested deeper than the Type 2 limit, and accented glyphs whose
// components are accented glyphs this deep, end the glyph with what was
// drawn: a subroutine that calls itself would otherwise never end.
constexpr int kMaxNesting = 10;
// The charstring with its subroutines spliced in, and the number of
// splices of one glyph, stay below these; past them the glyph ends.
constexpr size_t kMaxExpandedBytes = size_t{1} << 17;
constexpr int kMaxSplices = 8192;

[[noreturn]] void ItemNotFound() { throw ExFontProgram(std::u16string(u"Item not found")); }
[[noreturn]] void ListIndexError() { throw ExFontProgram(std::u16string(u"List index out of bounds")); }

int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

constexpr const char16_t* kAccentedNames[80] = {
    u"Aacute", u"Acircumflex", u"Adieresis", u"Agrave", u"Aring", u"Atilde", u"Ccedilla", u"Eacute",
    u"Ecircumflex", u"Edieresis", u"Egrave", u"Eth", u"Euro", u"Iacute", u"Icircumflex", u"Idieresis",
    u"Igrave", u"Ntilde", u"Oacute", u"Ocircumflex", u"Odieresis", u"Ograve", u"Otilde", u"Scaron",
    u"Thorn", u"Uacute", u"Ucircumflex", u"Udieresis", u"Ugrave", u"Yacute", u"Ydieresis", u"Zcaron",
    u"aacute", u"acircumflex", u"adieresis", u"agrave", u"aring", u"atilde", u"brokenbar", u"ccedilla",
    u"copyright", u"degree", u"divide", u"eacute", u"ecircumflex", u"edieresis", u"egrave", u"eth",
    u"iacute", u"icircumflex", u"idieresis", u"igrave", u"logicalnot", u"minus", u"mu", u"multiply",
    u"ntilde", u"oacute", u"ocircumflex", u"odieresis", u"ograve", u"onehalf", u"onequarter", u"onesuperior",
    u"otilde", u"plusminus", u"registered", u"scaron", u"thorn", u"threequarters", u"threesuperior",
    u"trademark", u"twosuperior", u"uacute", u"ucircumflex", u"udieresis", u"ugrave", u"yacute", u"ydieresis",
    u"zcaron",
};

}  // namespace

std::u16string CharStringCommandText(TgtCharStringCommand command) {
  switch (command) {
    case TgtCharStringCommand::MoveTo: return u"moveto";
    case TgtCharStringCommand::LineTo: return u"lineto";
    case TgtCharStringCommand::CurveTo: return u"curveto";
    case TgtCharStringCommand::ClosePath: return u"closepath";
  }
  return {};
}

struct TgtType1Glyphs::Run {
  std::string buf;
  size_t pos = 0;
  double s[kStackSize] = {};
  int n = 0;
  bool first = true;  // no operator but hintmask executed yet
  int32_t lastNumber = 0;
  size_t lastPos = 0;
  int32_t prevOp = -1, curOp = -1;
  bool collecting = false;
  float flex[kFlexValues] = {};
  std::vector<float>* coords = nullptr;
  std::vector<TgtCharStringCommand>* commands = nullptr;
  std::vector<size_t> subrEnds;  // where each spliced subroutine still open ends
  int splices = 0;
  bool done = false;  // endchar, seac, or data that ends early: nothing more is read

  double At(int k) const { return k >= 0 && k < n ? s[k] : 0; }
  void Push(double v) {
    if (n < kStackSize) s[n++] = v;  // a full stack drops the surplus
  }
  void Clear() { n = 0; }
  void Point(TgtCharStringCommand c, double x, double y) {
    commands->push_back(c);
    coords->push_back(static_cast<float>(x));
    coords->push_back(static_cast<float>(y));
  }
};

// ---- the standard character table --------------------------------------------

const std::map<int32_t, std::u16string>& TgtType1Glyphs::StdCharcodeAdobeProperties() {
  static const std::map<int32_t, std::u16string> table = [] {
    std::map<int32_t, std::u16string> t;
    const auto encoding = cfftables::StandardEncoding();
    for (int32_t code = 0; code < 256; ++code)
      if (const uint16_t sid = encoding[static_cast<size_t>(code)])
        t[CodeToKey(code)] = rtl::AsciiToU16(cfftables::StandardString(sid));
    for (int32_t i = 0; i < 80; ++i) t[-1 - i] = kAccentedNames[i];
    return t;
  }();
  return table;
}

int32_t TgtType1Glyphs::CodeToKey(int32_t code) {
  if (code < 0) return code;
  int32_t key = 0, place = 1;
  for (; code > 0; code /= 8, place *= 10) key += (code % 8) * place;
  return key;
}

int32_t TgtType1Glyphs::KeyToCode(int32_t key) {
  if (key < 0) return key;
  int32_t value = 0;
  const std::string digits = std::to_string(key);
  for (char d : digits) value = value * 8 + (d - '0');
  return value;
}

// ---- interpretation ---------------------------------------------------------

TgtType1Glyphs::TgtType1Glyphs() = default;

int32_t TgtType1Glyphs::GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                                       const TgtCFFIndex* globalSubrs, const TgtCFFIndex* localSubrs,
                                       const TgtType1PrivateDict* privateDict, bool AisCFF,
                                       const std::vector<std::string>* subrs, const TgtType1CharStrings* charStrings,
                                       const std::u16string& glyphName) {
  CFFGlobalSubr = globalSubrs;
  CFFLocalSubr = localSubrs;
  FPrivateDictForPFB = privateDict;
  FIsCFFnCFFCID = AisCFF;
  FSubrDictHere = subrs;
  FCharStringsDictHere = charStrings;
  FSkipBytesForPFB = 0;
  if (!AisCFF) {
    FSkipBytesForPFB = 4;
    if (privateDict)
      if (auto it = privateDict->find(u"lenIV"); it != privateDict->end()) FSkipBytesForPFB = it->second;
  }
  if (glyphName.empty() || !charStrings) return 0;
  auto it = charStrings->find(glyphName);
  if (it == charStrings->end() || it->second.empty()) return 0;
  const size_t skip = static_cast<size_t>(std::max(0, FSkipBytesForPFB));
  DecodeCharString(skip < it->second.size() ? std::string_view(it->second).substr(skip) : std::string_view(), coords,
                   commands);
  return static_cast<int32_t>(commands.size());
}

void TgtType1Glyphs::DecodeCharString(std::string_view bytes, std::vector<float>& coords,
                                      std::vector<TgtCharStringCommand>& commands) {
  Run r;
  r.buf.reserve(bytes.size() * 2 + 64);  // room for the usual subroutines
  r.buf = bytes;
  r.coords = &coords;
  r.commands = &commands;
  FCoordPtr = 0;
  FCoordNxt = 0;
  FHintCount = 0;
  FFlexPts = 0;
  FHsbwNsbwFirst = FIsCFFnCFFCID;
  auto p = [&] { return reinterpret_cast<const uint8_t*>(r.buf.data()); };
  {
    while (!r.done && r.pos < r.buf.size()) {
      const int32_t b = p()[r.pos];
      if (b >= 32 || b == 28) {
        const size_t start = r.pos;
        double v = 0;
        if (b == 28) {
          if (r.pos + 3 > r.buf.size()) break;
          v = static_cast<int16_t>(static_cast<uint16_t>(p()[r.pos + 1] << 8 | p()[r.pos + 2]));
          r.pos += 3;
        } else if (b <= 246) {
          v = b - 139;
          r.pos += 1;
        } else if (b <= 254) {
          if (r.pos + 2 > r.buf.size()) break;
          const int32_t b1 = p()[r.pos + 1];
          v = b <= 250 ? (b - 247) * 256 + b1 + 108 : -(b - 251) * 256 - b1 - 108;
          r.pos += 2;
        } else {
          if (r.pos + 5 > r.buf.size()) break;
          const auto* q = p() + r.pos + 1;
          const int32_t i = static_cast<int32_t>(uint32_t{q[0]} << 24 | uint32_t{q[1]} << 16 | uint32_t{q[2]} << 8 | q[3]);
          v = FIsCFFnCFFCID ? i / 65536.0 : i;
          r.pos += 5;
        }
        r.Push(v);
        r.lastNumber = RoundEven(v);
        r.lastPos = start;
        continue;
      }
      r.pos += 1;
      FCoordNxt = 0;
      if (b == 12) {
        if (r.pos >= r.buf.size()) break;
        const int32_t e = p()[r.pos++];
        r.prevOp = r.curOp;
        r.curOp = 1200 + e;
        if (!FHsbwNsbwFirst && e != 7) continue;
        Escape(r, e);
      } else {
        r.prevOp = r.curOp;
        r.curOp = b;
        if (b == 0) continue;
        if (!FHsbwNsbwFirst && b != 13) continue;
        Operator(r, b);
      }
      // The width rides on the first operator that clears the stack:
      // hintmask, and subroutine calls and returns, leave the flag set.
      if (b != 19 && b != 10 && b != 29 && b != 11) r.first = false;
      FCoordPtr = r.n;
    }
  }
  FCoordPtr = r.n;
}

void TgtType1Glyphs::Operator(Run& r, int32_t op) {
  using C = TgtCharStringCommand;
  const int n = r.n;
  int k = 0;
  // Three relative points of a curve from the current point.
  auto curve = [&](double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
    const double x1 = FX + dx1, y1 = FY + dy1, x2 = x1 + dx2, y2 = y1 + dy2;
    FX = x2 + dx3, FY = y2 + dy3;
    r.commands->push_back(C::CurveTo);
    for (double v : {x1, y1, x2, y2, FX, FY}) r.coords->push_back(static_cast<float>(v));
  };
  auto moveTo = [&](double dx, double dy) {
    FX += dx, FY += dy;
    if (r.collecting) {
      if (FFlexPts + 2 <= kFlexValues) {
        r.flex[FFlexPts++] = static_cast<float>(FX);
        r.flex[FFlexPts++] = static_cast<float>(FY);
      }
      return;
    }
    FXS = FX, FYS = FY;
    r.Point(C::MoveTo, FX, FY);
  };
  switch (op) {
    case 1: case 3: case 18: case 23:  // hstem vstem hstemhm vstemhm
      FHintCount += n / 2;
      break;
    case 4:  // vmoveto
      if (!r.collecting && r.first && n == 2) k = 1;
      moveTo(0, r.At(k));
      break;
    case 22:  // hmoveto
      if (!r.collecting && r.first && n == 2) k = 1;
      moveTo(r.At(k), 0);
      break;
    case 21:  // rmoveto
      if (!r.collecting && r.first && n == 3) k = 1;
      moveTo(r.At(k), r.At(k + 1));
      break;
    case 5:  // rlineto
      for (int i = RoundEven(n / 2.0); i > 0; --i, k += 2) {
        FX += r.At(k), FY += r.At(k + 1);
        r.Point(C::LineTo, FX, FY);
      }
      break;
    case 6: case 7: {  // hlineto vlineto
      bool horizontal = op == 6;
      for (; k < n; ++k, horizontal = !horizontal) {
        (horizontal ? FX : FY) += r.s[k];
        r.Point(C::LineTo, FX, FY);
      }
      break;
    }
    case 8:  // rrcurveto
      for (int i = RoundEven(n / 6.0); i > 0; --i, k += 6)
        curve(r.At(k), r.At(k + 1), r.At(k + 2), r.At(k + 3), r.At(k + 4), r.At(k + 5));
      break;
    case 9:  // closepath
      // Type 1's closepath leaves the current point where the path was:
      // the next rmoveto is relative to it, not to the subpath's start.
      if (FXS != -1) r.Point(C::LineTo, FXS, FYS);
      FXS = -1;
      break;
    case 10: case 29:
      CallSubroutine(r, op);
      return;  // the stack is as the call left it
    case 11:
      return;
    case 13:  // hsbw
      // y stays: 0 at the start of a glyph, the accent's offset in seac.
      FX += r.At(0);
      FHsbwNsbwFirst = true;
      r.Point(C::MoveTo, FX, FY);
      break;
    case 14:
      EndChar(r);
      return;
    case 19: case 20: {  // hintmask cntrmask
      FHintCount += RoundEven(n / 2.0);
      const size_t bytes = FHintCount > 0 ? static_cast<size_t>(FHintCount + 7) / 8 : 0;
      if (r.pos + bytes > r.buf.size()) r.done = true;
      r.pos += bytes;
      break;
    }
    case 24: {  // rcurveline
      for (int i = RoundEven((n - 2) / 6.0); i > 0; --i, k += 6)
        curve(r.At(k), r.At(k + 1), r.At(k + 2), r.At(k + 3), r.At(k + 4), r.At(k + 5));
      FX += r.At(k), FY += r.At(k + 1);
      r.Point(C::LineTo, FX, FY);
      break;
    }
    case 25: {  // rlinecurve
      for (int i = RoundEven((n - 6) / 2.0); i > 0; --i, k += 2) {
        FX += r.At(k), FY += r.At(k + 1);
        r.Point(C::LineTo, FX, FY);
      }
      curve(r.At(k), r.At(k + 1), r.At(k + 2), r.At(k + 3), r.At(k + 4), r.At(k + 5));
      break;
    }
    case 26:  // vvcurveto
      if (n % 2 == 1) FX += r.At(k++);
      for (; k < n; k += 4) curve(0, r.At(k), r.At(k + 1), r.At(k + 2), 0, r.At(k + 3));
      break;
    case 27:  // hhcurveto
      if (n % 2 == 1) FY += r.At(k++);
      for (; k < n; k += 4) curve(r.At(k), 0, r.At(k + 1), r.At(k + 2), r.At(k + 3), 0);
      break;
    case 30: case 31: {  // vhcurveto hvcurveto
      bool vertical = op == 30;
      for (; n - k > 3; k += 4, vertical = !vertical) {
        const double last = n - k - 4 == 1 ? r.At(k + 4) : 0;
        if (vertical)
          curve(0, r.At(k), r.At(k + 1), r.At(k + 2), r.At(k + 3), last);
        else
          curve(r.At(k), 0, r.At(k + 1), r.At(k + 2), last, r.At(k + 3));
      }
      break;
    }
    default:
      break;
  }
  r.Clear();
}

void TgtType1Glyphs::Escape(Run& r, int32_t op) {
  using C = TgtCharStringCommand;
  const int n = r.n;
  auto curves = [&](const double (&pts)[12]) {
    for (int c = 0; c < 2; ++c) {
      r.commands->push_back(C::CurveTo);
      for (int i = 0; i < 6; ++i) r.coords->push_back(static_cast<float>(pts[c * 6 + i]));
    }
    FX = pts[10], FY = pts[11];
  };
  switch (op) {
    case 7:  // sbw
      FX = FXS = r.At(0);
      FY = FYS = r.At(1);
      FHsbwNsbwFirst = true;
      break;
    case 6:
      Seac(r);
      return;
    case 12:  // div
      if (n >= 2) {
        if (r.s[n - 1] == 0) throw ExFontProgram(std::u16string(u"Floating point division by zero"));
        r.s[n - 2] /= r.s[n - 1];
        r.n -= 1;
      }
      return;
    case 16:  // callothersubr
      FlexControl(r, r.lastNumber);
      break;
    case 17:  // pop
      if (r.n > 0) r.n -= 1;
      return;
    case 34: {  // hflex
      const double x0 = FX, y0 = FY;
      double p[12];
      p[0] = x0 + r.At(0), p[1] = y0;
      p[2] = p[0] + r.At(1), p[3] = p[1] + r.At(2);
      p[4] = p[2] + r.At(3), p[5] = p[3];
      p[6] = p[4] + r.At(4), p[7] = p[5];
      p[8] = p[6] + r.At(5), p[9] = y0;
      p[10] = p[8] + r.At(6), p[11] = y0;
      curves(p);
      break;
    }
    case 35: {  // flex
      double p[12], x = FX, y = FY;
      for (int i = 0; i < 12; i += 2) {
        x += r.At(i), y += r.At(i + 1);
        p[i] = x, p[i + 1] = y;
      }
      curves(p);
      break;
    }
    case 36: {  // hflex1
      const double y0 = FY;
      double p[12];
      p[0] = FX + r.At(0), p[1] = FY + r.At(1);
      p[2] = p[0] + r.At(2), p[3] = p[1] + r.At(3);
      p[4] = p[2] + r.At(4), p[5] = p[3];
      p[6] = p[4] + r.At(5), p[7] = p[5];
      p[8] = p[6] + r.At(6), p[9] = p[7] + r.At(7);
      p[10] = p[8] + r.At(8), p[11] = y0;
      curves(p);
      break;
    }
    case 37: {  // flex1
      const double x0 = FX, y0 = FY;
      double p[12], x = FX, y = FY, dx = 0, dy = 0;
      for (int i = 0; i < 10; i += 2) {
        x += r.At(i), y += r.At(i + 1);
        dx += r.At(i), dy += r.At(i + 1);
        p[i] = x, p[i + 1] = y;
      }
      if (std::fabs(dx) > std::fabs(dy))
        p[10] = x + r.At(10), p[11] = y0;
      else
        p[10] = x0, p[11] = y + r.At(10);
      curves(p);
      break;
    }
    default:
      break;
  }
  r.Clear();
}

void TgtType1Glyphs::FlexControl(Run& r, int32_t number) {
  using C = TgtCharStringCommand;
  if (!r.collecting && number >= 0 && number <= 2) {
    r.collecting = true;
    FFlexPts = 0;
    return;
  }
  if (r.collecting && FFlexPts == 14 && number == 0) {
    // The first point is the flex reference point; it is not drawn.
    for (int c = 0; c < 2; ++c) {
      r.commands->push_back(C::CurveTo);
      for (int i = 0; i < 6; ++i) r.coords->push_back(r.flex[2 + c * 6 + i]);
    }
    FX = r.flex[12], FY = r.flex[13];
    r.collecting = false;
  }
}

void TgtType1Glyphs::CallSubroutine(Run& r, int32_t op) {
  if (!FIsCFFnCFFCID) {
    const int32_t number = r.lastNumber;
    if (op == 10 && number >= 0 && number <= 2 && r.prevOp != 11 && r.n >= 6) {
      FlexControl(r, number);
      r.Clear();
      return;
    }
    if (!FSubrDictHere) return;
    const auto count = static_cast<int64_t>(FSubrDictHere->size());
    if (number < 0 || (op == 29 && number >= count)) ListIndexError();
    if (number > count - 1) return;
    const std::string& entry = (*FSubrDictHere)[static_cast<size_t>(number)];
    const size_t skip = static_cast<size_t>(std::max(0, FSkipBytesForPFB));
    if (entry.size() <= skip) return;
    Splice(r, std::string_view(entry).substr(skip));
    return;
  }
  const TgtCFFIndex* index = op == 10 ? CFFLocalSubr : CFFGlobalSubr;
  if (!index || r.n == 0) return;
  const int32_t count = index->Fcount;
  const int32_t bias = count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
  const double number = std::trunc(r.s[r.n - 1] + bias);
  if (number >= count) return;  // the operand stays
  Splice(r, index->Entry(static_cast<int32_t>(number)));
}

void TgtType1Glyphs::Splice(Run& r, std::string_view subr) {
  const size_t p = std::min(r.lastPos, r.pos), q = r.pos;
  // Subroutines already left are no longer open.
  while (!r.subrEnds.empty() && r.subrEnds.back() <= p) r.subrEnds.pop_back();
  if (static_cast<int>(r.subrEnds.size()) >= kMaxNesting || ++r.splices > kMaxSplices ||
      r.buf.size() - (q - p) + subr.size() > kMaxExpandedBytes) {
    r.done = true;
    return;
  }
  r.buf.replace(p, q - p, subr);
  const int64_t grow = static_cast<int64_t>(subr.size()) - static_cast<int64_t>(q - p);
  for (size_t& e : r.subrEnds) e = static_cast<size_t>(static_cast<int64_t>(e) + grow);
  r.subrEnds.push_back(p + subr.size());
  r.pos = p;
  if (r.n > 0) r.n -= 1;
}

// ---- accented glyphs --------------------------------------------------------

void TgtType1Glyphs::Component(int32_t code, std::vector<float>& coords,
                               std::vector<TgtCharStringCommand>& commands) {
  const auto& table = StdCharcodeAdobeProperties();
  auto name = table.find(CodeToKey(code));
  if (name == table.end() || !FCharStringsDictHere) ItemNotFound();
  auto bytes = FCharStringsDictHere->find(name->second);
  if (bytes == FCharStringsDictHere->end()) ItemNotFound();
  const size_t skip = static_cast<size_t>(std::max(0, FSkipBytesForPFB));
  const std::string_view charString =
      skip < bytes->second.size() ? std::string_view(bytes->second).substr(skip) : std::string_view();
  if (FAccentDepth >= kMaxNesting) return;
  ++FAccentDepth;
  try {
    DecodeCharString(charString, coords, commands);
  } catch (...) {
    --FAccentDepth;
    throw;
  }
  --FAccentDepth;
}

void TgtType1Glyphs::Seac(Run& r) {
  using C = TgtCharStringCommand;
  const double adx = r.At(1), ady = r.At(2);
  const int32_t bchar = RoundEven(r.At(3)), achar = RoundEven(r.At(4));
  std::vector<float> baseCoords, accentCoords;
  std::vector<TgtCharStringCommand> baseCommands, accentCommands;
  const double x0 = FX;
  FY = 0;
  Component(bchar, baseCoords, baseCommands);
  r.Point(C::MoveTo, 0, 0);
  FX = x0 + adx, FY = ady;
  Component(achar, accentCoords, accentCommands);
  r.coords->insert(r.coords->end(), baseCoords.begin(), baseCoords.end());
  r.commands->insert(r.commands->end(), baseCommands.begin(), baseCommands.end());
  r.coords->insert(r.coords->end(), accentCoords.begin(), accentCoords.end());
  r.commands->insert(r.commands->end(), accentCommands.begin(), accentCommands.end());
  r.Clear();
  r.done = true;
}

void TgtType1Glyphs::EndChar(Run& r) {
  using C = TgtCharStringCommand;
  const int k = r.n == 5 ? 1 : 0;
  if (r.n - k == 4) {
    const float ox = static_cast<float>(FX + r.At(k)), oy = static_cast<float>(FY + r.At(k + 1));
    const int32_t bchar = RoundEven(r.At(k + 2)), achar = RoundEven(r.At(k + 3));
    std::vector<float> baseCoords, accentCoords;
    std::vector<TgtCharStringCommand> baseCommands, accentCommands;
    FX = 0, FY = 0;
    Component(bchar, baseCoords, baseCommands);
    r.commands->push_back(C::ClosePath);
    r.Point(C::MoveTo, ox, oy);
    FX = ox, FY = oy;
    Component(achar, accentCoords, accentCommands);
    r.coords->insert(r.coords->end(), baseCoords.begin(), baseCoords.end());
    r.commands->insert(r.commands->end(), baseCommands.begin(), baseCommands.end());
    r.coords->insert(r.coords->end(), accentCoords.begin(), accentCoords.end());
    r.commands->insert(r.commands->end(), accentCommands.begin(), accentCommands.end());
    if (FXS == -1) FXS = FX, FYS = FY;
  } else {
    r.commands->push_back(C::ClosePath);
  }
  r.Clear();
  r.done = true;
}

// ---- outline ----------------------------------------------------------------

TgtGlyphDrawingData TgtType1Glyphs::GetGraphicsPath(const std::u16string&, const std::vector<float>& coords,
                                                    float unitsPerEm, const std::vector<TgtCharStringCommand>& commands,
                                                    float scale) {
  using C = TgtGlyphDrawingCommand;
  TgtGlyphDrawingData out;
  out.Reserve(static_cast<int>(commands.size()));
  size_t i = 0;
  float cx = 0, cy = 0, sx = 0, sy = 0;
  auto X = [&](size_t at) { return static_cast<float>(coords[at] / unitsPerEm * scale); };
  auto Y = [&](size_t at) { return static_cast<float>(-(coords[at] / unitsPerEm * scale)); };
  for (TgtCharStringCommand c : commands) {
    switch (c) {
      case TgtCharStringCommand::MoveTo: {
        if (i + 2 > coords.size()) ListIndexError();
        cx = sx = X(i), cy = sy = Y(i + 1);
        auto& A = out.Append(C::otMoveTo).Arguments;
        A[0] = cx, A[1] = cy;
        i += 2;
        break;
      }
      case TgtCharStringCommand::LineTo:
        if (i + 2 <= coords.size()) {
          const float x = X(i), y = Y(i + 1);
          auto& A = out.Append(C::otLineTo).Arguments;
          A[0] = cx, A[1] = cy, A[2] = x, A[3] = y;
          cx = x, cy = y;
        }
        i += 2;
        break;
      case TgtCharStringCommand::CurveTo: {
        if (i + 6 > coords.size()) ListIndexError();
        auto& A = out.Append(C::otCurveTo).Arguments;
        A[0] = cx, A[1] = cy;
        for (size_t j = 0; j < 6; j += 2) A[2 + j] = X(i + j), A[3 + j] = Y(i + j + 1);
        cx = static_cast<float>(A[6]), cy = static_cast<float>(A[7]);
        i += 6;
        break;
      }
      case TgtCharStringCommand::ClosePath: {
        auto& A = out.Append(C::otClosePath).Arguments;
        A[0] = cx, A[1] = cy, A[2] = sx, A[3] = sy;
        break;
      }
    }
  }
  return out;
}

}  // namespace pdf
