// Documents written back as plain text, as the text writer makes them.
//   text_back [--out DIR] FILE...
// Each file goes through the document converter into DIR/<file name
// without its extension>.txt (DIR: the current folder by default, made when
// missing): "Page n" for every page, then the page's lines. A file that
// fails gets one line on standard error naming it and the others still
// convert; each written file gets a line on standard output. Exit status 1
// when any file was not converted, 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "docs/framework/converter.h"
#include "docs/readers/document_classes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  std::string dir = ".";
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) dir = argv[++i];
    else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    } else files.push_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: text_back [--out DIR] FILE...\n");
    return 2;
  }
  readers::RegisterDocumentClasses();
  bool failed = false;
  for (const std::string& file : files) {
    std::string error;
    try {
      framework::TgtDocumentConverter converter;
      const framework::TgtOutputFileList written =
          converter.ConvertToFile(rtl::FromUtf8(file), u".txt", rtl::FromUtf8(dir), u"", u"");
      if (written && written->Count() > 0) {
        for (int k = 0; k < written->Count(); ++k) std::printf("%s\n", rtl::ToUtf8(written->Strings(k)).c_str());
        continue;
      }
      error = "nothing written";
    } catch (const rtl::Exception& e) {
      error = rtl::ToUtf8(e.Message());
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    failed = true;
  }
  return failed ? 1 : 0;
}
