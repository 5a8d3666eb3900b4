// Style templates: named, inheritable sets of text and paragraph properties
// ("Normal", the headings, "Hyperlink"). A text or paragraph style bound to
// a template by its StyleTemplateId takes every property the template chain
// defines, except those it lists as changed locally (ModifiedProperties).
// Templates refer to each other by id; the pointer links are caches of the
// ids.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "richtext/model/list_styles.h"

namespace richtext {

class TRVStyleTemplateCollection;

enum TRVStyleTemplateKind { rvstkParaText, rvstkPara, rvstkText };
using TRVStyleTemplateId = int32_t;

class TRVStyleTemplate {
 public:
  // Made by the collection only (Add, copies, merges).
  explicit TRVStyleTemplate(TRVStyleTemplateCollection* Collection);
  ~TRVStyleTemplate();
  TRVStyleTemplate(const TRVStyleTemplate&) = delete;
  TRVStyleTemplate& operator=(const TRVStyleTemplate&) = delete;

  TRVSTFontInfo TextStyle;
  TRVSTParaInfo ParaStyle;
  TRVSTListInfo ListStyle;
  // The properties this template defines.
  TRVFontInfoProperties ValidTextProperties = 0;
  TRVParaInfoProperties ValidParaProperties = 0;
  bool QuickAccess = true;

  TRVStyleTemplateCollection* Collection() const { return collection_; }
  int Index() const { return index_; }
  const std::u16string& Name() const { return name_; }
  // Applies the kind and name rules afterwards; "Normal" becomes the
  // collection's normal template and loses its parent.
  void SetName(const std::u16string& Value);
  TRVStyleTemplateKind Kind() const { return kind_; }
  void SetKind(TRVStyleTemplateKind Value);
  // The id, drawn at random on first read (1 .. 2147483646, unique in the
  // collection and not among its ForbiddenIds).
  TRVStyleTemplateId GetId();
  TRVStyleTemplateId ParentId() const { return parentId_; }
  // EDuvoZareError "Wrong kind of StyleTemplate parent" or "Circular
  // references in StyleTemplates are not allowed"; the template is left
  // without a parent then.
  void SetParentId(TRVStyleTemplateId Value);
  TRVStyleTemplateId NextId() const { return nextId_; }
  void SetNextId(TRVStyleTemplateId Value);
  TRVStyleTemplate* Parent() const { return parent_; }
  TRVStyleTemplate* Next() const { return next_; }
  const std::vector<TRVStyleTemplate*>& Children() const { return children_; }

  // Copies the styles, name, kind, quick access and valid properties; the
  // parent and next ids only between templates of one collection.
  void Assign(const TRVStyleTemplate& Source);
  void AssignTo(TFontInfo& Dest) { ApplyToTextStyle(this, Dest, nullptr); }
  void AssignTo(TParaInfo& Dest) { ApplyToParaStyle(this, Dest); }

  // Whether this template is T or one of T's ancestors.
  bool IsAncestorFor(const TRVStyleTemplate* T) const;
  // Whether this template or an ancestor has exactly that name.
  bool IsInheritedFrom(const std::u16string& Name) const;

  // The operations below accept no template (nullptr).
  static const TRVTabInfos* GetTabs(const TRVStyleTemplate* Template);
  static void ApplyToTextStyle(TRVStyleTemplate* Template, TFontInfo& ATextStyle,
                               TRVStyleTemplate* ParaStyleTemplate);
  static void ApplyToParaStyle(TRVStyleTemplate* Template, TParaInfo& AParaStyle);
  static void UpdateModifiedTextStyleProperties(TRVStyleTemplate* Template, TFontInfo& ATextStyle,
                                                TRVStyleTemplate* ParaStyleTemplate);
  static void UpdateModifiedParaStyleProperties(TRVStyleTemplate* Template, TParaInfo& AParaStyle);

 private:
  friend class TRVStyleTemplateCollection;
  void ApplyKindRules();
  void LeaveParent();
  void SetParentLink(TRVStyleTemplate* Value);

  TRVStyleTemplateCollection* collection_;
  int index_ = -1;
  std::u16string name_;
  TRVStyleTemplateId id_ = 0;
  TRVStyleTemplateId parentId_ = -1, nextId_ = -1;
  TRVStyleTemplateKind kind_ = rvstkParaText;
  TRVStyleTemplate* parent_ = nullptr;
  TRVStyleTemplate* next_ = nullptr;
  std::vector<TRVStyleTemplate*> children_;
};

class TRVStyleTemplateCollection {
 public:
  // Owner: the style sheet whose units the templates' styles are in.
  explicit TRVStyleTemplateCollection(TRVStyle* Owner = nullptr);
  ~TRVStyleTemplateCollection();
  TRVStyleTemplateCollection(const TRVStyleTemplateCollection&) = delete;
  TRVStyleTemplateCollection& operator=(const TRVStyleTemplateCollection&) = delete;

  TRVStyle* Owner() const { return owner_; }
  // The pattern of new templates' names.
  std::u16string DefStyleName = u"Style %d";
  // Ids that new templates must not take.
  std::vector<TRVStyleTemplateId>& ForbiddenIds() { return forbiddenIds_; }
  // Seeds the source of new ids (tests want repeatable ids).
  void SeedIds(uint32_t Seed) { random_.seed(Seed); }

  int Count() const { return static_cast<int>(items_.size()); }
  TRVStyleTemplate& operator[](int i) { return *items_[static_cast<size_t>(i)]; }
  const TRVStyleTemplate& operator[](int i) const { return *items_[static_cast<size_t>(i)]; }
  TRVStyleTemplate& ItemAt(int i) { return (*this)[i]; }
  // A new template with a unique name.
  TRVStyleTemplate& Add();
  // An index out of range deletes nothing. Children lose their parent and
  // templates naming it as next lose their next.
  void Delete(int Index);
  void Clear();
  void ResetNameCounter() { nameCounter_ = 0; }
  TRVStyleTemplate* NormalStyleTemplate() const { return normal_; }

  // -1 for an id of 0 or less or one no template has.
  int FindById(TRVStyleTemplateId Id) const;
  TRVStyleTemplate* FindItemById(TRVStyleTemplateId Id) const;
  // The first template with exactly that name (case matters), or -1.
  int FindByName(const std::u16string& Name) const;
  TRVStyleTemplate* FindItemByName(const std::u16string& Name) const;
  // Orders by name and renumbers.
  void Sort();
  // DefStyleName with the next free counter value.
  std::u16string GetUniqueName(const TRVStyleTemplate* IgnoreItem);
  // Name with "_" appended until no template has it.
  std::u16string MakeNameUnique(const std::u16string& Name) const;

  void Assign(const TRVStyleTemplateCollection& Source) { AssignStyleTemplates(Source, false); }
  // Copies every template; with CopyIds the copies keep the source's ids,
  // else parent and next links are rebuilt by position.
  void AssignStyleTemplates(const TRVStyleTemplateCollection& Source, bool CopyIds);
  // Each template of Value maps to the own one of that name, or to a copy
  // appended; copies are linked to own templates named like the source's
  // parent and next. Map (when given) receives the indices.
  void MergeWith(const TRVStyleTemplateCollection& Value, std::vector<int>* Map);
  // Unbinds a style from its template: a hyperlink style takes the
  // "Hyperlink" template, a paragraph style the normal template.
  void ClearTextFormat(TFontInfo& ATextStyle);
  void ClearParaFormat(TParaInfo& AParaStyle);
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);
  // Rebuilds the parent, children and next links from the ids.
  void UpdateReferences();

 private:
  friend class TRVStyleTemplate;
  void Renumber(int From);
  bool IdTaken(TRVStyleTemplateId Id) const;
  void NameChanged(const std::u16string& Old, const std::u16string& New);
  void Forget(TRVStyleTemplate& T);

  TRVStyle* owner_;
  std::vector<std::unique_ptr<TRVStyleTemplate>> items_;
  std::vector<TRVStyleTemplateId> forbiddenIds_;
  int32_t nameCounter_ = 0;
  TRVStyleTemplate* normal_ = nullptr;
  std::mt19937 random_{std::random_device{}()};
  // Lookups by id and by name without walking the collection: files with
  // thousands of styles make templates by the thousand.
  std::unordered_map<TRVStyleTemplateId, TRVStyleTemplate*> byId_;
  std::unordered_map<std::u16string, int> nameCount_;
};

}  // namespace richtext
