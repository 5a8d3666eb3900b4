#include "tests/support/signable_pdf.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

std::string Padded(std::string text, size_t width) {
  if (text.size() > width) throw std::length_error("byte range too long");
  return text + std::string(width - text.size(), ' ');
}

}  // namespace

SignablePdf::SignablePdf(std::string_view subFilter, size_t holeBytes, std::string_view sigEntries) {
  std::vector<size_t> offsets;
  auto object = [&](const std::string& body) {
    offsets.push_back(bytes_.size());
    bytes_ += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
  };
  bytes_ = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  object("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /SigFlags 3 >> >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>");
  object("<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /F 132 /Rect [0 0 0 0] /P 3 0 R /V 5 0 R >>");

  // The /Sig dictionary: the byte range is written once the offsets are known,
  // in a field of fixed width so that nothing after it moves.
  offsets.push_back(bytes_.size());
  bytes_ += "5 0 obj\n<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /" + std::string(subFilter) +
            " /M (D:20260101120000Z) " + std::string(sigEntries) + (sigEntries.empty() ? "" : " ") + "/Contents ";
  holeStart_ = bytes_.size();
  bytes_ += "<" + std::string(holeBytes * 2, '0') + ">";
  holeEnd_ = bytes_.size();
  bytes_ += " /ByteRange ";
  const size_t rangeAt = bytes_.size();
  constexpr size_t kRangeWidth = 40;
  bytes_ += std::string(kRangeWidth, ' ') + " >>\nendobj\n";

  const size_t xref = bytes_.size();
  bytes_ += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    bytes_ += line;
  }
  bytes_ += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
            std::to_string(xref) + "\n%%EOF\n";

  const std::string range = "[0 " + std::to_string(holeStart_) + " " + std::to_string(holeEnd_) + " " +
                            std::to_string(bytes_.size() - holeEnd_) + "]";
  bytes_.replace(rangeAt, kRangeWidth, Padded(range, kRangeWidth));
}

std::string SignablePdf::SignedBytes() const {
  return bytes_.substr(0, holeStart_) + bytes_.substr(holeEnd_);
}

std::string SignablePdf::WithSignature(std::string_view blob) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (blob.size() * 2 > holeEnd_ - holeStart_ - 2) throw std::length_error("signature too long for the hole");
  std::string out = bytes_;
  size_t at = holeStart_ + 1;
  for (unsigned char c : blob) {
    out[at++] = kHex[c >> 4];
    out[at++] = kHex[c & 15];
  }
  return out;
}

}  // namespace testsupport
