// Outlines of the second writer. The items and their texts are the main
// writer's; the numbering is this file format's own: the items of a level
// take consecutive numbers, then the subtrees of its items follow, from the
// last item's to the first's. Each item is written after its subtree, so the
// deepest objects come first and the root last.
#include <functional>
#include <vector>

#include "pdfwriter/common/syntax.h"
#include "pdfwriter/common/texts.h"
#include "pdfwriter/variant/pdf_engine.h"

namespace variant {

namespace {

struct LevelNumbers {
  int32_t first = 0;
  int32_t last = 0;
  int count = 0;
};

}  // namespace

void TgtCustomPDFEngine::WriteOutlines() {
  const docengine::TgtTOCItemList& items = *TOCItemList();
  // children[i + 1] lists the items whose parent is i, in list order;
  // children[0] the top level. A parent must come before its item.
  std::vector<std::vector<int>> children(items.size() + 1);
  for (size_t i = 0; i < items.size(); ++i) {
    const int parent = items[i]->ParentNode();
    if (parent >= -1 && parent < static_cast<int>(i)) children[parent + 1].push_back(static_cast<int>(i));
  }

  // Only levels recurse, never sibling chains, so the depth bound is the
  // only bound on the stack.
  std::function<LevelNumbers(const std::vector<int>&, int32_t, int)> level =
      [&](const std::vector<int>& chain, int32_t parentNo, int depth) {
        std::vector<int32_t> numbers(chain.size());
        for (int32_t& number : numbers) number = NextObjectNumber();
        for (size_t k = chain.size(); k-- > 0;) {
          const docengine::TgtTOCItem& item = *items[chain[k]];
          std::string body = OutlineItemEntries(item, numbers[k]) + "/Parent " + pdfwriter::ObjectReference(parentNo);
          if (k > 0) body += "/Prev " + pdfwriter::ObjectReference(numbers[k - 1]);
          if (k + 1 < chain.size()) body += "/Next " + pdfwriter::ObjectReference(numbers[k + 1]);
          const std::vector<int>& kids = children[chain[k] + 1];
          if (!kids.empty() && depth < kMaxOutlineDepth) {
            const LevelNumbers sub = level(kids, numbers[k], depth + 1);
            // Top-level items open, deeper ones closed.
            body += "/First " + pdfwriter::ObjectReference(sub.first) + "/Last " +
                    pdfwriter::ObjectReference(sub.last) + "/Count " + (item.ParentNode() == -1 ? "" : "-") +
                    std::to_string(sub.count);
          }
          WriteObject(body + pdfwriter::kCRLF, numbers[k], true);
        }
        return LevelNumbers{numbers.front(), numbers.back(), static_cast<int>(chain.size())};
      };

  std::string root;
  if (!children[0].empty()) {
    const LevelNumbers top = level(children[0], FOutlines, 0);
    root = "/First " + pdfwriter::ObjectReference(top.first) + "/Last " + pdfwriter::ObjectReference(top.last) +
           "/Count " + std::to_string(top.count);
  } else {
    root = "/Count 0";
  }
  WriteObject(root + pdfwriter::kCRLF, FOutlines, true);
}

}  // namespace variant
