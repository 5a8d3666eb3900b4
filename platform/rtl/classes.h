#pragma once
// Small object bases: a root object, persistent objects with Assign,
// components that free what they own, and collections of owned items.
#include <memory>
#include <string>
#include <vector>

namespace rtl {

class Object {
 public:
  virtual ~Object();
  // The class name for messages ("Cannot assign a X to a Y").
  virtual std::u16string ClassName() const;
};

class Persistent : public Object {
 public:
  // Copies source into this object. The default asks the source to do it and
  // raises ConvertError "Cannot assign a <source> to a <this>" when neither can.
  virtual void Assign(const Persistent& source);

 protected:
  virtual void AssignTo(Persistent& dest) const;
  [[noreturn]] void AssignError(const Persistent* source) const;
};

// An owner frees its children; a child freed first leaves its owner's list.
class Component : public Persistent {
 public:
  explicit Component(Component* owner = nullptr);
  ~Component() override;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Component* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  Component* Components(int index) const;
  Component* FindComponent(const std::u16string& name) const;

  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  long Tag() const { return tag_; }
  void SetTag(long tag) { tag_ = tag; }

  void InsertComponent(Component* child);
  void RemoveComponent(Component* child);

 private:
  Component* owner_ = nullptr;
  std::vector<Component*> components_;
  std::u16string name_;
  long tag_ = 0;
};

class CollectionBase;

class CollectionItem : public Persistent {
 public:
  ~CollectionItem() override;
  CollectionBase* Collection() const { return collection_; }
  int Index() const;
  void SetIndex(int index);
  int ID() const { return id_; }

 private:
  friend class CollectionBase;
  CollectionBase* collection_ = nullptr;
  int id_ = 0;
};

class CollectionBase : public Persistent {
 public:
  CollectionBase();
  ~CollectionBase() override;
  CollectionBase(const CollectionBase&) = delete;
  CollectionBase& operator=(const CollectionBase&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  void Delete(int index);
  void Clear();
  int IndexOf(const CollectionItem* item) const;
  void Move(int from, int to);

 protected:
  CollectionItem& AddItem(std::unique_ptr<CollectionItem> item);
  CollectionItem& InsertItem(int index, std::unique_ptr<CollectionItem> item);
  CollectionItem& ItemAt(int index) const;

 private:
  void CheckIndex(int index) const;
  std::vector<std::unique_ptr<CollectionItem>> items_;
  int nextId_ = 0;
};

// Owns items of type T (T derives from CollectionItem).
template <class T>
class Collection : public CollectionBase {
 public:
  T& Add() { return static_cast<T&>(AddItem(std::make_unique<T>())); }
  T& Insert(int index) { return static_cast<T&>(InsertItem(index, std::make_unique<T>())); }
  T& Items(int index) const { return static_cast<T&>(ItemAt(index)); }
  T& operator[](int index) const { return Items(index); }
};

using TPersistent = Persistent;
using TComponent = Component;
using TCollectionItem = CollectionItem;
template <class T>
using TCollection = Collection<T>;

}  // namespace rtl
