#pragma once
// The computed style of one element (60 CSS slots) and the style sheet it is
// computed from, with the default sheet built from the viewer's settings.
#include <array>
#include <memory>
#include <string>
#include <span>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "html/types.h"
#include "html/values.h"

namespace html {

inline std::u16string DecimalText(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

class TStyleList;

// The CSS names of the property slots, in slot order; the CSS reader and the
// cascade share it.
extern const std::array<std::u16string_view, PropCount> kPropertyNames;
// The slot of a CSS name, by exact comparison; false when there is none.
bool FindPropertyIndex(std::u16string_view name, PropIndices& index);

// The background position of one axis.
enum PositionKind : uint8_t { pTop, pCenter, pBottom, pLeft, pRight, PPercent, pDim };
struct PositionRec {
  PositionKind PosType = pDim;
  int32_t Value = 0;
  bool RepeatD = true;
  bool Fixed = false;
};
using PositionRecArray = std::array<PositionRec, 2>;  // X, then Y

// The open elements below one being styled, the document's entry first.
using TPropStack = std::span<const std::unique_ptr<class TProperties>>;

class TProperties {
 public:
  TProperties();
  ~TProperties();
  TProperties(const TProperties&) = delete;
  TProperties& operator=(const TProperties&) = delete;

  std::shared_ptr<TMyFont> TheFont;
  bool InLink = false;
  std::u16string DefFontname;
  std::u16string PropTag, PropClass, PropID, PropPseudo, PropTitle;
  const TProperties* PropStyle = nullptr;
  Color FontBG = clNone;
  uint8_t CharSet = graphics::DEFAULT_CHARSET;
  int32_t CodePage = 1252;
  int32_t EmSize = 0, ExSize = 0;
  std::array<PropValue, PropCount> Props;
  std::array<bool, PropCount> Originals{};
  std::unique_ptr<TFontInfoArray> FIArray;
  int32_t ID;

  void Copy(const TProperties& source);
  void CopyDefault(const TProperties& source);
  void Inherit(const std::u16string& tag, const TProperties& source);
  // The matching rules in precedence order. `stack` holds the open elements
  // below this one (the bottom entry is the document's), for contextual rules.
  void Combine(const TStyleList& styles, const std::u16string& tag, const TProperties* aProp,
               const std::u16string& title, const std::u16string& pseudo, const std::u16string& id,
               const std::u16string& aClass, TPropStack stack = {});
  // A declaration of a STYLE attribute; unknown names are ignored.
  void AddPropertyByName(const std::u16string& name, const std::u16string& value);
  // Inherits anew after the parent changed: what the element did not set
  // itself follows the new parent.
  void Update(const TProperties& source);
  void SetPropertyText(PropIndices index, const std::u16string& text);
  void GetBackgroundPos(int32_t emSize, int32_t exSize, PositionRecArray& p) const;
  // Keeps the element's STYLE attribute properties alive as long as it is.
  std::shared_ptr<const TProperties> PropStyleHolder;
  void AssignCharSet(uint8_t cs);
  void AssignUTF8();

  // A new font equal to the element's (built and measured once).
  std::unique_ptr<TMyFont> GetFont();
  // The element's font itself, shared by the runs that use it: a document
  // of many lines in one font holds that font once.
  std::shared_ptr<const TMyFont> GetSharedFont();
  void GetVMarginArray(TVMarginArray& m) const;

  bool GetFloat(AlignmentType& align) const;
  bool GetClear(ClearAttrType& clr);
  PositionType GetPosition() const;
  VisibilityType GetVisibility() const;
  void GetPageBreaks(bool& before, bool& after, bool& intact) const;
  bool DisplayNone() const;
  bool IsOverflowHidden() const;
  BorderStyleType GetBorderStyle() const;
  int32_t GetLineHeight(int32_t newHeight) const;
  int32_t GetTextIndent(bool& percent) const;
  TextTransformType GetTextTransform() const;
  std::u16string GetFontVariant() const;
  std::u16string Text(PropIndices i) const;
  bool GetBackgroundImage(std::u16string& url) const;
  bool GetVertAlign(AlignmentType& align) const;
  ListBulletType GetListStyleType() const;
  std::u16string GetListStyleImage() const;
  int32_t GetZIndex() const;
  bool Collapse() const;
  // The colours the element set itself (not inherited); clNone otherwise.
  Color GetBackgroundColor() const;
  Color GetOriginalForegroundColor() const;
  bool BorderStyleNotBlank() const;
  void SetFontBG();

 private:
  void MergeRuleProperties(const TProperties& rule);
  void ApplyRulesForKey(const TStyleList& styles, const std::u16string& key);
  void ApplyMatchingRules(const TStyleList& styles, const std::u16string& t, const TProperties* aProp,
                          const std::u16string& p, const std::u16string& i, const std::u16string& c,
                          TPropStack stack);
  bool MatchContextualRule(const std::u16string& key, const TProperties& rule, const std::u16string& t,
                           const std::u16string& c, const std::u16string& i, const std::u16string& p,
                           TPropStack stack);
};

BorderStyleType BorderStyleFromText(std::u16string_view s);
// An align attribute's value as an alignment; ANone when unknown.
AlignmentType AlignmentFromText(std::u16string_view s);
// Whether every class of the dot-separated set `a` is in the set `b`.
bool ClassSetContains(std::u16string_view a, std::u16string_view b);

class TStyleList {
 public:
  TStyleList();
  void Clear();
  // The default style sheet from the viewer's settings.
  void Initialize(const std::u16string& fontName, const std::u16string& preFontName, int pointSize, Color textColor,
                  Color hotSpotColor, Color visitedColor, Color activeColor, bool linkUnderline, uint8_t charSet,
                  int marginHeight, int marginWidth);
  TProperties& AddObject(const std::u16string& key);
  TProperties* DefProp() const { return defProp_; }
  // One declaration of a style sheet under a selector key.
  void AddModifyProp(const std::u16string& selector, const std::u16string& prop, const std::u16string& value);
  // The next number that makes a contextual key unique.
  std::u16string GetSeqNo() { return DecimalText(SeqNo++); }
  void ModifyLinkColor(const std::u16string& pseudo, Color color);
  TProperties* Find(const std::u16string& key) const;
  // The section list's flag that makes links follow the mouse.
  bool* MasterLinksActive = nullptr;
  // The keys in sorted order, each with its entry; entries of one key in the
  // order they were added.
  using Entry = std::pair<std::u16string, std::unique_ptr<TProperties>>;
  const std::vector<Entry>& Entries() const;

 private:
  // Appended as rules come and sorted once when the cascade first looks: a
  // sheet of many rules is not kept in order rule by rule, and the prefix
  // scans of the cascade walk contiguous memory.
  mutable std::vector<Entry> entries_;
  void AddEntry(std::u16string key, std::unique_ptr<TProperties> p);
  mutable bool sorted_ = true;
  std::unordered_map<std::u16string, TProperties*> first_;  // each key's first entry
  TProperties* defProp_ = nullptr;
  int SeqNo = 10;
};

}  // namespace html
