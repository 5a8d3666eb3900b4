#pragma once
// FreeType as the judge of our outlines: every glyph of a program, loaded
// unscaled and unhinted, decomposed, its conics raised to cubics and scaled
// as ours are, must have our segment end points and controls and our
// control box.
#include <string>
#include <vector>

namespace pdf {
class TgtBaseFontHandler;
}

namespace fonttest {

struct OracleResult {
  bool opened = false;       // FreeType opened the program
  int compared = 0;          // glyphs FreeType loaded and we compared
  int unloaded = 0;          // glyphs FreeType refused to load
  int failed = 0;            // compared glyphs that differ
  int unnamed = 0;           // CIDs the handler's charset gives no glyph name
  std::vector<std::string> failures;  // at most a few, with the glyph ID
};

// Glyph IDs 0 .. numGlyphs - 1 of `program`, asked of `handler` at size 50
// and 72 dpi; unitsPerEm from FreeType's face.
OracleResult CompareWithFreeType(const std::string& program, pdf::TgtBaseFontHandler& handler,
                                 double tolerance = 0.01);

}  // namespace fonttest

namespace fonttest {

// The same judgement for a CFF program: each glyph FreeType loads is asked
// of `handler` by FreeType's name for it (the first glyph of each name).
OracleResult CompareCFFWithFreeType(const std::string& program, pdf::TgtBaseFontHandler& handler,
                                    double tolerance = 0.01);

}  // namespace fonttest

namespace fonttest {

// The same judgement for a CID-keyed CFF program: each glyph FreeType loads
// is asked of `handler` by its CID. A CID the handler answers with no
// outline at all (its charset names no glyph) is counted as unnamed.
OracleResult CompareCIDWithFreeType(const std::string& program, pdf::TgtBaseFontHandler& handler,
                                    double tolerance = 0.01);

}  // namespace fonttest
