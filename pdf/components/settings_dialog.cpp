#include "pdf/components/settings_dialog.h"

namespace pdf {

namespace {

TgtSettingsDialogMaker& Maker() {
  static TgtSettingsDialogMaker maker;
  return maker;
}

}  // namespace

void SetDefaultSettingsDialogMaker(TgtSettingsDialogMaker Maker_) { Maker() = std::move(Maker_); }

std::unique_ptr<TgtPDFBaseDlg> MakeDefaultSettingsDialog() { return Maker() ? Maker()() : nullptr; }

}  // namespace pdf
