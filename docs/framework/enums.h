#pragma once
// The enumerations the framework, the Word model and its layout share. The
// ordinals are fixed (documents and readers store them); a set of a small
// enumeration is one byte with bit n for ordinal n.
#include <cstdint>

namespace framework {

template <class E>
constexpr uint8_t SetBit(E value) {
  return static_cast<uint8_t>(1u << static_cast<unsigned>(value));
}
template <class E>
constexpr bool InSet(uint8_t set, E value) {
  return (set & SetBit(value)) != 0;
}

enum TgtMeasurementUnit : uint8_t { muPixels, muPoints, muInches, muMM, muTwips, muEMU };
enum TgtDocumentType : uint8_t {
  dtFixed, dtFlow, dtImage, dtComposite, dtSpreadSheet, dtVideo, dtDynamic, dtPresentation
};
enum TgtEngineCapability : uint8_t { ecOpen, ecSave, ecEdit };
using TgtEngineCapabilities = uint8_t;
enum TgtOutputItem : uint8_t { oiElement, oiPage, oiDocument };
enum TgtDocumentOperation : uint8_t { doOpen, doModify, doPrint, doFormFill, doSave, doContentCopy };
enum TgtPenStyle : uint8_t {
  psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};
enum TgtBrushStyle : uint8_t {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
enum TgtFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut, fsColor, fsFontSize };
using TgtFontStyles = uint8_t;
enum TgtFontFamily : uint8_t { ffNil, ffRoman, ffSwiss, ffModern, ffScript, ffDecor, ffTech, ffBidi };
using TgtFontFamilies = uint8_t;
enum TgtImageFormat : uint8_t {
  ifBMP, ifJPEG, ifGIF, ifPNG, ifMetafile, ifCCITT3, ifCCITT4, ifTIFF, ifCustom
};
enum TgtZoomMode : uint8_t { zmActualSize, zmFitPage, zmFitWidth, zmFitHeight, zmCustom };
enum TgtRotationAngle : uint8_t { ra0, raCW90, raCW180, raCW270, raACW90, raACW180, raACW270 };
enum TgtViewerOperation : uint8_t { voFormFilling, voCommenting };
using TgtViewerOperations = uint8_t;
enum TgtDocItemActivity : uint8_t {
  ffaMouseEnter, ffaMouseExit, ffaMouseDown, ffaMouseUp, ffaMouseClick, ffaGotFocus, ffaLostFocus,
  ffaKeyPress, ffaValueChange
};
enum TgtNavPaneVisiblity : uint8_t { npvAuto, npvAlways, npvNever };
enum TgtCombineMode : uint8_t { cmComplement, cmExclude, cmIntersect, cmReplace, cmUnion, cmXor };
enum TgtFillMode : uint8_t { fmAlternate, fmWinding };
enum TgtSigSubfilter : uint8_t { sfX509RsaSha1, sfPkcs7Detached, sfPkcs7Sha1 };
enum TgtSigCertLevel : uint8_t { clNoChange, clFillFormFields, clInsertAnnots };

// The Word model's and the layout's.
enum TgtHAlignment : uint8_t { haLeft, haCenter, haRight, haJustify };
enum TgtVAlignment : uint8_t { vaTop, vaCenter, vaBottom, vaBoth };
enum TgtWidthType : uint8_t { wtAuto, wtUnits, wtFixed, wtPercent, wtNoWidth };
enum TgtTableRegions : uint8_t {
  trBandedColumns, trEvenColumnBanding, trBandedRows, trEvenRowBanding, trFirstRow, trLastRow,
  trFirstColumn, trLastColumn, trTopLeft, trTopRight, trBottomLeft, trBottomRight, trWholeTable
};
enum TgtTableAnchor : uint8_t { taMargin, taPage, taText };
// Scoped: its bare names (Left, Top...) would clash with everything else.
enum class TgtBorderType : uint8_t { Left, Top, Right, Bottom, InsideH, InsideV };
enum TgtStyleType : uint8_t { stParagraph, stCharecter, stLinked, stTable, stNumbering };
enum TgtOrientation : uint8_t { oPortrait, oLandscape };
enum TgtSpacingRule : uint8_t { srAuto, srExact, srAtleast };
enum TgtTextDirection : uint8_t {
  tdLeftToRight, tdLeftToRightRotated, tdRightToLeft, tdRightToLeftRotated, tdTopToBottom,
  tdTopToBottomRotated
};
enum TgtMergeCellsOption : uint8_t { mcoNone, mcoRestart, mcoContinue, mcoEnd };
enum TgtTextAlignment : uint8_t { taBaseline, taSuperscript, taSubscript };
enum TgtBreakType : uint8_t { btNone, btPage, btPara, btLine, btTab, btColumn };
enum TgtTabStopChar : uint8_t { tscNone, tscDot, tscHeavy, tscHyphen, tscMiddleDot, tscUnderscore };
enum TgtTabStopValue : uint8_t { tsvStart, tsvEnd, tsvNum, tsvCenter, tsvBar, tsvClear, tsvDecimal };
enum TgtNumFmt : uint8_t {
  nfBullet, nfDecimal, nfLowerLetter, nfUpperLetter, nfLowerRoman, nfUpperRoman, nfCardinalText
};
enum TgtNumDefType : uint8_t { ndtHybridMultilevel, ndtMultilevel, ndtSingleLevel };
enum TgtNumType : uint8_t { ntAbstract, ntConcrete };
enum TgtDashStyle : uint8_t { dsSolid, dsDash, dsDot, dsDashDot, dsDashDotDot, dsCustom };
enum TgtFieldType : uint8_t {
  ftNotDefined, ftDateTime, ftMerge, ftDocInfo, ftAuthor, ftSubject, ftKeyWords, ftTitle
};
enum TgtFieldFormattingType : uint8_t { fftCharFormat, fftMergeFormat };
enum TgtFieldInstruction : uint8_t { fiNone, fiPage, fiNumPages };
enum TgtDrawingHAlignment : uint8_t { dhaLeft, dhaRight, dhaCenter, dhaInside, dhaOutside, dhaNoAlignment };
enum TgtDrawingVAlignment : uint8_t { dvaTop, dvaCenter, dvaBottom, dvaInside, dvaOutside, dvaNoAlignment };
enum TgtHRelativePosition : uint8_t {
  hrpCharacter, hrpColumn, hrpMargin, hrpLeftMargin, hrpRightMargin, hrpPage, hrpInsideMargin,
  hrpOutsideMargin
};
enum TgtVRelativePosition : uint8_t {
  vrpLine, vrpBottomMargin, vrpInsideMargin, vrpMargin, vrpTopMargin, vrpOutsideMargin, vrpPage,
  vrpParagraph
};
enum TgtAutoFit : uint8_t { afNoAutoFit, afNormalAutoFit, afShapeAutoFit };
enum TgtResourceLoc : uint8_t { rlFile, rlStream, rlObject, rlExtImgEng };
enum TgtSectionType : uint8_t {
  stNextPage, stOddPageSection, stEvenPageSection, stContinuous, stColumnSection
};
enum TgtPageBorderDisplay : uint8_t { pbdAllPages, pbdFirstPage, pbdNotFirstPage };
enum TgtPageBorderZOrder : uint8_t { pbzBack, pbzFront };
enum TgtPageBorderOffsetFrom : uint8_t { pbofPage, pbofText };
enum TgtWrapText : uint8_t { wtBothSides, wtLargest, wtLeft, wtRight };
enum TgtCauseForCompletion : uint8_t { cfcRegionEnd, cfcObstacleObject };

}  // namespace framework
