// Document outlines from the table-of-contents items, and embedded files.
#include <algorithm>
#include <functional>
#include <vector>

#include "pdfwriter/common/object_writer.h"
#include "pdfwriter/common/syntax.h"
#include "pdfwriter/common/texts.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace pdfwriter {

namespace {

std::u16string Trimmed(const std::u16string& text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

}  // namespace

void TgtCustomPDFEngine::AttachFile(const std::u16string& folder, const std::u16string& name,
                                    const std::u16string& description) {
  if (folder.empty() || name.empty() || description.empty()) return;
  FAttachDocumemetFileList.emplace_back(name, folder);
  FAttachDocumemetDescriptionList.emplace_back(name, description);
  FAttachFiles = true;
}

void TgtCustomPDFEngine::AttachFile(const std::u16string& folder, const std::u16string& name) {
  if (folder.empty() || name.empty()) return;
  FAttachDocumemetFileList.emplace_back(name, folder);
  FAttachFiles = true;
}

int32_t TgtCustomPDFEngine::WriteAttachments() {
  const int32_t names = NextObjectNumber();
  const int32_t tree = NextObjectNumber();
  auto literal = [&](const std::string& bytes, int32_t objNo) {
    return "(" + EscapeLiteralBytes(EncryptObjectString(bytes, objNo, 0)) + ")";
  };
  // Name-tree keys with their file specifications.
  std::vector<std::pair<std::string, int32_t>> keys;
  int count = 0;
  for (const auto& [name, folder] : FAttachDocumemetFileList) {
    ++count;
    // The file is read whole; one that cannot be read is left out rather
    // than named with a file specification pointing nowhere.
    rtl::MemoryStream data;
    try {
      data.LoadFromFile(rtl::ToUtf8(folder + u"/" + name));
    } catch (rtl::Exception& error) {
      if (OnErrorMessage) OnErrorMessage(this, error);
      continue;
    } catch (const std::exception&) {
      continue;
    }
    const int32_t fileSpecNo = NextObjectNumber();
    const int32_t file = NextObjectNumber();
    const std::string size = std::to_string(data.Size());
    FWriter->WriteObject("/Type /EmbeddedFile/Length " + size + "/Params <</ModDate " +
                             literal(CurrentCreationDateText(), file) + "/Size " + size + ">>" + kCRLF,
                         file, false);
    EncryptObjectStream(data, data.Size(), 0, file);
    FWriter->WriteStreamData(data.Bytes());

    const std::string fileName = TextStringBytes(name);
    std::string body = "/F" + literal(fileName, fileSpecNo) + "/Type/Filespec/EF<</F " + std::to_string(file) +
                       " 0 R/UF " + std::to_string(file) + " 0 R>>" + kCRLF + "/AFRelationship/Alternative/UF" +
                       literal(fileName, fileSpecNo);
    for (const auto& [described, description] : FAttachDocumemetDescriptionList) {
      if (described != name) continue;
      body += " /Desc" + literal(TextStringBytes(description), fileSpecNo);
      break;
    }
    FWriter->WriteObject(body + kCRLF, fileSpecNo, true);
    keys.emplace_back(TextStringBytes(u"Untitled Object" + rtl::FromUtf8(std::to_string(count))), fileSpecNo);
  }
  // A name tree's keys must be in byte order ("...Object10" before
  // "...Object2"), or readers miss the files past the ninth.
  std::sort(keys.begin(), keys.end());
  std::string entries;
  for (const auto& [key, fileSpecNo] : keys) entries += literal(key, tree) + " " + ObjectReference(fileSpecNo);
  FWriter->WriteObject("<</Names[" + entries + "]>>", tree, true);
  FWriter->WriteObject("<</EmbeddedFiles " + ObjectReference(tree) + ">>", names, true);
  return names;
}

std::string TgtCustomPDFEngine::OutlineItemEntries(const docengine::TgtTOCItem& item, int32_t objNo) {
  std::string body = "/Title <" + EncodeTextString(item.Title(), objNo) + ">";
  const std::u16string url = Trimmed(item.URL());
  if (!url.empty()) {
    body += "/A <</S /URI /URI<" + rtl::BytesToHex(EncryptObjectString(rtl::ToUtf8(url), objNo, 0)) + "> >>";
  } else if (item.PageNumber() >= 1 && item.PageNumber() <= static_cast<int>(FPageList.size()) &&
             FPageList[item.PageNumber() - 1]) {
    body += "/Dest [" + ObjectReference(FPageList[item.PageNumber() - 1]->ObjNo) + " /XYZ " +
            FormatNumber(ToPageX(item.X())) + " " + FormatNumber(ToPageY(item.PageNumber(), item.Y())) + " null]";
  }
  return body;
}

void TgtCustomPDFEngine::WriteOutlines() {
  const docengine::TgtTOCItemList& items = *TOCItemList();
  const int n = static_cast<int>(items.size());
  auto nextWithParent = [&](int after, int parent) {
    for (int i = after + 1; i < n; ++i)
      if (items[i]->ParentNode() == parent) return i;
    return -1;
  };

  // Writes the level starting at `start`; answers its first and last
  // numbers and counts its items into `counter`.
  std::function<void(int, int32_t, int32_t, int, int&, int32_t&, int32_t&)> level =
      [&](int start, int32_t startNo, int32_t parentNo, int depth, int& counter, int32_t& firstNo, int32_t& lastNo) {
        int current = start;
        int32_t currentNo = startNo;
        int32_t prevNo = 0;
        firstNo = currentNo;
        while (current >= 0) {
          const docengine::TgtTOCItem& item = *items[current];
          std::string body = OutlineItemEntries(item, currentNo);
          body += "/Parent " + ObjectReference(parentNo);
          if (prevNo > 0) body += "/Prev " + ObjectReference(prevNo);
          const int next = nextWithParent(current, items[current]->ParentNode());
          int32_t nextNo = 0;
          if (next >= 0) {
            nextNo = NextObjectNumber();
            ++counter;
            body += "/Next " + ObjectReference(nextNo);
          }
          const int child = nextWithParent(current, current);
          if (child >= 0 && depth < kMaxOutlineDepth) {
            int childCount = 1;
            int32_t childFirst = 0, childLast = 0;
            level(child, NextObjectNumber(), currentNo, depth + 1, childCount, childFirst, childLast);
            // Nested items start closed, top-level ones open.
            body += "/First " + ObjectReference(childFirst) + "/Last " + ObjectReference(childLast) + "/Count " +
                    (item.ParentNode() == -1 ? "" : "-") + std::to_string(childCount);
          }
          FWriter->WriteObject(body + kCRLF, currentNo, true);
          lastNo = currentNo;
          prevNo = currentNo;
          current = next;
          currentNo = nextNo;
        }
      };

  const int first = nextWithParent(-1, -1);
  int counter = 1;
  int32_t firstNo = 0, lastNo = 0;
  if (first >= 0) level(first, NextObjectNumber(), FOutlines, 0, counter, firstNo, lastNo);
  if (first < 0) counter = 0;
  FWriter->WriteObject((first >= 0 ? "/First " + ObjectReference(firstNo) + "/Last " + ObjectReference(lastNo) : "") +
                           "/Count " + std::to_string(counter) + kCRLF,
                       FOutlines, true);
}

}  // namespace pdfwriter
