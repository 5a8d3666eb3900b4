#pragma once
// qpdf as the judge of opened files: the objects its cross-reference lists
// and each object's value (or kind) in qpdf's JSON, beside the same text made
// from our objects.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pdf/core/objects.h"

namespace pdf {
class TgtPDBaseDoc;
}

namespace qpdfjudge {

// The standard output of a shell command (run under its own `timeout`).
std::string Capture(const std::string& command);

// The in-use objects qpdf lists (qpdf --show-xref): number, generation.
// An encrypted file is read with Password.
std::vector<std::pair<int, int>> InUseObjects(const std::filesystem::path& file, const std::string& Password = "");

// Per object "N G": with Values, the object as canonical JSON (dictionary
// keys sorted, reals to six decimals, every string as "b:" and its bytes in
// hex, streams as their dictionary); otherwise its kind (see Kind).
std::map<std::string, std::string> QpdfObjects(const std::filesystem::path& file, bool Values,
                                               const std::string& Password = "");

// Our object the same ways; nullptr (an absent object) is "null".
std::string Canonical(const pdf::TgtPDBaseObject* o);
std::string Kind(const pdf::TgtPDBaseObject* o);

// Every object qpdf lists in the file, read by the opened doc, against
// qpdf reading it with Password: values (or, without Values, kinds) as
// QpdfObjects gives them, and each stream's data as stored (decrypted)
// beside qpdf's raw data and decoded beside its filtered data; image data,
// which qpdf leaves encoded, only as stored. One line per mismatch.
std::vector<std::string> CompareWithQpdf(pdf::TgtPDBaseDoc& doc, const std::filesystem::path& file,
                                         const std::string& Password, bool Values);

}  // namespace qpdfjudge
