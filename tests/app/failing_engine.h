#pragma once
// A PDF engine whose writing fails once one picture is written, as on a
// full disk, for tests of runs that fail mid-way.
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "pdfwriter/pdf_engine.h"
#include "platform/rtl/exceptions.h"

namespace apptest {

class FailingEngine : public pdfwriter::TgtPDFEngine {
 public:
  bool fail = true;
  bool outOfMemory = false;  // fail with std::bad_alloc instead
  // When set, what this folder holds is noted each time a picture is written.
  std::filesystem::path folder;
  std::vector<std::string> seenWhileWriting;

 protected:
  // JPEG files go in as they are, other pictures as drawn images.
  void RenderImageStreamItem(docengine::TgtImageStream& item) override {
    Writing();
    TgtPDFEngine::RenderImageStreamItem(item);
  }
  void RenderImageItem(docengine::TgtImageItem& item) override {
    Writing();
    TgtPDFEngine::RenderImageItem(item);
  }

 private:
  void Writing() {
    if (!folder.empty()) {
      for (const auto& e : std::filesystem::directory_iterator(folder))
        seenWhileWriting.push_back(e.path().filename().string() + "=" +
                                   std::to_string(std::filesystem::file_size(e.path())));
    }
    if (fail && written_ > 0 && ItemsToRender().Has(docengine::irImage)) {
      if (outOfMemory) throw std::bad_alloc();
      throw rtl::Exception(u"disk full");
    }
    ++written_;
  }

  int written_ = 0;
};

}  // namespace apptest
