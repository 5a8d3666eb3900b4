#include "richtext/model/style_templates.h"

#include <algorithm>
#include <climits>

#include "platform/rtl/codepage.h"
#include "platform/rtl/format.h"
#include "richtext/model/engine_error.h"

namespace richtext {

namespace {

bool IsHeadingName(const std::u16string& n) {
  return n.size() == 9 && n.compare(0, 8, u"heading ") == 0 && n[8] >= u'1' && n[8] <= u'9';
}

// The property holders of templates keep no template id nor local changes.
bool IsHolder(const TFontInfo& s) { return dynamic_cast<const TRVSTFontInfo*>(&s) != nullptr; }
bool IsHolder(const TParaInfo& s) { return dynamic_cast<const TRVSTParaInfo*>(&s) != nullptr; }

// Visits T and its ancestors, nearest first, while f answers true. Parent
// links rebuilt from ids may form a loop; no chain is longer than the
// collection, so the walk stops there, having met every template it can.
template <class F>
void WalkUp(TRVStyleTemplate* start, F f) {
  if (!start) return;
  int guard = start->Collection()->Count() + 1;
  for (TRVStyleTemplate* t = start; t && guard-- > 0; t = t->Parent())
    if (!f(*t)) return;
}

}  // namespace

// -------------------------------------------------------------- the template

TRVStyleTemplate::TRVStyleTemplate(TRVStyleTemplateCollection* Collection) : collection_(Collection) {
  TextStyle.Template = this;
  ParaStyle.Template = this;
  ListStyle.Template = this;
  TRVStyle* sheet = Collection ? Collection->Owner() : nullptr;
  TextStyle.Owner = sheet;
  ParaStyle.Owner = sheet;
  ListStyle.Owner = sheet;
}

TRVStyleTemplate::~TRVStyleTemplate() = default;

void TRVStyleTemplate::ApplyKindRules() {
  if (name_ == u"Normal") {
    kind_ = rvstkPara;
    return;
  }
  if (kind_ != rvstkParaText && IsHeadingName(name_)) kind_ = rvstkParaText;
  if (kind_ != rvstkText && name_ == u"Hyperlink") kind_ = rvstkText;
  if (kind_ == rvstkText && name_ == u"caption") kind_ = rvstkPara;
}

void TRVStyleTemplate::SetName(const std::u16string& Value) {
  if (Value == name_) return;
  if (name_ == u"Normal" && collection_->normal_ == this) collection_->normal_ = nullptr;
  collection_->NameChanged(name_, Value);
  name_ = Value;
  if (name_ == u"Normal") collection_->normal_ = this;
  ApplyKindRules();
  if (name_ == u"Normal") SetParentId(-1);
}

void TRVStyleTemplate::SetKind(TRVStyleTemplateKind Value) {
  kind_ = Value;
  ApplyKindRules();
}

TRVStyleTemplateId TRVStyleTemplate::GetId() {
  if (id_ > 0) return id_;
  std::uniform_int_distribution<TRVStyleTemplateId> draw(0, 2147483646);
  TRVStyleTemplateId v;
  do {
    v = draw(collection_->random_);
    if (v == 0) v = 1;
  } while (collection_->IdTaken(v));
  id_ = v;
  collection_->byId_.emplace(v, this);
  return id_;
}

void TRVStyleTemplate::LeaveParent() {
  if (!parent_) return;
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  parent_ = nullptr;
}

void TRVStyleTemplate::SetParentLink(TRVStyleTemplate* Value) {
  parent_ = Value;
  if (Value) Value->children_.push_back(this);
}

void TRVStyleTemplate::SetParentId(TRVStyleTemplateId Value) {
  if (name_ == u"Normal") Value = -1;
  if (Value == parentId_) return;
  LeaveParent();
  parentId_ = Value;
  TRVStyleTemplate* p = collection_->FindItemById(Value);
  if (p && (kind_ == rvstkText) != (p->kind_ == rvstkText)) {
    parentId_ = -1;
    throw EDuvoZareError(u"Wrong kind of StyleTemplate parent");
  }
  if (p && IsAncestorFor(p)) {
    parentId_ = -1;
    throw EDuvoZareError(u"Circular references in StyleTemplates are not allowed");
  }
  SetParentLink(p);
}

void TRVStyleTemplate::SetNextId(TRVStyleTemplateId Value) {
  nextId_ = Value;
  next_ = collection_->FindItemById(Value);
}

void TRVStyleTemplate::Assign(const TRVStyleTemplate& Source) {
  if (&Source == this) return;
  TextStyle.Assign(Source.TextStyle);
  ParaStyle.Assign(Source.ParaStyle);
  if (collection_ == Source.collection_) {
    SetParentId(Source.parentId_);
    SetNextId(Source.nextId_);
  }
  SetName(Source.name_);
  SetKind(Source.kind_);
  QuickAccess = Source.QuickAccess;
  ValidTextProperties = Source.ValidTextProperties;
  ValidParaProperties = Source.ValidParaProperties;
}

bool TRVStyleTemplate::IsAncestorFor(const TRVStyleTemplate* T) const {
  bool found = false;
  WalkUp(const_cast<TRVStyleTemplate*>(T), [&](TRVStyleTemplate& t) {
    found = &t == this;
    return !found;
  });
  return found;
}

bool TRVStyleTemplate::IsInheritedFrom(const std::u16string& Name) const {
  bool found = false;
  WalkUp(const_cast<TRVStyleTemplate*>(this), [&](TRVStyleTemplate& t) {
    found = t.name_ == Name;
    return !found;
  });
  return found;
}

const TRVTabInfos* TRVStyleTemplate::GetTabs(const TRVStyleTemplate* Template) {
  const TRVTabInfos* tabs = nullptr;
  WalkUp(const_cast<TRVStyleTemplate*>(Template), [&](TRVStyleTemplate& t) {
    if (t.kind_ == rvstkText) return false;
    if (t.ValidParaProperties & ParaProp(rvpiTabs)) {
      tabs = &t.ParaStyle.Tabs;
      return false;
    }
    return true;
  });
  return tabs;
}

void TRVStyleTemplate::ApplyToTextStyle(TRVStyleTemplate* Template, TFontInfo& ATextStyle,
                                        TRVStyleTemplate* ParaStyleTemplate) {
  const bool bound = !IsHolder(ATextStyle);
  TRVFontInfoProperties left = RVAllFontInfoProperties;
  if (bound) left &= ~ATextStyle.ModifiedProperties;
  auto take = [&](TRVStyleTemplate& t) {
    const TRVFontInfoProperties props = left & t.ValidTextProperties;
    if (props) ATextStyle.AssignSelectedProperties(t.TextStyle, props);
    left &= ~props;
    return left != 0;
  };
  if (Template) {
    if (bound) ATextStyle.StyleTemplateId = Template->kind_ == rvstkPara ? -1 : Template->GetId();
    WalkUp(Template, take);
  } else if (bound) {
    ATextStyle.StyleTemplateId = -1;
  }
  if (ParaStyleTemplate && ParaStyleTemplate != Template && ParaStyleTemplate->kind_ != rvstkText && left)
    WalkUp(ParaStyleTemplate, take);
  if (left) ATextStyle.AssignSelectedProperties(TFontInfo(), left);
}

void TRVStyleTemplate::ApplyToParaStyle(TRVStyleTemplate* Template, TParaInfo& AParaStyle) {
  const bool bound = !IsHolder(AParaStyle);
  if (!Template) {
    if (bound) AParaStyle.StyleTemplateId = -1;
    return;
  }
  TRVParaInfoProperties left = RVAllParaInfoProperties;
  if (bound) {
    left &= ~AParaStyle.ModifiedProperties;
    AParaStyle.StyleTemplateId = Template->GetId();
  }
  bool stopped = false;
  WalkUp(Template, [&](TRVStyleTemplate& t) {
    // A text template in the chain ends everything, defaults included.
    if (t.kind_ == rvstkText) {
      stopped = true;
      return false;
    }
    const TRVParaInfoProperties props = left & t.ValidParaProperties;
    if (props) AParaStyle.AssignSelectedProperties(t.ParaStyle, props);
    left &= ~props;
    return left != 0;
  });
  if (!stopped && left) AParaStyle.AssignSelectedProperties(TParaInfo(), left);
}

void TRVStyleTemplate::UpdateModifiedTextStyleProperties(TRVStyleTemplate* Template, TFontInfo& ATextStyle,
                                                         TRVStyleTemplate* ParaStyleTemplate) {
  ATextStyle.ModifiedProperties = 0;
  TRVFontInfoProperties left = RVAllFontInfoProperties;
  TRVStyleTemplate* last = nullptr;
  auto check = [&](TRVStyleTemplate& t) {
    last = &t;
    const TRVFontInfoProperties props = left & t.ValidTextProperties;
    left &= ~props;
    ATextStyle.IncludeModifiedProperties(t.TextStyle, props);
    return left != 0;
  };
  if (Template && Template->kind_ != rvstkPara) WalkUp(Template, check);
  // The paragraph's template speaks only after no template or a text one.
  if (ParaStyleTemplate && ParaStyleTemplate != Template && left && (!last || last->kind_ == rvstkText))
    WalkUp(ParaStyleTemplate, check);
  ATextStyle.IncludeModifiedProperties2(left);
}

void TRVStyleTemplate::UpdateModifiedParaStyleProperties(TRVStyleTemplate* Template, TParaInfo& AParaStyle) {
  AParaStyle.ModifiedProperties = 0;
  if (!Template) {
    AParaStyle.IncludeModifiedProperties2(RVAllParaInfoProperties);
    return;
  }
  TRVParaInfoProperties left = RVAllParaInfoProperties;
  bool stopped = false;
  WalkUp(Template, [&](TRVStyleTemplate& t) {
    if (t.kind_ == rvstkText) {
      stopped = true;
      return false;
    }
    const TRVParaInfoProperties props = left & t.ValidParaProperties;
    left &= ~props;
    AParaStyle.IncludeModifiedProperties(t.ParaStyle, props);
    return left != 0;
  });
  if (!stopped) AParaStyle.IncludeModifiedProperties2(left);
}

// ------------------------------------------------------------ the collection

TRVStyleTemplateCollection::TRVStyleTemplateCollection(TRVStyle* Owner) : owner_(Owner) {}

TRVStyleTemplateCollection::~TRVStyleTemplateCollection() = default;

void TRVStyleTemplateCollection::Renumber(int From) {
  for (int i = std::max(From, 0); i < Count(); ++i) items_[static_cast<size_t>(i)]->index_ = i;
}

bool TRVStyleTemplateCollection::IdTaken(TRVStyleTemplateId Id) const {
  return byId_.count(Id) || std::find(forbiddenIds_.begin(), forbiddenIds_.end(), Id) != forbiddenIds_.end();
}

void TRVStyleTemplateCollection::NameChanged(const std::u16string& Old, const std::u16string& New) {
  if (auto it = nameCount_.find(Old); it != nameCount_.end() && --it->second == 0) nameCount_.erase(it);
  ++nameCount_[New];
}

void TRVStyleTemplateCollection::Forget(TRVStyleTemplate& T) {
  if (T.id_ > 0)
    if (auto it = byId_.find(T.id_); it != byId_.end() && it->second == &T) byId_.erase(it);
  if (auto it = nameCount_.find(T.name_); it != nameCount_.end() && --it->second == 0) nameCount_.erase(it);
  if (normal_ == &T) normal_ = nullptr;
}

TRVStyleTemplate& TRVStyleTemplateCollection::Add() {
  items_.push_back(std::make_unique<TRVStyleTemplate>(this));
  TRVStyleTemplate& t = *items_.back();
  t.index_ = Count() - 1;
  ++nameCount_[t.name_];
  if (Count() == 1) nameCounter_ = 0;
  t.SetName(GetUniqueName(&t));
  return t;
}

void TRVStyleTemplateCollection::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  TRVStyleTemplate& t = *items_[static_cast<size_t>(Index)];
  t.LeaveParent();
  for (TRVStyleTemplate* child : std::vector<TRVStyleTemplate*>(t.children_)) child->SetParentId(-1);
  if (t.id_ > 0)
    for (auto& other : items_)
      if (other.get() != &t && other->nextId_ == t.id_) other->SetNextId(-1);
  for (auto& other : items_)
    if (other->next_ == &t) other->next_ = nullptr;
  Forget(t);
  items_.erase(items_.begin() + Index);
  Renumber(Index);
}

void TRVStyleTemplateCollection::Clear() {
  items_.clear();
  byId_.clear();
  nameCount_.clear();
  normal_ = nullptr;
}

int TRVStyleTemplateCollection::FindById(TRVStyleTemplateId Id) const {
  if (Id <= 0) return -1;
  auto it = byId_.find(Id);
  return it == byId_.end() ? -1 : it->second->index_;
}

TRVStyleTemplate* TRVStyleTemplateCollection::FindItemById(TRVStyleTemplateId Id) const {
  const int i = FindById(Id);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

int TRVStyleTemplateCollection::FindByName(const std::u16string& Name) const {
  if (!nameCount_.count(Name)) return -1;
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<size_t>(i)]->name_ == Name) return i;
  return -1;
}

TRVStyleTemplate* TRVStyleTemplateCollection::FindItemByName(const std::u16string& Name) const {
  const int i = FindByName(Name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

void TRVStyleTemplateCollection::Sort() {
  // Letters first without regard to case, then lower case before upper,
  // as the user's locale orders names.
  std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
    const int c = rtl::CompareText(a->name_, b->name_);
    return c != 0 ? c < 0 : b->name_ < a->name_;
  });
  Renumber(0);
}

std::u16string TRVStyleTemplateCollection::GetUniqueName(const TRVStyleTemplate* IgnoreItem) {
  auto taken = [&](const std::u16string& n) {
    auto it = nameCount_.find(n);
    const int count = it == nameCount_.end() ? 0 : it->second;
    return count - (IgnoreItem && IgnoreItem->name_ == n ? 1 : 0) > 0;
  };
  // A pattern without a number would try the same name for ever; among
  // Count() + 1 numbers one is free whenever the number shows in the name.
  std::u16string name;
  for (int tries = Count() + 1; tries > 0; --tries) {
    if (nameCounter_ == INT32_MAX) nameCounter_ = 0;
    ++nameCounter_;
    name = rtl::Format(DefStyleName, nameCounter_);
    if (!taken(name)) return name;
  }
  return MakeNameUnique(name);
}

std::u16string TRVStyleTemplateCollection::MakeNameUnique(const std::u16string& Name) const {
  std::u16string n = Name;
  while (nameCount_.count(n)) n += u'_';
  return n;
}

void TRVStyleTemplateCollection::AssignStyleTemplates(const TRVStyleTemplateCollection& Source, bool CopyIds) {
  if (&Source == this) return;
  Clear();
  for (const auto& s : Source.items_) Add().Assign(*s);
  // A source whose links were rebuilt from ids may hold a loop or a kind
  // mismatch; such a link is not copied.
  auto link = [](TRVStyleTemplate& t, TRVStyleTemplateId parent, TRVStyleTemplateId next) {
    try {
      t.SetParentId(parent);
    } catch (const EDuvoZareError&) {
    }
    t.SetNextId(next);
  };
  if (CopyIds) {
    for (int i = 0; i < Count(); ++i) {
      TRVStyleTemplate& t = *items_[static_cast<size_t>(i)];
      t.id_ = Source[i].id_;
      if (t.id_ > 0) byId_.emplace(t.id_, &t);
    }
    for (int i = 0; i < Count(); ++i) link(*items_[static_cast<size_t>(i)], Source[i].parentId_, Source[i].nextId_);
    return;
  }
  for (int i = 0; i < Count(); ++i) {
    const TRVStyleTemplate& s = Source[i];
    TRVStyleTemplate& t = *items_[static_cast<size_t>(i)];
    const TRVStyleTemplateId parent = s.parent_ ? (*this)[s.parent_->index_].GetId() : -1;
    const TRVStyleTemplateId next = s.next_ ? (*this)[s.next_->index_].GetId() : -1;
    link(t, parent, next);
  }
}

void TRVStyleTemplateCollection::MergeWith(const TRVStyleTemplateCollection& Value, std::vector<int>* Map) {
  if (Map) Map->clear();
  std::vector<std::pair<const TRVStyleTemplate*, TRVStyleTemplate*>> added;
  for (const auto& s : Value.items_) {
    int index = FindByName(s->name_);
    if (index < 0) {
      TRVStyleTemplate& copy = Add();
      copy.Assign(*s);
      index = copy.index_;
      added.emplace_back(s.get(), &copy);
    }
    if (Map) Map->push_back(index);
  }
  for (auto [source, copy] : added) {
    if (source->parent_)
      if (TRVStyleTemplate* parent = FindItemByName(source->parent_->name_)) {
        // Own templates of those names may be of another kind, or descend
        // from the copy: it stays without a parent then.
        try {
          copy->SetParentId(parent->GetId());
        } catch (const EDuvoZareError&) {
        }
      }
    if (source->next_)
      if (TRVStyleTemplate* next = FindItemByName(source->next_->name_)) copy->SetNextId(next->GetId());
  }
}

void TRVStyleTemplateCollection::ClearTextFormat(TFontInfo& ATextStyle) {
  if (IsHolder(ATextStyle)) {
    ATextStyle.Reset();
    return;
  }
  ATextStyle.StyleTemplateId = -1;
  ATextStyle.ModifiedProperties = 0;
  TRVStyleTemplate::ApplyToTextStyle(ATextStyle.Jump ? FindItemByName(u"Hyperlink") : nullptr, ATextStyle,
                                     FindItemById(ATextStyle.ParaStyleTemplateId));
}

void TRVStyleTemplateCollection::ClearParaFormat(TParaInfo& AParaStyle) {
  const bool bound = !IsHolder(AParaStyle);
  if (bound) AParaStyle.ModifiedProperties = 0;
  if (normal_) {
    TRVStyleTemplate::ApplyToParaStyle(normal_, AParaStyle);
    if (bound) AParaStyle.StyleTemplateId = normal_->GetId();
  } else {
    AParaStyle.Reset();
    if (bound) AParaStyle.StyleTemplateId = -1;
  }
}

void TRVStyleTemplateCollection::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  for (auto& t : items_) {
    t->TextStyle.ConvertToDifferentUnits(NewUnits);
    t->ParaStyle.ConvertToDifferentUnits(NewUnits);
  }
}

void TRVStyleTemplateCollection::UpdateReferences() {
  // No checks here: a loop read from elsewhere is cut by the bounded walks.
  for (auto& t : items_) t->LeaveParent();
  for (auto& t : items_) {
    t->SetParentLink(FindItemById(t->parentId_));
    t->next_ = FindItemById(t->nextId_);
  }
}

}  // namespace richtext
