#pragma once
// The objects of a PDF file for the corpus tests, read without the document
// reader: the parser runs over the file from its first byte, each
// "n g obj" keeps its object (a later one of the same number replaces an
// earlier), and object streams give the numbers the file has not given
// directly.
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/collection.h"
#include "pdf/core/containers.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/xref.h"

namespace testobjects {

using namespace pdf;

class ObjectScan {
 public:
  explicit ObjectScan(const std::string& bytes) : mem_(bytes), xref_(&doc_, nullptr) {}

  void Run() {
    // A file stream's sub-streams keep positions of their own, so stream
    // data can be read after the parser has gone on.
    TgtPDParser parser(&xref_, new TgtPDLexer(new TgtFileStream(mem_, 0, mem_.Size(), false), true), true);
    std::vector<TgtPDObjectPtr> last;  // the two tokens before "obj"
    for (;;) {
      TgtPDObjectPtr o = parser.GetObject();
      if (o->IsEOF()) break;
      if (o->IsCommand("obj") && last.size() == 2 && last[0]->IsInteger() && last[1]->IsInteger()) {
        const auto n = static_cast<int32_t>(static_cast<TgtPDInteger*>(last[0].get())->GetValue());
        TgtPDObjectPtr value = parser.GetObject();
        if (value->IsEOF()) break;
        Keep(n, std::move(value), true);
        last.clear();
        continue;
      }
      last.push_back(std::move(o));
      if (last.size() > 2) last.erase(last.begin());
    }
    const std::set<int32_t> direct = numbers_;
    for (int32_t n : direct) {
      TgtPDBaseObject* o = doc_.GetObject(n);
      if (!o || !o->IsStream() || !static_cast<TgtPDStream*>(o)->Isof("ObjStm")) continue;
      try {
        Unpack(*static_cast<TgtPDStream*>(o));
      } catch (const std::exception&) {
        // Data that fails to decode gives no objects.
      }
    }
  }

  TgtPDBaseDoc& Doc() { return doc_; }
  const std::set<int32_t>& Numbers() const { return numbers_; }

 private:
  void Keep(int32_t n, TgtPDObjectPtr value, bool replace) {
    if (n <= 0 || value->IsError()) return;
    if (numbers_.count(n)) {
      if (!replace) return;
      doc_.GetCollection()->Extract(n);
    }
    value->SetObjNumber(n);
    value->SetGenNumber(0);
    doc_.AddToCollection(std::move(value));
    numbers_.insert(n);
  }

  void Unpack(TgtPDStream& s) {
    const TgtPDBaseObject* first = s.GetDict()->LookUp("First");
    if (!first || !first->IsInteger()) return;
    const int64_t start = static_cast<const TgtPDInteger*>(first)->GetValue();
    std::string data;
    s.Reset();
    uint8_t buf[4096];
    for (uint32_t got; (got = s.Read(buf, sizeof buf)) > 0 && data.size() < (64u << 20);)
      data.append(reinterpret_cast<char*>(buf), got);
    if (start < 0 || static_cast<size_t>(start) > data.size()) return;
    std::istringstream header(data.substr(0, static_cast<size_t>(start)));
    rtl::MemoryStream objects(std::move(data));
    int64_t n, offset;
    while (header >> n >> offset) {
      if (offset < 0 || start + offset >= objects.Size()) continue;
      // From the object's offset to the end of the data.
      auto* text = new TgtMemoryStream(&objects, start + offset, 0, false, false);
      TgtPDParser parser(&xref_, new TgtPDLexer(text, true), false);
      Keep(static_cast<int32_t>(n), parser.GetObject(), false);
    }
  }

  rtl::MemoryStream mem_;
  TgtPDBaseDoc doc_;
  TgtPDXRef xref_;
  std::set<int32_t> numbers_;
};

}  // namespace testobjects
