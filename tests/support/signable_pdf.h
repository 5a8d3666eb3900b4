#pragma once
// A minimal one-page PDF with a signature field whose /Sig dictionary has a
// zero-filled /Contents hole and a /ByteRange around it, for tests that sign
// or check signatures (outside tools such as pdfsig judge the result).
#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

class SignablePdf {
 public:
  // subFilter such as "adbe.pkcs7.detached"; the hole holds holeBytes bytes
  // (twice as many hex digits); sigEntries go into the /Sig dictionary
  // before /Contents (e.g. "/Name (Jo) /Reason (Why)").
  explicit SignablePdf(std::string_view subFilter, size_t holeBytes = 8192, std::string_view sigEntries = "");

  // The file with the hole still zero-filled (the byte range is final).
  const std::string& Bytes() const { return bytes_; }
  // The two signed ranges joined: everything but the hole's "<...>".
  std::string SignedBytes() const;
  // The file with the blob's hex digits at the start of the hole; throws
  // std::length_error when the blob does not fit.
  std::string WithSignature(std::string_view blob) const;

 private:
  std::string bytes_;
  size_t holeStart_ = 0;  // offset of "<"
  size_t holeEnd_ = 0;    // offset after ">"
};

}  // namespace testsupport
