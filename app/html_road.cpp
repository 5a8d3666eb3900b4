#include "app/html_road.h"

#include "app/pending_output.h"
#include "docengine/render_interfaces.h"
#include "docengine/settings.h"
#include "html/viewer.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/exceptions.h"

namespace app {

std::vector<std::u16string> ConvertHtmlFile(pdfwriter::TgtPDFEngine& engine, html::RARIDAzuvav& viewer,
                                            const std::u16string& file, const std::u16string& folder,
                                            const std::u16string& name) {
  // A picture run before leaves its own page size on the engine.
  const docengine::TgtPageSettings defaults;
  engine.SetPage(defaults);
  std::vector<std::u16string>& notes = viewer.Host().notes;
  const size_t notesBefore = notes.size();
  viewer.Clear();
  try {
    viewer.LoadFromFile(file);
  } catch (const std::exception&) {
    // The file is not read; the empty document makes no page, said below.
  }
  PendingOutput output(engine, folder, name);
  engine.Preferences().SetProcessAfterEachPage(true);
  docengine::TgtHtmlViewInterface render;
  render.SetEngine(&engine);
  render.RenderDocument(viewer);
  if (!output.Written()) throw rtl::Exception(u"No page was produced");
  output.Commit();
  std::vector<std::u16string> made(notes.begin() + static_cast<std::ptrdiff_t>(std::min(notesBefore, notes.size())),
                                   notes.end());
  return made;
}

}  // namespace app
