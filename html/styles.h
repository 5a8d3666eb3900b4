#pragma once
// The computed style of one element (60 CSS slots) and the style sheet it is
// computed from, with the default sheet built from the viewer's settings.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "html/types.h"
#include "html/values.h"

namespace html {

class TStyleList;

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
  void Combine(const TStyleList& styles, const std::u16string& tag, const TProperties* aProp,
               const std::u16string& title, const std::u16string& pseudo, const std::u16string& id,
               const std::u16string& aClass);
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
  void SetFontBG();

 private:
  void MergeRuleProperties(const TProperties& rule);
  void ApplyRulesForKey(const TStyleList& styles, const std::u16string& key);
};

BorderStyleType BorderStyleFromText(std::u16string_view s);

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
  const std::multimap<std::u16string, std::unique_ptr<TProperties>>& Entries() const { return entries_; }

 private:
  std::multimap<std::u16string, std::unique_ptr<TProperties>> entries_;
  TProperties* defProp_ = nullptr;
  int SeqNo = 10;
};

}  // namespace html
