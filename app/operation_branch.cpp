#include "app/operation_branch.h"

#include <new>

#include "app/run_context.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

namespace app {

RunContext::~RunContext() = default;
OperationBranch::~OperationBranch() = default;
OperationsDocument::~OperationsDocument() = default;

std::u16string ExceptionMessage(const std::exception& e) {
  if (const auto* rtlError = dynamic_cast<const rtl::Exception*>(&e)) return rtlError->Message();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return u"Out of memory";
  return rtl::FromUtf8(e.what());
}

bool OperationBranch::ProcessFile(const std::u16string&, RunContext&) {
  throw rtl::Exception(u"This operation does not work file by file.");
}

void OperationBranch::Run(const std::vector<std::u16string>&, RunContext&) {
  throw rtl::Exception(u"This operation works file by file.");
}

bool UnavailableBranch::ProcessFile(const std::u16string&, RunContext& run) {
  throw rtl::Exception(run.Translate(u"This operation is not available in this version."));
}

void UnavailableBranch::Run(const std::vector<std::u16string>&, RunContext& run) {
  throw rtl::Exception(run.Translate(u"This operation is not available in this version."));
}

}  // namespace app
