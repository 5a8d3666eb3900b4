#pragma once
// The settings dialog the PDF document components show before a save when
// asked to: OK lets the save go on, Cancel (or closing the window) ends it
// with nothing written.
#include <QDialog>

#include "pdf/components/settings_dialog.h"

namespace app {

class PDFSettingsDialog : public pdf::TgtPDFBaseDlg {
 public:
  static constexpr const char* kCaption = "Document Settings and Preferences";
  // mrOk or mrCancel.
  int ShowModal() override;
};

// Makes PDFSettingsDialog the components' default dialog.
void InstallPDFSettingsDialog();

}  // namespace app
