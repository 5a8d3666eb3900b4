#pragma once
// The attributes of the last tag read, the index of ids and anchor names,
// and the conversion of file URLs to local paths.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/lists.h"

namespace html {

class TSectionList;

// Attribute symbols the list answers by name: their rows in the attribute
// table the parser reads names with.
namespace attr {
constexpr int Class = 63, ID = 64, Style = 65, Title = 73;
}

struct TAttribute {
  int Which = 0;             // row in the attribute table, 0 when unknown
  std::u16string WhichName;  // the name as read, upper case
  int32_t Value = 0;         // the value's leading number
  bool Percent = false;
  std::u16string Name;       // the value text
  int32_t CodePage = 0;
};

class TAttributeList {
 public:
  // The first attribute of that symbol, or none.
  const TAttribute* Find(int which) const;
  // The class attribute trimmed and lower-cased; several classes joined
  // with "." in sorted order; empty when absent.
  std::u16string TheClass() const;
  // The id attribute lower-cased, looked up once.
  std::u16string TheID() const;
  std::u16string TheTitle() const;
  // One "NAME=value" line per attribute, in order.
  rtl::StringList CreateStringList() const;
  void Clear() {
    items_.clear();
    saveID_.reset();
  }

  void push_back(TAttribute a) { items_.push_back(std::move(a)); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::vector<TAttribute>::const_iterator begin() const { return items_.begin(); }
  std::vector<TAttribute>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<TAttribute> items_;
  mutable std::optional<std::u16string> saveID_;
};

// A document object with an id; its vertical position in the document.
class TIDObject {
 public:
  virtual ~TIDObject() = default;
  virtual int YPosition() const = 0;
};

// An anchor name or id known only by its source position.
class TChPosObj : public TIDObject {
 public:
  TChPosObj(TSectionList* list, int32_t chPos) : ChPos(chPos), List(list) {}
  // The top of the first top-level item whose source reaches the position;
  // 0 when nothing laid out reaches it.
  int YPosition() const override;
  int32_t ChPos;
  TSectionList* List;
};

// Ids and anchor names to their objects; the last definition of a name wins.
// Owns the source-position objects it made; the others belong to the
// document.
class TIDNameList {
 public:
  explicit TIDNameList(TSectionList* ownerList) : OwnerList(ownerList) {}
  void AddObject(const std::u16string& name, TIDObject* object);
  void AddChPosObject(const std::u16string& name, int32_t pos);
  // The name no longer answers with the object (which is going away).
  void RemoveObject(const std::u16string& name, const TIDObject* object);
  // The object of a name, or none.
  TIDObject* Find(const std::u16string& name) const;
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() {
    items_.clear();
    owned_.clear();
  }
  // Names past this many are not recorded: a hostile file could name
  // millions.
  static constexpr size_t kMaxNames = 100'000;

  TSectionList* OwnerList;

 private:
  void Forget(TIDObject* object);
  std::map<std::u16string, TIDObject*> items_;
  std::map<TIDObject*, std::unique_ptr<TIDObject>> owned_;
};

// A file URL as a local path: "%" and two hex digits decoded (not the first
// character nor among the last two; the first pair that is not hexadecimal
// stops the decoding); then "\\" becomes "/", and when the text holds a "/"
// the first "file:///" (any case) gives "/", else the first "file://" is
// removed, else the first "file:/" gives "/". There are no drive letters: a
// "|" stays as written.
std::u16string UrlToLocalPath(const std::u16string& s);
// UrlToLocalPath trimmed; a rooted result ("/x", never "//x") gets the
// base folder in front when one is given.
std::u16string ResolveLocalPath(const std::u16string& s, const std::u16string& base);

}  // namespace html
