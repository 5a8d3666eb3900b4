#pragma once
// Two small views: the document information dictionary (the trailer's
// /Info) and the six boolean entries of the catalog's /ViewerPreferences.
#include <cstdint>
#include <string>

#include "pdf/core/containers.h"
#include "pdf/core/element.h"

namespace pdf {

class TgtPDDocument;
class TgtPDCatalog;

enum TgtPDCustomInfoSchema : uint8_t {
  scAdobePDF,
  scBasic,
  scDublinCore,
  scJobTicket,
  scRightsManagement,
  scPagedText,
};

class TgtPDDocInfo : public TgtObject {
 public:
  // Takes the information dictionary from the base document (made there
  // when the file has none) and reads Producer once.
  TgtPDDocInfo(TgtPDDocument* AParentDoc, TgtPDCatalog* ACatalog);

  // Texts read once and kept; an empty result is looked up again. Dates
  // read as "day/month/year hour:minute:second".
  std::u16string Title();
  std::u16string Author();
  std::u16string Subject();
  std::u16string Keyword();
  std::u16string Creator();
  std::u16string Producer();
  std::u16string CreateDate();
  std::u16string ModeDate();
  // Value: the hex text TextToUTF16BEHex makes; its text is stored as a hex
  // string of the text-string bytes (gtMethods::TextStringBytes).
  void SetTitle(const std::u16string& Value);
  void SetAuthor(const std::u16string& Value);
  void SetSubject(const std::u16string& Value);
  void SetKeyword(const std::u16string& Value);
  void SetCreator(const std::u16string& Value);
  // Stored as literal text strings and read back as given (a PDF date for
  // the dates). An empty date removes its key: "" is no date.
  void SetProducer(const std::u16string& Value);
  void SetCreateDate(const std::u16string& Value);
  void SetModeDate(const std::u16string& Value);
  // The text string stored under Key as it stands (a date undecoded); empty
  // when the key is missing or holds no string.
  std::u16string StoredText(const char* Key) const;

  // By the exact key names "Author", "Subject", "Producer", "Title",
  // "Creator", "Keywords", "ModDate" and "CreationDate"; other keys leave
  // Value (get) or the dictionary (set) alone.
  void GetInfo(const std::u16string& InfoKey, std::u16string& Value);
  void SetDocInfo(const std::u16string& InfoKey, const std::u16string& Value);
  // The document's XMP metadata as text.
  std::u16string GetXMLMetaData();

  // Present without effect.
  int32_t CountXMPMetadataArrayItems(const std::u16string&, const std::u16string&) { return 0; }
  std::u16string GetXMPMetadataArrayItem(const std::u16string&, const std::u16string&, int32_t) { return {}; }
  void SetXMPMetadataArrayItem(const std::u16string&, const std::u16string&, const std::u16string&, int32_t,
                               const std::u16string&) {}
  void AddCustomPDMetadata(const std::u16string&, const std::u16string&, TgtPDCustomInfoSchema) {}

 private:
  enum Kind { kText, kDate, kLiteral };
  std::u16string Read(const char* Key, std::u16string& Cache, Kind kind);
  void WriteHex(const char* Key, std::u16string& Cache, const std::u16string& Value);
  void WriteLiteral(const char* Key, std::u16string& Cache, const std::u16string& Value);
  void WriteDate(const char* Key, std::u16string& Cache, const std::u16string& Value);

  TgtPDDocument* FParentDoc;
  TgtPDCatalog* FCatalog;
  TgtPDDictionary* FPDFInfoObj = nullptr;
  std::u16string FAuthor, FCreateDate, FCreator, FModDate, FProducer, FSubject, FTitle, FKeyword;
};

class TgtPDViewerPref : public TgtPDElement {
 public:
  // ABaseObject: the /ViewerPreferences dictionary.
  TgtPDViewerPref(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // True only for a boolean true (read once); writing replaces the entry's
  // value.
  bool HideToolBar() { return Get(FHideToolBar, "HideToolbar"); }
  bool HideMenuBar() { return Get(FHideMenuBar, "HideMenubar"); }
  bool HideWindowUI() { return Get(FHideWindowUI, "HideWindowUI"); }
  bool FitWindow() { return Get(FFitWindow, "FitWindow"); }
  bool CenterWindow() { return Get(FCenterWindow, "CenterWindow"); }
  bool DisplayDocTitle() { return Get(FDisPlayDocTitle, "DisplayDocTitle"); }
  void SetHideToolBar(bool Value) { Set(FHideToolBar, "HideToolbar", Value); }
  void SetHideMenuBar(bool Value) { Set(FHideMenuBar, "HideMenubar", Value); }
  void SetHideWindowUI(bool Value) { Set(FHideWindowUI, "HideWindowUI", Value); }
  void SetFitWindow(bool Value) { Set(FFitWindow, "FitWindow", Value); }
  void SetCenterWindow(bool Value) { Set(FCenterWindow, "CenterWindow", Value); }
  void SetDisplayDocTitle(bool Value) { Set(FDisPlayDocTitle, "DisplayDocTitle", Value); }

 private:
  bool Get(int32_t& Field, const char* Key);
  void Set(int32_t& Field, const char* Key, bool Value);

  // -1 not read yet, 0 false, 1 true.
  int32_t FHideToolBar = -1, FHideMenuBar = -1, FHideWindowUI = -1, FFitWindow = -1, FCenterWindow = -1,
          FDisPlayDocTitle = -1;
};

}  // namespace pdf
