#pragma once
// Internal to the gdi library: the registry that owns every context and
// object handed out. Handles are checked against it on every call, so a
// stale handle fails instead of touching freed memory. The lock is
// recursive because the drawing calls measure text through the public calls.
#include <array>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/dc.h"

namespace gdi {

struct ObjectRegistry {
  std::recursive_mutex lock;
  std::unordered_set<GdiObject*> objects;
  std::unordered_set<DC*> contexts;
  // The recorders among them: a deleted object leaves their handle tables
  // (kept apart, so a deletion does not walk every context).
  std::unordered_set<MetafileDC*> recorders;
  std::array<std::unique_ptr<GdiObject>, 20> stock;
  // The 1 x 1 monochrome bitmap a memory context starts with.
  std::unique_ptr<BitmapObject> defaultBitmap;

  static ObjectRegistry& Get();
  ~ObjectRegistry();

  // Stock objects are made on first use; null for numbers without one.
  GdiObject* Stock(int index);
  BitmapObject* DefaultBitmap();

  bool Live(const GdiObject* o) const { return o && objects.count(const_cast<GdiObject*>(o)); }
  bool Live(const DC* dc) const { return dc && contexts.count(const_cast<DC*>(dc)); }
  template <class T>
  T* LiveAs(GdiObject* o, GdiObject::Kind kind) const {
    return Live(o) && o->GetKind() == kind ? static_cast<T*>(o) : nullptr;
  }

  void Retain(GdiObject* o) {
    if (o) ++o->selections_;
  }
  void Release(GdiObject* o);
  void Retain(const DcState& s);
  void Release(const DcState& s);

  // Puts object into the slot, keeping selection counts; the previous one.
  template <class T>
  T* Select(T*& slot, T* object) {
    T* previous = slot;
    if (previous == object) return previous;
    Retain(object);
    slot = object;
    Release(previous);
    return previous;
  }

  template <class T>
  T* Add(std::unique_ptr<T> object) {
    objects.insert(object.get());
    return object.release();
  }

  bool Delete(GdiObject* o);
  void AddContext(DC* dc);  // selects the default objects
  void ReleaseContext(DC* dc);
};

using RegistryLock = std::lock_guard<std::recursive_mutex>;

}  // namespace gdi
