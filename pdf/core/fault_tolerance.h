#pragma once
// Repair of a cross-reference table from a scan of the whole file, for files
// whose cross-reference data is missing or wrong.
#include <memory>

#include "pdf/core/containers.h"

namespace pdf {

class TgtBaseStream;
class TgtPDXRef;

class TgtPDFFaultTolerance {
 public:
  // Clears the table and refills it from every "n g obj" header of the file
  // (the last copy of a number wins) and from the members of the object
  // streams met (for numbers without a header of their own; a later object
  // stream wins). The trailer is the last dictionary after "trailer" or
  // cross-reference stream dictionary holding /Root; without either, one is
  // made from the last /Type /Catalog object (/Root), the last object with
  // /Producer or /Creator and no /Type (/Info) and /Size one above the highest
  // number found. LastObjectNumber rises to that highest number.
  void ReConstructXRefTable(TgtBaseStream* AStream, TgtPDXRef* AXRef);
  bool IsXRefTableReConstructed() const { return FIsXRefTableReConstructed; }
  // The trailer the scan found (nullptr when none); the caller takes it.
  std::unique_ptr<TgtPDDictionary> TakeTrailer() { return std::move(FTrailerDict); }

 private:
  std::unique_ptr<TgtPDDictionary> FTrailerDict;
  bool FIsXRefTableReConstructed = false;
};

}  // namespace pdf
