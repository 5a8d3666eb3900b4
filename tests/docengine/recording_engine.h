#pragma once
// An output engine for tests: every hook and render operation appends one
// line to a trace (band, page, item class, key fields), so a test can check
// what reached the output and in which order. Paragraphs and tables get
// their own line, then the base engine breaks them into the lines of the
// text items, rectangles, lines and images it renders. Recordings of pages are
// "replayed" by a replayer that only writes a trace line (and runs an
// optional callback that may add items, as a real replay would).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "docengine/plain_sheet.h"

namespace graphics {
class Metafile;
}

namespace docengine::testing {

class RecordingEngine : public TgtCustomPlainSheetEngine {
 public:
  RecordingEngine();

  std::vector<std::string> trace;
  // Pixels on a custom 800 x 600 page with margins 10, 20, 30, 40 and header
  // and footer heights 50 and 60: the content band runs from (10, 70) to
  // (770, 500).
  void UseTestPage();
  // The lines that start with prefix, in order.
  std::vector<std::string> Lines(const std::string& prefix) const;

  // What ShowDefaultSetupDialog answers (2 cancels).
  int setupResult = 1;
  // Called by StartDocument (after its trace line).
  std::function<void(RecordingEngine&)> onStartDocument;
  // Called by each replay after its trace line, with the metafile replayed.
  std::function<void(RecordingEngine&, const graphics::Metafile&)> onReplay;

  // Items go to the current page or band, as a drawing call's would.
  TgtDocumentItem* Add(std::unique_ptr<TgtDocumentItem> item) { return AddDocumentItem(std::move(item)); }
  TgtTextItem* AddText(double x, double y, const std::u16string& text);

  void SetSortText(bool value) { FSortTextItems = value; }
  void SetNoSorting(bool value) { FNoSorting = value; }
  void SetYFactor(double value) { FYFactor = value; }
  void SetCaps(TgtCapabilities value) { SetCapabilities(value); }
  const TgtRect& BandRect() const { return FBandRect; }
  TgtBandType BandType() const { return FBandType; }
  size_t ImageResourceCount() const { return FImageResourceList.size(); }
  std::vector<TgtImageResource>& ImageResources() { return FImageResourceList; }
  int StateCount() const { return FEngineStateList ? static_cast<int>(FEngineStateList->size()) : -1; }
  const TgtItemList* CurrentDocumentItems() const { return FCurrentDocumentItemList; }
  // The current page's or band's items of class T, in order.
  template <class T>
  std::vector<T*> Items() const {
    std::vector<T*> out;
    for (TgtDocumentItem* item : *CurrentDocumentItems())
      if (auto* t = dynamic_cast<T*>(item)) out.push_back(t);
    return out;
  }
  std::vector<TgtHashValue*>& ImageHashes() { return FImageResourceHashList; }
  // Renders the current page's or band's items now, adding their trace lines.
  void RenderCurrentItems() {
    if (FCurrentDocumentItemList) RenderItems(*FCurrentDocumentItemList);
  }

  using TgtCustomDocumentEngine::CreateOutputFile;
  using TgtCustomDocumentEngine::EngineFileNamesList;
  using TgtCustomDocumentEngine::GetPageItem;
  using TgtCustomDocumentEngine::IsPageToRender;
  using TgtCustomDocumentEngine::SortTextItems;
  using TgtCustomDocumentEngine::SubstitutePageNumbers;
  using TgtCustomDocumentEngine::SubstituteVariables;

 protected:
  void StartDocument() override;
  void StartPage() override;
  void FinishPage() override;
  void FinishDocument() override;
  int ShowDefaultSetupDialog() override { return setupResult; }
  std::unique_ptr<TgtMetafileReplayer> CreateMetafileProcessor() override;
  void OpenOutputFile(const std::u16string& fileName) override;

  void RenderTextItem(TgtTextItem& item) override;
  void RenderTextBoxItem(TgtTextBoxItem& item) override;
  void RenderParagraphItem(TgtParagraphItem& item) override;
  void RenderImageItem(TgtImageItem& item) override;
  void RenderImageStreamItem(TgtImageStream& item) override;
  void RenderTableItem(TgtTableItem& item) override;
  void RenderUnknownItem(TgtDocumentItem& item) override;
  void RenderClipItem(TgtClipItem& item) override;
  void RenderPathItem(TgtPathItem& item) override;
  void RenderPolyPolygonItem(TgtPolyPolygonItem& item) override;
  void RenderEOFItem(TgtEOFItem& item) override;
  void RenderPolyDrawItem(TgtPolyDrawItem& item) override;
  void RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) override;
  void RenderRectangle(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                       double y2) override;
  void RenderRoundRect(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                       double y2, double cornerWidth, double cornerHeight) override;
  void RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                     double y2) override;
  void RenderPolygon(const TgtPoint* points, int count, const graphics::Brush* brush, const graphics::Pen& pen,
                     bool closed) override;
  void RenderPolyShape(TgtPolyShapeItem& item, bool closed) override;
  void RenderArc(const graphics::Pen& pen, const TgtPoint& p1, const TgtPoint& p2, const TgtPoint& p3,
                 const TgtPoint& p4) override;
  void RenderPie(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1, const TgtPoint& p2,
                 const TgtPoint& p3, const TgtPoint& p4) override;
  void RenderChord(const graphics::Pen& pen, const graphics::Brush* brush, const TgtPoint& p1, const TgtPoint& p2,
                   const TgtPoint& p3, const TgtPoint& p4) override;
  void RenderPolyBezier(const TgtPoint* points, int count, const graphics::Pen& pen) override;

 private:
  friend class RecordingReplayer;
  // "<band> p<page>" for the line being written.
  std::string Where() const;
  void Log(const std::string& what, const std::string& fields);
};

// Numbers as the trace writes them ("10", "2.5").
std::string Num(double value);

}  // namespace docengine::testing
