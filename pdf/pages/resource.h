#pragma once
// The view of a /Resources dictionary: its sub-dictionaries by kind, the
// typed lists of its fonts and XObjects, and new resource names for content
// the program writes; the pattern and shading lists hold the classes of
// pdf/content/pattern.h.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDDocument;
class TgtPDFont;
class TgtFontShelf;

// The fonts of a /Font sub-dictionary, in dictionary order.
using TgtPDFontList = std::vector<std::unique_ptr<TgtPDFont>>;

class TgtPDXObject;
class TgtPDColorSpace;
class TgtPDGState;
class TgtPDPattern;
class TgtPDShadingPattern;

enum TgtPatternType : uint8_t { ptTiling = 0, ptShading = 1 };

// The shading pattern that a pattern of kind shading is; nullptr for any
// other pattern.
TgtPDShadingPattern* AsShadingPattern(TgtPDPattern* APattern);

enum TgtPDResourceType : uint8_t {
  resExtGState,
  resColorSpace,
  resPattern,
  resShading,
  resXObject,
  resFont,
  resProcSet,
  resProperties,
};

// The key of a kind's sub-dictionary ("ExtGState", "Font", ...).
const char* ResourceKey(TgtPDResourceType ResourceType);

// While one lives, resource views of Doc over the same /Font dictionary
// share one list of fonts: the first view builds it and the scope keeps it,
// the others show it (as a list installed with SetFontResource). Pages
// displayed one after another mostly share their /Resources, and building
// the fonts is the larger part of reading a page's text. When the scope
// ends, views that are still alive read their fonts again on next use.
// Nothing may change the document's objects meanwhile (lists are kept by
// their dictionaries). A list holding a Type 3 font is never shared.
class TgtSharedFonts {
 public:
  explicit TgtSharedFonts(TgtPDDocument* Doc);
  ~TgtSharedFonts();
  TgtSharedFonts(const TgtSharedFonts&) = delete;
  TgtSharedFonts& operator=(const TgtSharedFonts&) = delete;

 private:
  TgtPDDocument* FDoc = nullptr;
};

class TgtPDResource : public TgtPDElement {
 public:
  // AResources: the /Resources dictionary (nullptr for none); it stays its
  // owner's, as do the document and the parent element.
  TgtPDResource(TgtPDDocument* AParentDoc, TgtPDBaseObject* AResources, TgtPDElement* AParentElement);
  ~TgtPDResource() override;

  TgtPDDictionary* Dictionary() const;
  // The sub-dictionary of that kind (references resolved); nullptr when it
  // is absent or not a dictionary. With ACreate an absent one is added as an
  // empty direct dictionary; a present value of another kind is left alone.
  TgtPDDictionary* GetSubDictionary(TgtPDResourceType ResourceType, bool ACreate = false);
  // The kind's prefix ("QRGS", "QRCS", "QRPtrn", "QRShd", "QRXbj", "QRFnt",
  // "QRProS", "QRProp") followed by the digits of a random number in
  // 0..2147483646. A name already in the kind's sub-dictionary is drawn
  // again.
  std::string GetResourceName(TgtPDResourceType ResourceType);

  // Fonts. The list is built from /Font on first use, one font per entry
  // through TgtPDFont::MakeFont (entries it refuses are left out; its
  // errors pass through and leave the list unloaded); without /Font it
  // stays unloaded and is looked for again at the next call.
  // The font whose tag is Name (exact), or nullptr.
  TgtPDFont* LookUpFont(const std::string& Name);
  // nullptr when Index is not below FontCount.
  TgtPDFont* GetFont(int32_t Index);
  int32_t FontCount();
  // The list when it holds a font, else nullptr.
  TgtPDFontList* FontList();
  bool FontsLoaded() const { return FFontList != nullptr; }
  // The first font whose PostScript name (TgtPDFont::Name) is
  // APostScriptName; nullptr when none or the view has no dictionary.
  TgtPDFont* GetFontByName(const std::string& APostScriptName);
  // The dictionary and tag of the font GetFontByName would give, without
  // building the page's fonts; Composite tells a Type0 font.
  TgtPDDictionary* FontDictNamed(const std::string& APostScriptName, std::string& Tag, bool& Composite);
  // Appends to the list (made when missing); the new index.
  int32_t AddFont(std::unique_ptr<TgtPDFont> AFont);
  // A list owned elsewhere takes the place of this view's; the view then
  // never frees it.
  void SetFontResource(TgtPDFontList* AFontList);

  // Colour spaces. The list is built from /ColorSpace on first use (when a
  // dictionary), one entry per key through MakeColorSpace with the key as
  // tag; a value the factory refuses is listed as nullptr. Loaded once even
  // when /ColorSpace is missing. Lookups lend the first entry tagged Name.
  TgtPDColorSpace* LookUpColorSpace(std::string_view Name);
  TgtPDColorSpace* GetColorSpace(int32_t Index);
  int32_t ColorSpaceCount();
  // Appends (a nullptr entry too); the new index.
  int32_t AddColorSpace(std::unique_ptr<TgtPDColorSpace> AColorSpace);

  // Graphics-state parameter sets, from /ExtGState on first use, one per
  // entry (resolved) tagged with its key; without /ExtGState the list stays
  // unloaded and is looked for again at the next call.
  TgtPDGState* LookUpGState(std::string_view Name);
  TgtPDGState* GetGState(int32_t Index);
  int32_t GStateCount();
  int32_t AddExtGState(std::unique_ptr<TgtPDGState> AExtGState);

  // Patterns and shadings. Both lists are built on the first lookup, /Pattern
  // through MakePattern and /Shading through MakeShaddingPattern, entries
  // the factories refuse left out; without /Pattern and /Shading they stay
  // unloaded and are looked for again at the next call. The pattern tagged
  // Name, else the shading tagged Name (exact), or nullptr; the kind is not
  // used.
  TgtPDPattern* LookUpPattern(std::string_view Name, TgtPatternType APatternType);
  // Does nothing: 0.
  int32_t AddPattern(TgtPDPattern*) { return 0; }

  // Every listed font's Update, then the list is let go (read again at the
  // next use); the same for the colour spaces. The graphics states stay.
  void Update() override;

  // The XObject list, loaded on first use from /XObject (when a
  // dictionary) in its order: one entry per value that makes an image, form
  // or PostScript object, tagged with its key. A form without /Resources of
  // its own draws with this view's. Lookups lend the entry, by exact tag or
  // by 0-based index; nullptr when there is none.
  TgtPDXObject* LookUpXObject(std::string_view Name);
  TgtPDXObject* GetXObject(int32_t Index);
  int32_t XObjectCount();
  // The index of AXObject when this very object is listed; otherwise the
  // list takes it over and the new index is returned.
  int32_t AddXObject(TgtPDXObject* AXObject);
  // The typed entry for an object just entered under Name in /XObject: it
  // takes the place of a listed entry of that name (which is freed), else
  // it is appended. Objects of no XObject kind are not listed.
  void EnterXObject(const std::string& Name, TgtPDBaseObject* AObject);

 private:
  // Builds the font list when it is not loaded; the font tagged Name met
  // while loading, else nullptr.
  TgtPDFont* LoadFonts(const std::string& Name = {});
  // A list shown from a TgtSharedFonts scope is no longer this view's.
  void ForgetSharedFonts();

  int32_t FFontCount = 0;
  TgtPDFontList* FFontList = nullptr;
  std::unique_ptr<TgtPDFontList> FOwnedFonts;
  bool FCanFreeFont = true;

  void LoadXObjects();

  std::vector<std::unique_ptr<TgtPDXObject>> FXObjectList;
  bool FXObjectsLoaded = false;

  void LoadColorSpaces();
  void LoadGStates();

  std::vector<std::unique_ptr<TgtPDColorSpace>> FColorSpaceList;
  bool FColorSpacesLoaded = false;
  std::vector<std::unique_ptr<TgtPDGState>> FGStateList;
  bool FGStatesLoaded = false;

  // ---- patterns and shadings ----
  void LoadPatterns();
  std::vector<std::unique_ptr<TgtPDPattern>> FPatternList;
  std::vector<std::unique_ptr<TgtPDShadingPattern>> FShadingList;
  bool FPatternsLoaded = false;
};

}  // namespace pdf
