#pragma once
// The rich-text engine's own exception: raised for programming errors, with
// fixed message texts.
#include "platform/rtl/exceptions.h"

namespace richtext {

class EDuvoZareError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

}  // namespace richtext
