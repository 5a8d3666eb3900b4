#include "app/rich_text_road.h"

#include <memory>

#include "app/pending_output.h"
#include "docengine/render_interfaces.h"
#include "docengine/settings.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/unicode.h"
#include "richtext/import/rtf_types.h"
#include "richtext/model/engine_error.h"
#include "richtext/tables/printable.h"

namespace app {

namespace {

// The report as the render interface drives it. Each engine page records
// on a canvas of its own, so the report formats the pages that follow on
// the canvas of the page just drawn.
class ReportHelper : public docengine::TgtRichTextReportHelper {
 public:
  explicit ReportHelper(richtext::TDUZaduzeVavavu& report) : r_(report) {}
  void SetMetafileCompatibility(bool value) override { r_.MetafileCompatibility = value; }
  void Init(gdi::Canvas& canvas, int width) override { r_.Init(canvas, width); }
  void FormatNextPage(int maxHeight) override { r_.FormatNextPage(maxHeight); }
  int PagesCount() const override { return r_.PagesCount(); }
  void DrawPage(int page, gdi::Canvas& canvas, bool preview, int height) override {
    r_.DuvoZare().ReportData().PrinterCanvas = &canvas;
    r_.DrawPage(page, canvas, preview, height);
  }

 private:
  richtext::TDUZaduzeVavavu& r_;
};

// The road from an empty report document that `load` fills.
void Render(pdfwriter::TgtPDFEngine& engine, richtext::TDUZaduzeVavavu& report,
            const std::function<void(richtext::TReportDuvoZare&)>& load, const std::u16string& folder,
            const std::u16string& name) {
  // A picture run before leaves its own page size on the engine.
  const docengine::TgtPageSettings defaults;
  engine.SetPage(defaults);
  richtext::TReportDuvoZare& control = report.DuvoZare();
  std::unique_ptr<richtext::TRVStyle> sheet = richtext::MakeSharedStyleSheet();
  struct Release {
    richtext::TDUZaduzeVavavu& r;
    ~Release() {
      r.Clear();
      r.DuvoZare().ReportData().PrinterCanvas = nullptr;
      r.DuvoZare().SetStyle(nullptr);
    }
  } release{report};
  report.Clear();
  control.SetStyle(sheet.get());
  control.RTFReadProperties().SetTextStyleMode(richtext::rvrsAddIfNeeded);
  control.RTFReadProperties().SetParaStyleMode(richtext::rvrsAddIfNeeded);
  load(control);
  control.RVFOptions = richtext::kPreviewRVFOptions;
  PendingOutput output(engine, folder, name);
  engine.Preferences().SetShowSetupDialog(false);
  engine.Preferences().SetOpenAfterCreate(false);
  // Each page is written and freed as the next begins, so a long document
  // holds one page at a time.
  engine.Preferences().SetProcessAfterEachPage(true);
  docengine::TgtDuvoZareInterface render;
  render.SetEngine(&engine);
  ReportHelper helper(report);
  render.RenderDocument(helper);
  if (!output.Written()) throw rtl::Exception(u"No page was produced");
  output.Commit();
}

}  // namespace

void ConvertRtfFile(pdfwriter::TgtPDFEngine& engine, richtext::TDUZaduzeVavavu& report, const std::u16string& file,
                    const std::u16string& folder, const std::u16string& name) {
  Render(
      engine, report,
      [&](richtext::TReportDuvoZare& control) {
        const richtext::TRVRTFErrorCode code = control.RVData->LoadRTF(rtl::ToUtf8(file));
        // A file the reader gave up on would be a partial PDF reported as done.
        if (code != richtext::rtf_ec_OK)
          throw richtext::EDuvoZareError(u"Cannot read the RTF file: " +
                                         rtl::FromUtf8(richtext::RTFErrorCodeName(code)));
      },
      folder, name);
}

void ConvertBuiltDocument(pdfwriter::TgtPDFEngine& engine, richtext::TDUZaduzeVavavu& report,
                          const std::function<void(richtext::TCustomRVData&)>& build, const std::u16string& folder,
                          const std::u16string& name) {
  Render(engine, report, [&](richtext::TReportDuvoZare& control) { build(*control.RVData); }, folder, name);
}

}  // namespace app
