#pragma once
// How close one page text comes to another (pdftotext's, as the reference):
// both NFKC-normalised with every white space and format character (the
// embedding marks pdftotext puts around right-to-left lines) removed, then
//   recall = sum over characters of min(count in ours, count in theirs)
//            / the reference's number of characters (1 for an empty one);
//   order  = the longest common subsequence over the longer length (1 when
//            both are empty).
// Layout tools pad columns with blanks where we put a tab or one blank, so
// only characters count; NFKC makes ligature glyphs equal to their letters.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// NFKC, white space and format characters removed, as code points.
std::u32string NormalizeForDiff(std::string_view utf8);

struct TextScore {
  double recall = 1, order = 1;
  size_t ours = 0, theirs = 0;  // characters after normalisation
  size_t common = 0;            // the multiset intersection
};
// Order is computed only when wanted (it costs n * m / 64).
TextScore ScoreText(std::string_view ours, std::string_view reference, bool order = true);

// Words: runs between white space after the normalisation above (format
// characters dropped, not taken as breaks), compared as multisets over the
// whole text, so a word split or glued by a wrong space counts as missed
// wherever the page breaks fall:
//   recall = sum over words of min(count in ours, count in theirs)
//            / the reference's number of words (1 for none).
struct WordScore {
  double recall = 1;
  size_t ours = 0, theirs = 0, common = 0;  // words
};
WordScore ScoreWords(std::string_view ours, std::string_view reference);

// A text file split at form feeds (the last, empty piece after the final
// form feed dropped).
std::vector<std::string> SplitPages(const std::string& text);

}  // namespace testsupport
