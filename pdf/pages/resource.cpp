#include "pdf/pages/resource.h"

#include <random>

#include "pdf/core/pd_document.h"

namespace pdf {

namespace {

struct KindNames {
  const char* key;
  const char* prefix;
};

constexpr KindNames kKinds[] = {
    {"ExtGState", "QRGS"}, {"ColorSpace", "QRCS"}, {"Pattern", "QRPtrn"}, {"Shading", "QRShd"},
    {"XObject", "QRXbj"},  {"Font", "QRFnt"},      {"ProcSet", "QRProS"}, {"Properties", "QRProp"},
};

// A clash needs the same ten-digit draw twice; the bound only keeps a
// dictionary that somehow holds every name from looping.
constexpr int kMaxDraws = 64;

}  // namespace

const char* ResourceKey(TgtPDResourceType ResourceType) { return kKinds[ResourceType].key; }

TgtPDResource::TgtPDResource(TgtPDDocument* AParentDoc, TgtPDBaseObject* AResources,
                             TgtPDElement* AParentElement) {
  FParentDoc = AParentDoc;
  FBaseObject = AResources;
  FParentElement = AParentElement;
}

TgtPDDictionary* TgtPDResource::Dictionary() const {
  return FBaseObject && FBaseObject->IsDict() ? static_cast<TgtPDDictionary*>(FBaseObject) : nullptr;
}

TgtPDDictionary* TgtPDResource::GetSubDictionary(TgtPDResourceType ResourceType, bool ACreate) {
  TgtPDDictionary* res = Dictionary();
  if (!res || ResourceType > resProperties) return nullptr;
  const char* key = ResourceKey(ResourceType);
  TgtPDBaseObject* sub = res->LookUp(key);
  if (sub) return sub->IsDict() ? static_cast<TgtPDDictionary*>(sub) : nullptr;
  if (!ACreate) return nullptr;
  auto created = std::make_unique<TgtPDDictionary>(res->GetParentDoc());
  TgtPDDictionary* raw = created.get();
  res->Add(key, std::move(created));
  return raw;
}

std::string TgtPDResource::GetResourceName(TgtPDResourceType ResourceType) {
  static thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int32_t> draw(0, 2147483646);
  const std::string prefix = ResourceType <= resProperties ? kKinds[ResourceType].prefix : "";
  const TgtPDDictionary* existing = GetSubDictionary(ResourceType);
  std::string name;
  for (int i = 0; i < kMaxDraws; ++i) {
    name = prefix + std::to_string(draw(random));
    if (!existing || !existing->LookupRefObj(name)) break;
  }
  return name;
}

}  // namespace pdf
