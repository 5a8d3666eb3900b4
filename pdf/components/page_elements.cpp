#include "pdf/components/page_elements.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace pdf {

namespace {

void CheckIndex(int32_t Index, size_t Count) {
  if (Index < 0 || static_cast<size_t>(Index) >= Count)
    throw rtl::ListError(rtl::Format(u"List index out of bounds (%d)", Index));
}

}  // namespace

std::string TgtPDFElementFailure::Describe() const {
  std::string text = "page " + std::to_string(PageNum) + ", image " + std::to_string(ImageNum);
  text += ObjNum >= 0 ? " (object " + std::to_string(ObjNum) + "): " : " (inline): ";
  return text + Message;
}

TgtPDFPageElement* TgtPDFPageElementList::GetItem(int32_t Index) const {
  CheckIndex(Index, FItems.size());
  return FItems[static_cast<size_t>(Index)].get();
}

int32_t TgtPDFPageElementList::Add(std::unique_ptr<TgtPDFPageElement> Element) {
  FItems.push_back(std::move(Element));
  return Count() - 1;
}

void TgtPDFPageElementList::Delete(int32_t Index) {
  CheckIndex(Index, FItems.size());
  FItems.erase(FItems.begin() + Index);
}

void TgtPDFPageElementList::Extract(TgtPDFPageElement* Element) {
  const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& e) { return e.get() == Element; });
  if (it != FItems.end()) FItems.erase(it);
}

}  // namespace pdf
