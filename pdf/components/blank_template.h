#pragma once
// The blank one-page document that page operations open to start a document
// with no pages of its own (its page is deleted straight away), and that
// blank-page insertion copies its page from. The cross-reference offsets
// (10, 59, 138) and startxref (185) match the text byte for byte, so it
// opens without a table rebuild; the page has no boxes.
#include <string_view>

namespace pdf {

inline constexpr std::string_view kBlankDocumentTemplate =
    "%PDF-1.4\r\n"
    "1 0 obj\r\n<</Type /Catalog/Pages 2 0 R>>\r\nendobj\r\n"
    "2 0 obj\r\n<</Type /Pages/Kids [3 0 R]                       /Count 1>>\r\nendobj\r\n"
    "3 0 obj\r\n<</Type /Page/Parent 2 0 R>>\r\nendobj\r\n"
    "xref\r\n0 4\r\n"
    "0000000000 65535 f\r\n0000000010 00000 n\r\n0000000059 00000 n\r\n0000000138 00000 n\r\n"
    "trailer\r\n<</Size 4/Root 1 0 R>>\r\nstartxref\r\n185\r\n%%EOF";

}  // namespace pdf
