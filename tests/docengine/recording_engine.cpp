#include "tests/docengine/recording_engine.h"

#include "docengine/wide_strings.h"
#include "platform/graphics/metafile.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace docengine::testing {

std::string Num(double value) { return rtl::FloatToTextDotA(value); }

namespace {

const char* BandName(TgtBandType band) {
  switch (band) {
    case btContent: return "content";
    case btHeader: return "header";
    case btFooter: return "footer";
    case btWatermark: return "watermark";
    case btStamp: return "stamp";
  }
  return "?";
}

std::string Pt(const TgtPoint& p) { return Num(p.X) + "," + Num(p.Y); }

std::string Fill(const graphics::Brush* brush) { return brush ? " filled" : " unfilled"; }

}  // namespace

class RecordingReplayer : public TgtMetafileReplayer {
 public:
  explicit RecordingReplayer(RecordingEngine& engine) : engine_(engine) {}
  void Execute(const graphics::Metafile& metafile, double x, double y) override {
    engine_.trace.push_back("Replay p" + std::to_string(engine_.CurrentPage()) + " at " + Num(x) + "," + Num(y) +
                            " " +
                            std::to_string(metafile.Width()) + "x" + std::to_string(metafile.Height()));
    if (engine_.onReplay) engine_.onReplay(engine_, metafile);
  }

 private:
  RecordingEngine& engine_;
};

RecordingEngine::RecordingEngine() = default;

void RecordingEngine::UseTestPage() {
  SetMeasurementUnit(muPixels);
  TgtPageSettings& p = Page();
  p.SetPaperSize(TgtPaperSize::Custom);
  p.SetWidth(800);
  p.SetHeight(600);
  p.SetLeftMargin(10);
  p.SetTopMargin(20);
  p.SetRightMargin(30);
  p.SetBottomMargin(40);
  p.SetHeaderHeight(50);
  p.SetFooterHeight(60);
}

std::vector<std::string> RecordingEngine::Lines(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : trace)
    if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
  return out;
}

TgtTextItem* RecordingEngine::AddText(double x, double y, const std::u16string& text) {
  auto item = std::make_unique<TgtTextItem>();
  item->FX = x;
  item->FY = y;
  item->Lines().Add(text);
  return static_cast<TgtTextItem*>(Add(std::move(item)));
}

std::string RecordingEngine::Where() const {
  return std::string(BandName(FBandType)) + " p" + std::to_string(CurrentPage());
}

void RecordingEngine::Log(const std::string& what, const std::string& fields) {
  trace.push_back(what + " " + Where() + (fields.empty() ? "" : " " + fields));
}

void RecordingEngine::StartDocument() {
  trace.push_back("StartDocument pages=" + std::to_string(PageCount()));
  if (onStartDocument) onStartDocument(*this);
}
void RecordingEngine::StartPage() { trace.push_back("StartPage p" + std::to_string(CurrentPage())); }
void RecordingEngine::FinishPage() { trace.push_back("FinishPage p" + std::to_string(CurrentPage())); }
void RecordingEngine::FinishDocument() { trace.push_back("FinishDocument"); }

std::unique_ptr<TgtMetafileReplayer> RecordingEngine::CreateMetafileProcessor() {
  return std::make_unique<RecordingReplayer>(*this);
}

void RecordingEngine::OpenOutputFile(const std::u16string& fileName) {
  trace.push_back("Open " + rtl::ToUtf8(fileName));
}

void RecordingEngine::RenderTextItem(TgtTextItem& item) {
  Log("Text", Num(item.FX) + "," + Num(item.FY) + " '" +
                  rtl::ToUtf8(SubstituteVariables(item.Lines().GetString(0), true)) + "'" +
                  (FIsLastElementInTextList ? " last" : ""));
}
void RecordingEngine::RenderTextBoxItem(TgtTextBoxItem& item) {
  Log("TextBox", Num(item.FX) + "," + Num(item.FY) + " '" + rtl::ToUtf8(item.Lines().GetString(0)) + "'");
}
void RecordingEngine::RenderParagraphItem(TgtParagraphItem& item) {
  Log("Paragraph", "runs=" + std::to_string(item.FParaRunList.size()));
  TgtCustomPlainSheetEngine::RenderParagraphItem(item);
}
void RecordingEngine::RenderImageItem(TgtImageItem& item) {
  Log("Image", Num(item.FX) + "," + Num(item.FY) + " " + Num(item.FWidth) + "x" + Num(item.FHeight) +
                   " index=" + std::to_string(item.FIndexNo));
}
void RecordingEngine::RenderImageStreamItem(TgtImageStream& item) {
  Log("ImageStream", Num(item.FX) + "," + Num(item.FY) + " " + std::to_string(item.FImageWidth) + "x" +
                         std::to_string(item.FImageHeight) + " index=" + std::to_string(item.FIndexNo));
}
void RecordingEngine::RenderTableItem(TgtTableItem& item) {
  Log("Table", "cols=" + std::to_string(item.ColCount()) + " rows=" + std::to_string(item.RowCount() + 1));
  TgtCustomPlainSheetEngine::RenderTableItem(item);
}
void RecordingEngine::RenderUnknownItem(TgtDocumentItem&) { Log("Unknown", ""); }
void RecordingEngine::RenderClipItem(TgtClipItem& item) {
  Log("Clip", "rects=" + std::to_string(item.FNoRects) + " mode=" + std::to_string(item.FMode) +
                  (item.FRestore ? " restore" : ""));
}
void RecordingEngine::RenderPathItem(TgtPathItem& item) {
  Log("Path", "op=" + std::to_string(static_cast<int>(item.FPathOperation)));
}
void RecordingEngine::RenderPolyPolygonItem(TgtPolyPolygonItem& item) {
  Log("PolyPolygon", "polys=" + std::to_string(item.FNoPoly) + " points=" + std::to_string(item.FPoints.size()));
}
void RecordingEngine::RenderEOFItem(TgtEOFItem& item) { Log("EOF", item.FStatus ? "status" : ""); }
void RecordingEngine::RenderPolyDrawItem(TgtPolyDrawItem& item) {
  Log("PolyDraw", "points=" + std::to_string(item.FNoPoints));
}
void RecordingEngine::RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) {
  Log("Line", Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + " w=" + std::to_string(pen.Width()));
}
void RecordingEngine::RenderRectangle(const graphics::Pen&, const graphics::Brush* brush, double x1, double y1,
                                      double x2, double y2) {
  Log("Rectangle", Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + Fill(brush));
}
void RecordingEngine::RenderRoundRect(const graphics::Pen&, const graphics::Brush* brush, double x1, double y1,
                                      double x2, double y2, double cw, double ch) {
  Log("RoundRect", Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + " corner=" + Num(cw) + "x" + Num(ch) +
                       Fill(brush) + " join=" + std::to_string(FPenJoin) + " cap=" + std::to_string(FPenCap));
}
void RecordingEngine::RenderEllipse(const graphics::Pen&, const graphics::Brush* brush, double x1, double y1,
                                    double x2, double y2) {
  Log("Ellipse", Num(x1) + "," + Num(y1) + "-" + Num(x2) + "," + Num(y2) + Fill(brush));
}
void RecordingEngine::RenderPolygon(const TgtPoint*, int count, const graphics::Brush* brush, const graphics::Pen&,
                                    bool closed) {
  Log("Polygon", "n=" + std::to_string(count) + (closed ? " closed" : " open") + Fill(brush));
}
void RecordingEngine::RenderPolyShape(TgtPolyShapeItem& item, bool closed) {
  Log("PolyShape", "shapes=" + std::to_string(item.FShapes.size()) + (closed ? " closed" : " open"));
}
void RecordingEngine::RenderArc(const graphics::Pen&, const TgtPoint& p1, const TgtPoint& p2, const TgtPoint& p3,
                                const TgtPoint& p4) {
  Log("Arc", Pt(p1) + " " + Pt(p2) + " " + Pt(p3) + " " + Pt(p4));
}
void RecordingEngine::RenderPie(const graphics::Pen&, const graphics::Brush* brush, const TgtPoint& p1,
                                const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4) {
  Log("Pie", Pt(p1) + " " + Pt(p2) + " " + Pt(p3) + " " + Pt(p4) + Fill(brush));
}
void RecordingEngine::RenderChord(const graphics::Pen&, const graphics::Brush* brush, const TgtPoint& p1,
                                  const TgtPoint& p2, const TgtPoint& p3, const TgtPoint& p4) {
  Log("Chord", Pt(p1) + " " + Pt(p2) + " " + Pt(p3) + " " + Pt(p4) + Fill(brush));
}
void RecordingEngine::RenderPolyBezier(const TgtPoint*, int count, const graphics::Pen&) {
  Log("PolyBezier", "n=" + std::to_string(count));
}

}  // namespace docengine::testing
