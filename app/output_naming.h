#pragma once
// Output file names and the page-range texts typed on the operation pages.
#include <functional>
#include <string>

namespace app {

// The name under which an output is written into folder. Without ask the
// name stands. With ask, an existing file is put to rewrite (the question
// text); Yes keeps the name, No (or no such file) gives the first free name
// among name, "base (2).ext", "base (3).ext" ...
std::u16string FreeOutputName(const std::u16string& folder, const std::u16string& name, bool ask,
                              const std::function<bool(const std::u16string& question)>& rewrite,
                              const std::u16string& questionHead, const std::u16string& questionTail);

// The text without its blanks.
std::u16string NormalizePageRange(const std::u16string& text);

// Whether number is among the pages of range for a document of count pages
// (an empty range is every page). An unreadable range raises the parser's
// error.
bool PageInRange(int count, int number, const std::u16string& range);

}  // namespace app
