#pragma once
// The root of the PDF object and document classes.

namespace pdf {

class TgtObject {
 public:
  TgtObject() = default;
  TgtObject(const TgtObject&) = default;
  TgtObject& operator=(const TgtObject&) = default;
  virtual ~TgtObject() = default;
};

}  // namespace pdf
