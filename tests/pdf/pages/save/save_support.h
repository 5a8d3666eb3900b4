#pragma once
// What the page-save tests share: quoting a path for the judge tools' shell
// line and the full save of an edited document.
#include <filesystem>
#include <string>

#include "pdf/core/pd_document.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/page_fixture.h"

namespace savesupport {

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Full save of the edited document: the tree writes its /Kids first.
inline void Save(pagefixture::Doc& d, const std::filesystem::path& out) {
  d.tree->Update();
  d.doc.BaseDoc()->SetSaveOptions("%PDF-1.7\r\n", false, true, false, false, false, false, false, false);
  d.doc.BaseDoc()->SaveDocument(rtl::FromUtf8(out.string()));
}

}  // namespace savesupport
