#pragma once
// The HTML to PDF road for one file: the viewer loads the file and the HTML
// render interface plays its pages into the PDF engine, each page written as
// the next begins. Free of widgets, so the tools run it without the window.
#include <string>
#include <vector>

namespace html {
class RARIDAzuvav;
}
namespace pdfwriter {
class TgtPDFEngine;
}

namespace app {

// Converts `file` into folder + name (the engine adds ".pdf"): the engine's
// page settings go back to their defaults, the viewer is cleared and loads
// the file (a failed load leaves it empty, which then makes no page), and
// the document gets its name only once complete. Raises "No page was
// produced" when the document made no page. The viewer's notes made during
// the load and the rendering come back, one line each.
std::vector<std::u16string> ConvertHtmlFile(pdfwriter::TgtPDFEngine& engine, html::RARIDAzuvav& viewer,
                                            const std::u16string& file, const std::u16string& folder,
                                            const std::u16string& name);

}  // namespace app
