#pragma once
// The layer between the document engine and the engines that write files:
// plain-sheet preferences and a table of contents kept for the document
// being made, which the file-writing engine turns into its outline.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/settings.h"

namespace docengine {

class TgtPlainSheetPreferences : public TgtPreferences {
 public:
  explicit TgtPlainSheetPreferences(rtl::Object* parent = nullptr) : TgtPreferences(parent) {}

  // Turn web addresses, mail addresses and file paths in text into links.
  bool ActiveHyperLinks() const { return FActiveHyperLinks; }
  void SetActiveHyperLinks(bool value) { FActiveHyperLinks = value; }

  void Assign(const rtl::Persistent& source) override;
  std::u16string ClassName() const override { return u"TgtPlainSheetPreferences"; }

 private:
  bool FActiveHyperLinks = true;
};

// One outline entry: a page position or an address.
class TgtTOCItem {
 public:
  const std::u16string& Title() const { return FTitle; }
  void SetTitle(const std::u16string& v) { FTitle = v; }
  int32_t PageNumber() const { return FPageNumber; }
  void SetPageNumber(int32_t v) { FPageNumber = v; }
  int32_t ParentNode() const { return FParentNode; }
  void SetParentNode(int32_t v) { FParentNode = v; }
  double X() const { return FX; }
  void SetX(double v) { FX = v; }
  double Y() const { return FY; }
  void SetY(double v) { FY = v; }
  const std::u16string& URL() const { return FURL; }
  void SetURL(const std::u16string& v) { FURL = v; }

  std::u16string FTitle;
  int32_t FPageNumber = 0;
  int32_t FParentNode = 0;
  double FX = 0;
  double FY = 0;
  std::u16string FURL;
};

using TgtTOCItemList = std::vector<std::unique_ptr<TgtTOCItem>>;

class TgtCustomPlainSheetEngine : public TgtCustomDocumentEngine {
 public:
  explicit TgtCustomPlainSheetEngine(rtl::Component* owner = nullptr);
  ~TgtCustomPlainSheetEngine() override;

  void BeginDoc() override;
  void EndDoc() override;

  TgtPlainSheetPreferences& Preferences() override {
    return static_cast<TgtPlainSheetPreferences&>(TgtCustomDocumentEngine::Preferences());
  }

  // Appends an entry pointing at a page (top is stored as given) and answers
  // its index; -1 without a document, for a parent that does not exist yet,
  // or for a page outside 1..PageCount.
  virtual int AddTOCItem(const std::u16string& title, int parentIndex, int pageNumber, double top);
  // The same for an address (page number 0).
  virtual int AddTOCItem(const std::u16string& title, int parentIndex, const std::u16string& url);

  // The entries of the open document; none outside a document.
  const TgtTOCItemList* TOCItemList() const { return FTOCItemList.get(); }

  std::u16string ClassName() const override { return u"TgtCustomPlainSheetEngine"; }

 protected:
  std::unique_ptr<TgtTOCItemList> FTOCItemList;

 private:
  bool ParentExists(int parentIndex) const;
};

}  // namespace docengine
