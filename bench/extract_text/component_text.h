#pragma once
#include <string>

// The file's text through the document component's SaveAsText (its UTF-16LE
// file timed), as UTF-8 pages in OUT/<name>.txt when OUT is not empty; the
// figures go to stdout as one line. 0, or 1 when the file could not be read.
int ComponentFile(const std::string& file, const std::string& out);
