#include "app/pdf_settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "pdf/components/pdf_document.h"
#include "platform/rtl/unicode.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

TEST(PDFSettingsDialog, CancelEndsTheSaveOkLetsItGoOn) {
  const fs::path dir = testsupport::MakeTempDir("dlg");
  const std::string raw =
      "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
      "trailer << /Root 1 0 R /Size 4 >>\n%%EOF\n";
  testsupport::WriteFile(dir / "in.pdf", raw);
  const fs::path out = dir / "out.pdf";
  {
    // Without a maker no dialog is shown and the save goes on.
    pdf::SetDefaultSettingsDialogMaker({});
    pdf::TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(rtl::FromUtf8((dir / "in.pdf").string()), u""));
    doc.SetShowSetupDialog(true);
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
    EXPECT_TRUE(fs::exists(out));
    fs::remove(out);
  }
  app::InstallPDFSettingsDialog();
  for (auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
    pdf::TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(rtl::FromUtf8((dir / "in.pdf").string()), u""));
    doc.SetShowSetupDialog(true);
    QString title;
    QTimer::singleShot(0, [&title, button] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      title = dialog->windowTitle();
      dialog->findChild<QDialogButtonBox*>()->button(button)->click();
    });
    doc.SaveToFile(rtl::FromUtf8(out.string()), false, false);
    EXPECT_EQ(title, "Document Settings and Preferences");
    EXPECT_EQ(fs::exists(out), button == QDialogButtonBox::Ok);
  }
  pdf::SetDefaultSettingsDialogMaker({});
}

}  // namespace
