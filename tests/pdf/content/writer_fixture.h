#pragma once
// Page content written in the tests: a new content stream on a page (after
// the page's own content, which is put between "q" and "Q" so that its
// leftover state cannot move the new drawing), its text, and made pages.
#include <memory>
#include <string>

#include "pdf/content/content_stream.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/streams.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "platform/rtl/streams.h"

namespace writerfixture {

inline pdf::TgtPDStream* NewStream(pdf::TgtPDDocument& doc, const std::string& data) {
  auto dict = std::make_unique<pdf::TgtPDDictionary>(doc.BaseDoc());
  dict->Add("Length", std::make_unique<pdf::TgtPDInteger>(static_cast<int64_t>(data.size())));
  pdf::TgtStreamRef bytes(new pdf::TgtMemoryStream(new rtl::MemoryStream(data), true));
  auto s = std::make_unique<pdf::TgtPDStream>(std::move(bytes), std::move(dict), pdf::NextObjectNumber(doc), 0);
  s->SetIsChanged(true);
  pdf::TgtPDStream* raw = s.get();
  doc.BaseDoc()->AddToCollection(std::move(s));
  return raw;
}

// A writer over a new stream that the page shows last.
inline std::unique_ptr<pdf::TgtPDContentStream> Attach(pdf::TgtPDDocument& doc, pdf::TgtPDPage& page) {
  pdf::TgtPDStream* s = NewStream(doc, "");
  auto ref = [](pdf::TgtPDStream* o) { return std::make_unique<pdf::TgtPDIndirectRef>(o->GetObjNumber(), 0); };
  pdf::TgtPDDictionary* dict = page.Dictionary();
  if (pdf::TgtPDContents* contents = page.Contents()) {
    auto view = [&](pdf::TgtPDStream* o) { return std::make_unique<pdf::TgtPDContentStream>(&doc, o, &page); };
    contents->AddStream(view(NewStream(doc, "q\r\n")), true);
    contents->AddStream(view(NewStream(doc, "\r\nQ\r\n")), false);
    contents->AddStream(view(s), false);
  } else {
    dict->SetKeyValue("Contents", ref(s));
  }
  dict->SetIsChanged(true);
  return std::make_unique<pdf::TgtPDContentStream>(&doc, s, &page);
}

// Everything written so far.
inline std::string Written(pdf::TgtPDContentStream& cs) {
  pdf::TgtPDStream* s = cs.GetStream();
  s->Reset();
  std::string out;
  for (int c; (c = s->GetChar()) >= 0;) out += static_cast<char>(c);
  return out;
}

}  // namespace writerfixture
