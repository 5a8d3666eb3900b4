#include "app/pdf_settings_dialog.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace app {

int PDFSettingsDialog::ShowModal() {
  QDialog dialog;
  dialog.setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void InstallPDFSettingsDialog() {
  pdf::SetDefaultSettingsDialogMaker([] { return std::make_unique<PDFSettingsDialog>(); });
}

}  // namespace app
