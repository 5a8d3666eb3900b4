#pragma once
// Fonts of the second writer. Its font objects, their measuring, the record
// of used characters and glyphs, the dictionary texts and the TrueType
// programs are the main writer's, byte for byte; the only difference lies in
// how the font streams are stored, which follows the engine's compression
// settings (off: no filter entry, the data as it is).
#include "pdfwriter/common/charsets.h"
#include "pdfwriter/common/cmap_texts.h"
#include "pdfwriter/common/enums.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/pdf_fonts.h"

namespace variant {

using pdfwriter::TgtPDFFont;
using pdfwriter::TgtPDFFontInfo;
using pdfwriter::TgtPDFTTFFont;
using pdfwriter::TgtSortedWordArray;

using pdfwriter::TgtFontEncoding;
using pdfwriter::feCID;
using pdfwriter::feWinAnsi;

using pdfwriter::TgtTTFontEmbedding;
using pdfwriter::etfFull;
using pdfwriter::etfNone;
using pdfwriter::etfSubset;

using pdfwriter::CharsetOfCodePage;
using pdfwriter::CidGlyph;
using pdfwriter::CidWidthsText;
using pdfwriter::EscapeFontName;
using pdfwriter::Hex4;
using pdfwriter::ToUnicodeCMapText;
using pdfwriter::WinAnsiCharacter;

}  // namespace variant
