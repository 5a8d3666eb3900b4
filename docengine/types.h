#pragma once
// Geometry and unit types shared by the engine, its settings and its items.
// Every length inside the engine is in engine pixels (screen pixels).

namespace docengine {

struct TgtRect {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  friend bool operator==(const TgtRect&, const TgtRect&) = default;
};

struct TgtPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TgtPoint&, const TgtPoint&) = default;
};

enum TgtUnitType { muPixels, muInches, muMM, muPoints, muTwips };

// Named paper sizes (a table entry each) and Custom.
enum class TgtPaperSize : unsigned char {
  Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
  Folio, Quarto, ps10X14, ps11X17, Note, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet,
  EnvDL, EnvC5, EnvC3, EnvC4, EnvC6, EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch,
  EnvPersonal, FanfoldUS, FanfoldStdGerman, ISOB4, Custom
};

enum TPrinterOrientation { poPortrait, poLandscape };

enum TgtOutputImageFormat { ifBMP, ifJPEG, ifGIF, ifPNG, ifMetafile, ifCCITT3, ifCCITT4 };

enum TgtHAlignment { haLeft, haRight, haCenter, haJustify, haGeneral };

enum TgtTextRenderMode { trmFill, trmStroke, trmFillStroke, trmInvisible };

enum TgtTextRise { trNormal, trSuperscript, trSubscript };

enum TgtBackgroundDisplayType {
  dtTile, dtTopLeft, dtTopCenter, dtTopRight, dtCenterLeft, dtCenter, dtCenterRight,
  dtBottomLeft, dtBottomCenter, dtBottomRight
};

}  // namespace docengine
