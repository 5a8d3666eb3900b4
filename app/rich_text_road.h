#pragma once
// The RTF to PDF road for one file: the report component's control reads
// the RTF and the rich-text render interface paginates it into the PDF
// engine, each page drawn right after the call that finished it. Free of
// widgets, so the tools run it without the window.
#include <functional>
#include <string>

namespace pdfwriter {
class TgtPDFEngine;
}
namespace richtext {
class TCustomRVData;
class TDUZaduzeVavavu;
}

namespace app {

// Converts the RTF `file` into folder + name (the engine adds ".pdf"): the
// engine's page settings go back to their defaults, the report is cleared
// and reads the file with a style sheet of this call's own (one per call
// and thread), and the document gets its name only once complete. A file
// the reader gave up on raises "Cannot read the RTF file: " and the
// reader's code name, and nothing is written; a document that made no page
// raises "No page was produced".
void ConvertRtfFile(pdfwriter::TgtPDFEngine& engine, richtext::TDUZaduzeVavavu& report, const std::u16string& file,
                    const std::u16string& folder, const std::u16string& name);

// The same road for a document that `build` appends to the report's empty
// document (as the RTF import would) instead of a file read.
void ConvertBuiltDocument(pdfwriter::TgtPDFEngine& engine, richtext::TDUZaduzeVavavu& report,
                          const std::function<void(richtext::TCustomRVData&)>& build, const std::u16string& folder,
                          const std::u16string& name);

}  // namespace app
