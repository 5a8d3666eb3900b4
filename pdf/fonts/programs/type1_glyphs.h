#pragma once
// The charstring interpreter of Type 1 and Type 2 (CFF) glyphs: it runs one
// glyph's charstring into absolute points in font units and a list of
// drawing commands, then turns those into an outline in device units with
// y pointing down. Hints are not applied: stems are only counted so that
// hint masks can be skipped. Subroutine calls splice the subroutine's bytes
// into the charstring; flex becomes two curves; accented glyphs are built
// from their two components.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/fonts/programs/cff_data.h"
#include "pdf/fonts/programs/font_engine.h"

namespace pdf {

enum class TgtCharStringCommand : uint8_t { MoveTo, LineTo, CurveTo, ClosePath };
// "moveto", "lineto", "curveto", "closepath".
std::u16string CharStringCommandText(TgtCharStringCommand command);

using TgtType1CharStrings = std::unordered_map<std::u16string, std::string>;
// The Type 1 private dictionary as the interpreter reads it: only "lenIV".
using TgtType1PrivateDict = std::map<std::u16string, int32_t>;

class TgtType1Glyphs {
 public:
  TgtType1Glyphs();

  // Interprets the named glyph, appending to both lists; the number of
  // commands in `commands`, 0 when the glyph has no charstring. Type 2 when
  // AisCFF: the subroutine INDEXes are used; else Type 1 with `subrs` and
  // the private dictionary's lenIV (4 when absent).
  int32_t GetTwoArrLists(std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands,
                         const TgtCFFIndex* globalSubrs, const TgtCFFIndex* localSubrs,
                         const TgtType1PrivateDict* privateDict, bool AisCFF, const std::vector<std::string>* subrs,
                         const TgtType1CharStrings* charStrings, const std::u16string& glyphName);
  // The interpreter proper, on bytes whose lenIV bytes are already removed.
  void DecodeCharString(std::string_view bytes, std::vector<float>& coords,
                        std::vector<TgtCharStringCommand>& commands);
  // The outline of the two lists: X = x / unitsPerEm * scale, Y = -(y / unitsPerEm * scale),
  // in single precision. A "curveto" without six coordinates raises.
  static TgtGlyphDrawingData GetGraphicsPath(const std::u16string& glyphName, const std::vector<float>& coords,
                                             float unitsPerEm, const std::vector<TgtCharStringCommand>& commands,
                                             float scale);

  // The standard character table: StandardEncoding names under their code
  // written in octal and read as decimal, and 80 accented names under -1..-80.
  static const std::map<int32_t, std::u16string>& StdCharcodeAdobeProperties();
  static int32_t CodeToKey(int32_t code);
  static int32_t KeyToCode(int32_t key);

  int32_t SkipbytesForPFB() const { return FSkipBytesForPFB; }
  bool isCFFnCFFCID() const { return FIsCFFnCFFCID; }
  int32_t CoordPtr() const { return FCoordPtr; }
  double X() const { return FX; }
  double Y() const { return FY; }
  double xs() const { return FXS; }
  double ys() const { return FYS; }
  int32_t HintCount() const { return FHintCount; }
  void SetPoint(double x, double y) { FX = x, FY = y; }

 private:
  struct Run;  // the working state of one charstring
  void Operator(Run& r, int32_t op);
  void Escape(Run& r, int32_t op);
  void CallSubroutine(Run& r, int32_t op);
  void Splice(Run& r, std::string_view subr);
  void FlexControl(Run& r, int32_t number);
  void Seac(Run& r);
  void EndChar(Run& r);
  // A component of an accented glyph, interpreted into fresh lists.
  void Component(int32_t code, std::vector<float>& coords, std::vector<TgtCharStringCommand>& commands);

  int32_t FSkipBytesForPFB = 0;
  int32_t FINTMinusOne = -1;
  const std::vector<std::string>* FSubrDictHere = nullptr;
  const TgtType1CharStrings* FCharStringsDictHere = nullptr;
  const TgtType1PrivateDict* FPrivateDictForPFB = nullptr;
  const TgtCFFIndex* CFFLocalSubr = nullptr;
  const TgtCFFIndex* CFFGlobalSubr = nullptr;
  bool FIsCFFnCFFCID = false;
  int32_t FSizeCoordsArr = 100;
  int32_t FCoordPtr = 0;
  double FXS = 0, FYS = 0;
  double FX = 0, FY = 0;
  int32_t FFlexPts = 0;
  int32_t FCoordNxt = 0;
  int32_t FHintCount = 0;
  bool FHsbwNsbwFirst = false;
  int FAccentDepth = 0;
};

}  // namespace pdf
