// Text items of the second writer: the main writer's text output with the
// few rules of this writer (pdf_engine.h).
#include "docengine/utils.h"
#include "pdfwriter/pdf_fonts.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "pdfwriter/variant/text_analysis.h"

namespace variant {

void TgtCustomPDFEngine::SettleTextFont(graphics::Font& font) {
  if (font.Size() >= 0) return;
  // A negative size is a cell height: the mapper knows the face's points.
  if (auto* mapper = dynamic_cast<TgtMapFont*>(FMapFont.get())) font.SetSize(mapper->GetFontSize(font));
}

double TgtCustomPDFEngine::RunAscentPixels(const pdfwriter::TgtPDFFontInfo& info, double size) const {
  // A face without metrics keeps the default box, whose top is no ascent:
  // its baseline then sits a whole em down, as the main writer's does.
  if (info.FfiFontBBox.Top <= 0) return EngineRules::RunAscentPixels(info, size);
  return size * docengine::PointsToPixels(info.FfiFontBBox.Top) / 1000;
}

}  // namespace variant
