#pragma once
// The settings dialog a document component may show before it saves. Only
// the modal result counts: mrCancel (2) ends the save with nothing written.
// The user interface registers the maker of the default dialog; without one
// no default dialog is shown and the save goes on.
#include <functional>
#include <memory>

#include "platform/rtl/classes.h"

namespace pdf {

class TgtCustomPDFDocument;

class TgtPDFBaseDlg : public rtl::Component {
 public:
  enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

  using rtl::Component::Component;
  // The component being saved, set for the time the dialog is shown.
  TgtCustomPDFDocument* PDFDoc() const { return FPDFDoc; }
  void SetPDFDoc(TgtCustomPDFDocument* Value) { FPDFDoc = Value; }
  virtual int ShowModal() = 0;

 private:
  TgtCustomPDFDocument* FPDFDoc = nullptr;
};

// Makes the default dialog, captioned "Document Settings and Preferences".
using TgtSettingsDialogMaker = std::function<std::unique_ptr<TgtPDFBaseDlg>()>;
// Replaces the process's maker; an empty one removes it.
void SetDefaultSettingsDialogMaker(TgtSettingsDialogMaker Maker);
// A new default dialog, or nullptr without a maker.
std::unique_ptr<TgtPDFBaseDlg> MakeDefaultSettingsDialog();

}  // namespace pdf
