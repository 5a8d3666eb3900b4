// List styles: how the paragraphs of bulleted and numbered lists are marked
// and indented, level by level; and the property holders of style templates.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/font.h"
#include "richtext/model/rv_style.h"

namespace graphics {
class ImageList;
}

namespace richtext {

enum TRVListType {
  rvlstBullet, rvlstPicture, rvlstImageList, rvlstDecimal, rvlstLowerAlpha, rvlstUpperAlpha, rvlstLowerRoman,
  rvlstUpperRoman, rvlstImageListCounter, rvlstUnicodeBullet
};
enum TRVMarkerAlignment { rvmaLeft, rvmaRight, rvmaCenter };
// Level options (bits).
constexpr uint8_t rvloContinuous = 1, rvloLevelReset = 2, rvloLegalStyleNumbering = 4;

// The font of text markers: Arial 8 unless changed.
class TRVMarkerFont {
 public:
  TRVMarkerFont();
  graphics::Font Font;
  bool IsDefault() const;
  bool IsEqual(const TRVMarkerFont& v) const;
};

class TRVListLevel {
 public:
  TRVListType ListType = rvlstBullet;
  const graphics::ImageList* ImageList = nullptr;  // borrowed
  int ImageIndex = 0;
  std::u16string FormatString = u"\u00B7";
  std::u16string FormatStringW;
  int32_t LeftIndent = 0;
  int32_t FirstIndent = 10;
  int32_t MarkerIndent = 0;
  TRVMarkerAlignment MarkerAlignment = rvmaLeft;
  uint8_t Options = rvloContinuous | rvloLevelReset;
  int StartFrom = 1;

  TRVListLevel() = default;
  TRVListLevel(const TRVListLevel& other) { Assign(other); }
  TRVListLevel& operator=(const TRVListLevel& other) {
    Assign(other);
    return *this;
  }
  void Assign(const TRVListLevel& Source);

  // The font, made on first use.
  TRVMarkerFont& Font();
  const TRVMarkerFont* FontIfAny() const { return font_.get(); }
  // nullptr frees the font; another font is copied in.
  void SetFont(const TRVMarkerFont* Value);
  const graphics::Bitmap* Picture() const { return picture_.get(); }
  // An empty or missing picture frees the level's own.
  void SetPicture(const graphics::Bitmap* Value);

  std::u16string GetDisplayName() const;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, const TRVStyle& RVStyle);
  bool HasNumbering() const { return ListType >= rvlstDecimal && ListType <= rvlstImageListCounter; }
  bool HasVariableWidth() const { return ListType >= rvlstDecimal && ListType <= rvlstUpperRoman; }
  bool UsesFont() const {
    return ListType == rvlstBullet || HasVariableWidth() || ListType == rvlstUnicodeBullet;
  }
  bool HasPicture() const { return picture_ && !picture_->Empty(); }

 private:
  std::unique_ptr<TRVMarkerFont> font_;
  std::unique_ptr<graphics::Bitmap> picture_;
};

bool ListLevelsEqual(const TRVListLevel& A, const TRVListLevel& B);
int ListLevelSimilarity(const TRVListLevel& A, const TRVListLevel& B);

class TRVListLevelCollection {
 public:
  int Count() const { return static_cast<int>(levels_.size()); }
  TRVListLevel& operator[](int i) { return levels_.at(static_cast<size_t>(i)); }
  const TRVListLevel& operator[](int i) const { return levels_.at(static_cast<size_t>(i)); }
  TRVListLevel& Add() { return levels_.emplace_back(); }
  TRVListLevel& Insert(int Index);
  bool IsSimpleEqual(const TRVListLevelCollection& v) const;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, const TRVStyle& RVStyle);

 private:
  std::vector<TRVListLevel> levels_;
};

class TRVListInfos;

class TRVListInfo : public TCustomRVInfo {
 public:
  TRVListInfo() { StyleName = u"List Style"; }
  TRVListLevelCollection Levels;
  bool OneLevelPreview = false;
  TRVListInfos* Collection = nullptr;

  // Given on first read: never 0.
  int ListID();
  void Assign(const TRVListInfo& Source);
  bool IsSimpleEqual(TRVListInfo& Value, bool IgnoreReferences, bool IgnoreID);
  int SimilarityValue(TRVListInfo& Value);
  bool HasNumbering() const;
  bool AllNumbered() const;
  bool HasVariableWidth() const;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);

 private:
  int listId_ = 0;
};

class TRVListInfos {
 public:
  explicit TRVListInfos(TRVStyle* Owner) : owner_(Owner) {}
  bool AllowAssignListID = false;
  int Count() const { return static_cast<int>(items_.size()); }
  TRVListInfo& operator[](int i) { return *items_.at(static_cast<size_t>(i)); }
  TRVListInfo& Add();
  TRVListInfo& Insert(int Index);
  // An index out of range deletes nothing.
  void Delete(int Index) {
    if (Index >= 0 && Index < Count()) items_.erase(items_.begin() + Index);
  }
  void Clear() { items_.clear(); }
  void Assign(const TRVListInfos& Source);
  int FindSuchStyle(TRVListInfo& Style, bool AddIfNotFound);
  int FindStyleWithLevels(const TRVListLevelCollection& Levels, const std::u16string& StyleNameForAdding,
                          bool AddIfNotFound);
  void RemoveImageListReferences(const graphics::ImageList* Component);

 private:
  TRVStyle* owner_;
  std::vector<std::unique_ptr<TRVListInfo>> items_;
};

class TRVStyleTemplate;

// The text, paragraph and list properties a style template holds. Their
// template names them, so the style fields that name a style (base style,
// name, standard flag, template id) refuse to be written:
// EDuvoZareError "This property is not valid here".
class TRVSTFontInfo : public TFontInfo {
 public:
  TRVStyleTemplate* Template = nullptr;  // the owning template
  void SetBaseStyleNo(int Value) override;
  void SetStyleName(const std::u16string& Value) override;
  void SetStandard(bool Value) override;
  void SetStyleTemplateId(int Value) override;
};

class TRVSTParaInfo : public TParaInfo {
 public:
  TRVStyleTemplate* Template = nullptr;
  void SetBaseStyleNo(int Value) override;
  void SetStyleName(const std::u16string& Value) override;
  void SetStandard(bool Value) override;
  void SetStyleTemplateId(int Value) override;
};

class TRVSTListInfo : public TRVListInfo {
 public:
  TRVStyleTemplate* Template = nullptr;
  void SetBaseStyleNo(int Value) override;
  void SetStyleName(const std::u16string& Value) override;
  void SetStandard(bool Value) override;
};

}  // namespace richtext
