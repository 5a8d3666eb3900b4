#pragma once
// The writer behind TgtPDPage::AddFormField: one per call, over the page,
// its document and the form dictionary. Builders answer the new field
// dictionary's object number (0 for none) and pass back the resource name
// of the font their last appearance stream used.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/interactive/form_fields.h"
#include "pdf/pages/interactive/page_fields.h"
#include "pdf/pages/page.h"

namespace pdf {

class TgtPageFieldWriter {
 public:
  explicit TgtPageFieldWriter(TgtPDPage& Page);

  void AddFormField(TgtPDFormField& Field);

  // ---- builders (page_field_writer.cpp) ----
  int32_t CreateTextField(TgtPDFormTextField& F, std::string& FontName);
  int32_t CreateCheckBoxField(TgtPDFormCheckBox& F, std::string& FontName);
  int32_t CreateRadioButtonField(TgtPDFormRadioButton& F, std::string& FontName);
  int32_t CreatePushButtonField(TgtPDFormPushButton& F, std::string& FontName);
  int32_t CreateChoiceField(TgtPDFormChoiceBox& F, bool Combo, std::string& FontName);
  std::unique_ptr<TgtPDArray> CreateRadioItems(TgtPDFormRadioButton& F, int32_t GroupNum, std::string& FontName);
  // ---- signature (signature_writer.cpp) ----
  int32_t CreateSignatureField(TgtPDSignatureField& F, std::string& FontName);
  int32_t CreateSignatureValue(TgtPDSignature& S);

  void AddWidgetEntries(TgtPDFormField& F, TgtPDDictionary& D, TgtPDFormFieldOrientation O, bool RadioItem);
  void AddFlags(TgtPDFormField& F, TgtPDDictionary& D);
  std::unique_ptr<TgtPDDictionary> CreateAppearanceCharacteristics(TgtPDFormField& F, TgtPDFormFieldOrientation O,
                                                                   bool Captions);
  void AddDefaultAppearance(TgtPDFormField& F, TgtPDDictionary& D, const std::string& FontName);
  // /AA when the field has actions.
  void AddFieldActions(TgtPDFormField& F, TgtPDDictionary& D);

  // ---- appearances (field_streams.cpp) ----
  // Widget: the radio item being built, else nullptr.
  std::unique_ptr<TgtPDDictionary> CreateFieldAppearance(TgtPDFormField& F, std::string& FontName,
                                                         TgtPDRadioItem* Widget);
  // A new form XObject for one state; its object number. Look: 0 normal,
  // 1 down (radio widgets).
  int32_t CreateAppearanceStream(TgtPDFormField& F, std::string& FontName, int Look, TgtPDRadioItem* Widget,
                                 int State);
  // A new simple font of the field's font on the page; its resource name.
  std::string CreateFieldFont(TgtFont& Font, TgtPDBaseObject*& FontDict);

  // A new indirect dictionary in the document's collection (borrowed).
  TgtPDDictionary* NewDict(int32_t& Number);
  TgtPDBaseDoc* Base() const { return FBase; }
  TgtPDDictionary* Form() const { return FForm; }
  void AppendToAnnots(int32_t Number);

 private:
  TgtPDPage& FPage;
  TgtPDDocument& FDoc;
  TgtPDBaseDoc* FBase;
  TgtPDDictionary* FForm = nullptr;
};

}  // namespace pdf
