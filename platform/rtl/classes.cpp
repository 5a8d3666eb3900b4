#include "platform/rtl/classes.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/lists.h"
#include "platform/rtl/unicode.h"

namespace rtl {

Object::~Object() = default;

std::u16string Object::ClassName() const {
  int status = 0;
  const char* raw = typeid(*this).name();
  char* demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : raw;
  std::free(demangled);
  size_t colon = name.rfind("::");
  if (colon != std::string::npos) name.erase(0, colon + 2);
  return FromUtf8(name);
}

void Persistent::Assign(const Persistent& source) { source.AssignTo(*this); }

void Persistent::AssignTo(Persistent& dest) const { dest.AssignError(this); }

void Persistent::AssignError(const Persistent* source) const {
  std::u16string from = source ? source->ClassName() : u"nil";
  throw ConvertError(u"Cannot assign a " + from + u" to a " + ClassName());
}

// ---- Component ----

Component::Component(Component* owner) {
  if (owner) owner->InsertComponent(this);
}

Component::~Component() {
  // Children are freed last-first; each removes itself from our list.
  while (!components_.empty()) delete components_.back();
  if (owner_) owner_->RemoveComponent(this);
}

Component* Component::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) ThrowListIndexError(index);
  return components_[static_cast<size_t>(index)];
}

Component* Component::FindComponent(const std::u16string& name) const {
  if (name.empty()) return nullptr;
  for (Component* c : components_) {
    if (c->name_ == name) return c;
  }
  return nullptr;
}

void Component::InsertComponent(Component* child) {
  if (child->owner_) child->owner_->RemoveComponent(child);
  components_.push_back(child);
  child->owner_ = this;
}

void Component::RemoveComponent(Component* child) {
  auto it = std::find(components_.begin(), components_.end(), child);
  if (it != components_.end()) components_.erase(it);
  child->owner_ = nullptr;
}

// ---- Collection ----

CollectionItem::~CollectionItem() = default;

int CollectionItem::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

void CollectionItem::SetIndex(int index) {
  int current = Index();
  if (collection_ && current >= 0 && current != index) collection_->Move(current, index);
}

CollectionBase::CollectionBase() = default;
CollectionBase::~CollectionBase() = default;

void CollectionBase::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) ThrowListIndexError(index);
}

CollectionItem& CollectionBase::AddItem(std::unique_ptr<CollectionItem> item) {
  return InsertItem(Count(), std::move(item));
}

CollectionItem& CollectionBase::InsertItem(int index, std::unique_ptr<CollectionItem> item) {
  if (index < 0 || index > Count()) ThrowListIndexError(index);
  item->collection_ = this;
  item->id_ = nextId_++;
  auto it = items_.insert(items_.begin() + index, std::move(item));
  return **it;
}

CollectionItem& CollectionBase::ItemAt(int index) const {
  CheckIndex(index);
  return *items_[static_cast<size_t>(index)];
}

void CollectionBase::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void CollectionBase::Clear() { items_.clear(); }

int CollectionBase::IndexOf(const CollectionItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

void CollectionBase::Move(int from, int to) {
  CheckIndex(from);
  if (to < 0) to = 0;
  if (to >= Count()) to = Count() - 1;
  auto item = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(item));
}

}  // namespace rtl
