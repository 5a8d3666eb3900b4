// What the corpus runs of documents share: where a named corpus file lies,
// and a loaded document's paragraphs as texts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/richtext/model/test_document.h"
#include "tests/support/test_support.h"

namespace richtext::test {

// Empty when the corpus is not beside the project.
inline std::filesystem::path Corpus(const char* dir, const char* name) {
  const std::filesystem::path root = testsupport::CorpusDir();
  return root.empty() ? std::filesystem::path() : root / dir / name;
}

// The paragraphs of a document as texts, tabs as "\t".
inline std::vector<std::u16string> Paragraphs(TestDocument& doc) {
  std::vector<std::u16string> paras;
  for (int i = 0; i < doc.ItemCount(); ++i) {
    if (doc.IsParaStart(i) || paras.empty()) paras.emplace_back();
    paras.back() += doc.GetItem(i)->StyleNo == rvsnTab ? u"\t" : doc.GetItemTextW(i);
  }
  return paras;
}

}  // namespace richtext::test
