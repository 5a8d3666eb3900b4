#pragma once
// The base of the non-visual PDF components: the informational About and
// Version texts, which only the derived constructors set.
#include <string>

#include "platform/rtl/classes.h"

namespace pdf {

class TgtPDFBaseComponent : public rtl::Component {
 public:
  using rtl::Component::Component;

  const std::u16string& About() const { return FAbout; }
  void SetAbout(const std::u16string&) {}
  const std::u16string& Version() const { return FVersion; }
  void SetVersion(const std::u16string&) {}

 protected:
  std::u16string FAbout;
  std::u16string FVersion;
};

}  // namespace pdf
