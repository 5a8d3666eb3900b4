#include "docs/framework/word_resources.h"

#include "platform/rtl/streams.h"

namespace framework {

namespace {
// Set once when the program starts; never reset per document.
int32_t gLastResourceId = 0;
}  // namespace

TgtResource::TgtResource(std::u16string AResourceName)
    : FResID(++gLastResourceId), FResourceName(std::move(AResourceName)) {}

TgtResource::~TgtResource() = default;

void TgtResource::SetResourceFile(std::u16string value) {
  FResFile = std::move(value);
  FResourceLocation = rlFile;
}

rtl::Stream* TgtResource::ResourceStream() { return FResStream.get(); }

void TgtResource::SetResourceStream(std::unique_ptr<rtl::Stream> value) {
  FResStream = std::move(value);
  FResourceLocation = rlStream;
}

TgtResourceCollection::TgtResourceCollection() = default;
TgtResourceCollection::~TgtResourceCollection() = default;

std::unique_ptr<TgtResource> TgtResourceCollection::AddResource(std::unique_ptr<TgtResource> AResource) {
  if (!AResource) return nullptr;
  const bool named = !AResource->ResourceName().empty();
  if (FById.count(AResource->ResourceId()) || (named && FByName.count(AResource->ResourceName()))) return AResource;
  TgtResource* raw = AResource.get();
  try {
    if (named) FByName.emplace(raw->ResourceName(), raw);
    FById.emplace(raw->ResourceId(), std::move(AResource));
  } catch (...) {
    // Out of memory: leave the collection as it was.
    if (named) FByName.erase(raw->ResourceName());
    if (AResource) return AResource;
  }
  return nullptr;
}

bool TgtResourceCollection::ContainsResource(int32_t AResId) const { return FById.count(AResId) != 0; }

bool TgtResourceCollection::ContainsResource(const std::u16string& AResName) const {
  return FByName.count(AResName) != 0;
}

TgtResource* TgtResourceCollection::GetResource(int32_t AResId) const {
  auto it = FById.find(AResId);
  return it == FById.end() ? nullptr : it->second.get();
}

TgtResource* TgtResourceCollection::GetResource(const std::u16string& AResName) const {
  auto it = FByName.find(AResName);
  return it == FByName.end() ? nullptr : it->second;
}

std::unique_ptr<TgtResource> TgtResourceCollection::RemoveResource(int32_t AResId) {
  auto it = FById.find(AResId);
  if (it == FById.end()) return nullptr;
  std::unique_ptr<TgtResource> out = std::move(it->second);
  FById.erase(it);
  auto named = FByName.find(out->ResourceName());
  if (named != FByName.end() && named->second == out.get()) FByName.erase(named);
  return out;
}

std::unique_ptr<TgtResource> TgtResourceCollection::RemoveResource(const std::u16string& AResName) {
  auto it = FByName.find(AResName);
  if (it == FByName.end()) return nullptr;
  return RemoveResource(it->second->ResourceId());
}

std::vector<std::unique_ptr<TgtResource>> TgtResourceCollection::Clear() {
  std::vector<std::unique_ptr<TgtResource>> out;
  out.reserve(FById.size());
  for (auto& [id, resource] : FById) out.push_back(std::move(resource));
  FById.clear();
  FByName.clear();
  return out;
}

std::vector<TgtResource*> TgtResourceCollection::GetEnumerator() const {
  std::vector<TgtResource*> out;
  out.reserve(FById.size());
  for (const auto& [id, resource] : FById) out.push_back(resource.get());
  return out;
}

}  // namespace framework
