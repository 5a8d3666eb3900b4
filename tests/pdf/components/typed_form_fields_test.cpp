// The typed form-field wrappers: fields added through them (judged by qpdf
// and pdftotext), their flag and choice conversions, and a signature read
// back from a file pdfsig signed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/interactive/signer_pki.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::RunProgram;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

// Page 1 of two (612 x 792): text field "name" (printable), check box
// "agree" (no /F), list box "list" (Red, Blue; Blue chosen), unsigned
// signature field "Unsigned".
fs::path Fields(const fs::path& dir) {
  const std::string w = "/Type /Annot /Subtype /Widget /P 3 0 R ";
  const fs::path raw = dir / "raw.pdf";
  testsupport::WriteFile(
      raw, pagefixture::MakePdf({
               "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R] "
               "/DA (/Helv 0 Tf 0 g) >> >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R] >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
               "<< " + w + "/F 4 /FT /Tx /T (name) /V (Ann) /Rect [72 700 272 724] /DA (/Helv 12 Tf 0 g) >>",
               "<< " + w + "/FT /Btn /T (agree) /V /Off /AS /Off /Rect [72 600 92 620] "
                           "/AP << /N << /Yes 9 0 R /Off 9 0 R >> >> >>",
               "<< " + w + "/F 4 /FT /Ch /T (list) /Opt [(Red) (Blue)] /V (Blue) /Rect [72 500 172 540] >>",
               "<< " + w + "/F 4 /FT /Sig /T (Unsigned) /Rect [300 700 400 740] >>",
               "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream",
           }));
  const fs::path out = dir / "fields.pdf";
  RunProgram({"qpdf", raw.string(), out.string()}, 60);
  return out;
}

fs::path Saved(TgtPDFDocument& doc, const fs::path& out) {
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0) << out;
  return out;
}

TEST(ComponentPDFFormField, AddedFieldsInPixelsLandInPoints) {
  const fs::path dir = testsupport::MakeTempDir("typed");
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Fields(dir)), u""));
  TgtPDFFormTextField text;
  text.SetFieldName(u"greeting");
  text.SetRect({96, 96, 288, 120});
  text.SetValue(u"Hello");
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(12);
  text.SetFont(font);
  // Pixels in, pixels out at the reference screen's 96 per inch.
  EXPECT_EQ(text.Rect(), (TgtRect{96, 96, 288, 120}));
  doc.AddFormField(text, 1);
  EXPECT_TRUE(text.MeasurementUnitSet());
  TgtPDFFormCheckBox box;
  box.SetFieldName(u"tick");
  box.SetRect({96, 160, 120, 184});
  box.SetChecked(true);
  doc.AddFormField(box, 1);
  // A group takes its items' widgets; an item given twice is refused.
  TgtPDFFormRadioButton group;
  group.SetFieldName(u"pick");
  TgtPDFFormRadioItem first, second;
  first.SetRect({96, 200, 120, 224});
  first.SetValue(u"a");
  second.SetRect({144, 200, 168, 224});
  second.SetValue(u"b");
  EXPECT_EQ(group.AddItem(first), 0);
  EXPECT_EQ(group.AddItem(second), 1);
  EXPECT_EQ(group.AddItem(second), -1);
  EXPECT_EQ(group.ItemCount(), 2);
  group.SetValue(u"b");
  doc.AddFormField(group, 1);
  TgtPDFFormComboBox combo;
  combo.SetFieldName(u"fruit");
  combo.SetRect({96, 260, 240, 284});
  EXPECT_EQ(combo.AddItem(u"Apple"), 0);
  EXPECT_EQ(combo.AddItem(u"Pear"), 1);
  EXPECT_EQ(combo.GetOption(1), u"Pear");
  doc.AddFormField(combo, 1);
  const fs::path out = Saved(doc, dir / "added.pdf");

  const std::string rect =
      RunProgram({"sh", "-c",
                  "qpdf --json --json-key=qpdf \"$0\" | jq -c '.qpdf[1][] | .value | select(.\"/T\"==\"u:greeting\") "
                  "| .\"/Rect\" | [.[0], .[2], ([.[1], .[3]] | sort)[]]'",
                  out.string()},
                 60)
          .out;
  // Left and right, then bottom and top.
  EXPECT_EQ(rect, "[72,216,702,720]\n");
  const std::string listed = RunProgram({"qpdf", "--json", "--json-key=acroform", out.string()}, 60).out;
  EXPECT_NE(listed.find("\"fullname\": \"greeting\""), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"fullname\": \"tick\""), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"fullname\": \"fruit\""), std::string::npos) << listed;
  size_t widgets = 0;
  for (size_t at = listed.find("\"fullname\": \"pick\""); at != std::string::npos;
       at = listed.find("\"fullname\": \"pick\"", at + 1))
    ++widgets;
  EXPECT_EQ(widgets, 2u) << listed;
  EXPECT_NE(RunProgram({"pdftotext", "-f", "1", "-l", "1", out.string(), "-"}, 60).out.find("Hello"),
            std::string::npos);
}

TEST(ComponentPDFFormField, FlagsBordersAndChoices) {
  const fs::path dir = testsupport::MakeTempDir("typed");
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Fields(dir)), u""));
  std::unique_ptr<TgtPDFFormField> agree = doc.GetPDFFormField(u"agree");
  EXPECT_TRUE(agree->AdditionalPreferences().Contains(afpNoPrint));
  EXPECT_FALSE(agree->AdditionalPreferences().Contains(afpPrint));
  std::unique_ptr<TgtPDFFormField> name = doc.GetPDFFormField(u"name");
  EXPECT_TRUE(name->AdditionalPreferences().Contains(afpPrint));
  TgtAdditionalPreferences locked;
  locked.Include(afpLocked);
  locked.Include(afpNoPrint);
  name->SetAdditionalPreferences(locked);
  EXPECT_EQ(name->FormField()->Flags().Bits, 128 + 512);
  // LockedContents alone still reads as locked here (not in the untyped
  // wrapper).
  TgtPDAnnotFlags contentsOnly;
  contentsOnly.Include(afLockedContents);
  name->FormField()->SetFlags(contentsOnly);
  EXPECT_TRUE(name->AdditionalPreferences().Contains(afpLocked));
  EXPECT_FALSE(doc.GetFormField(u"name")->AdditionalPreferences().Contains(afpLocked));

  // The bound border writes the core field; a free one only itself.
  name->BorderAttribute().SetBorderWidth(3);
  EXPECT_EQ(name->FormField()->BorderWidth(), 3);
  auto free = std::make_unique<TgtBorderAttribute>();
  EXPECT_EQ(free->BorderWidth(), 1.0);
  free->SetBorderStyle(absDashed);
  name->SetBorderAttribute(std::move(free));
  EXPECT_EQ(name->FormField()->BorderStyle(), absDashed);
  EXPECT_EQ(name->FormField()->BorderWidth(), 1.0);

  std::unique_ptr<TgtPDFFormField> listField = doc.GetPDFFormField(u"list");
  auto& list = dynamic_cast<TgtPDFFormListBox&>(*listField);
  EXPECT_EQ(list.FieldType(), TgtPDFFormFieldType::ftListBox);
  EXPECT_EQ(list.OptionCount(), 2);
  EXPECT_EQ(list.GetOption(1), u"Blue");
  EXPECT_EQ(list.GetOption(-1), u"");
  EXPECT_EQ(list.SelectedItemIndex(), 0);
  list.SetSelectedItemIndex(0);
  EXPECT_EQ(list.Value(), u"Red");
  list.SetSelectedItemIndex(-1);
  EXPECT_EQ(list.Value(), u"");
  const std::string listed =
      RunProgram({"qpdf", "--json", "--json-key=acroform", Saved(doc, dir / "list.pdf").string()}, 60).out;
  EXPECT_EQ(listed.find("u:Blue\""), std::string::npos) << listed;
  EXPECT_EQ(listed.find("u:Red\""), std::string::npos) << listed;

  // Made by the caller: list boxes start white, push buttons the face
  // colour; a gray background reads white.
  EXPECT_EQ(TgtPDFFormListBox().BackgroundColor(), graphics::clWhite);
  EXPECT_EQ(TgtPDFFormPushButton().BackgroundColor(), graphics::ColorToRGB(static_cast<graphics::Color>(0xFF00000F)));
  TgtPDFFormTextField gray;
  gray.FormField()->SetBackGroundColor({DeviceGray, {0.2, 0, 0, 0}});
  EXPECT_EQ(gray.BackgroundColor(), graphics::clWhite);
}

TEST(ComponentPDFFormField, PushButtonActionsAndTriggers) {
  TgtPDFFormPushButton button;
  EXPECT_EQ(button.ButtonAction(), pbaNone);
  button.SetButtonAction(pbaNone);
  EXPECT_TRUE(button.FormField()->Actions().empty());
  button.SetFormSubmitFormat(fsfXML);
  EXPECT_EQ(button.ButtonAction(), pbaSubmit);
  EXPECT_EQ(button.FormSubmitFormat(), fsfXML);
  button.SetSubmitURL(u"https://example.org/form");
  EXPECT_EQ(button.SubmitURL(), u"https://example.org/form");
  // The script lives in a second action; the readers look at the first.
  button.SetJavaScript(u"app.alert(1)");
  EXPECT_EQ(button.ButtonAction(), pbaJavaScript);
  EXPECT_EQ(button.JavaScript(), u"");
  EXPECT_EQ(button.FormField()->Actions().size(), 2u);

  TgtPDFFormTextField text;
  EXPECT_EQ(text.Action(), nullptr);
  text.AddAction(std::make_unique<TgtPDFJavaScriptAction>(), fftOnBlur);
  text.AddAction(std::make_unique<TgtPDFURIAction>(u"https://example.org"), fftCalculate);
  EXPECT_EQ(text.FormField()->Actions().size(), 2u);
  EXPECT_EQ(text.FormField()->Triggers(), 0x95u);
  EXPECT_EQ(text.Trigger(), fftOnBlur);
  text.SetTrigger(fftFormat);
  EXPECT_EQ(text.FormField()->Triggers(), 0x97u);
  // A write on an empty list appends.
  TgtPDFFormCheckBox box;
  box.SetAction(std::make_unique<TgtPDFURIAction>(u"https://example.org"));
  ASSERT_EQ(box.FormField()->Actions().size(), 1u);
  EXPECT_EQ(box.Action()->PDAction(), box.FormField()->Actions().front().get());
}

TEST(ComponentPDFFormField, SignatureReadBackAndFillOfAnAddedField) {
  const signerpki::Pki& pki = signerpki::Pki::Get();
  const fs::path dir = testsupport::MakeTempDir("typed");
  const fs::path signedCopy = dir / "signed.pdf";
  ASSERT_EQ(RunProgram({"pdfsig", "-nssdir", "sql:" + pki.nss.string(), "-add-signature", "-nick", "signer",
                        Fields(dir).string(), signedCopy.string()},
                       60)
                .code,
            0);
  {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(signedCopy), u""));
    int signatures = 0, signedOnes = 0;
    for (int32_t n = 1; std::unique_ptr<TgtPDFFormField> f = doc.GetPDFFormField(n); ++n) {
      auto* sig = dynamic_cast<TgtPDFFormSignature*>(f.get());
      if (!sig) continue;
      ++signatures;
      EXPECT_EQ(sig->FieldType(), TgtPDFFormFieldType::ftSignature);
      TgtPDFSignature* value = sig->Signature();
      if (sig->FieldName() == u"Unsigned") {
        EXPECT_EQ(value, nullptr);
        continue;
      }
      ASSERT_NE(value, nullptr);
      ++signedOnes;
      EXPECT_EQ(sig->Signature(), value);
      EXPECT_TRUE(value->IsValid());
      EXPECT_EQ(value->SubFilter(), sfPkcs7Detached);
      ASSERT_NE(value->Certificate(), nullptr);
      EXPECT_EQ(value->Certificate()->Signer(), u"Test Signer <t@example.org>");
      EXPECT_FALSE(value->Certificate()->IsExpired());
      EXPECT_LT(value->Certificate()->ValidFrom(), value->Certificate()->ValidTill());
    }
    EXPECT_EQ(signatures, 2);
    EXPECT_EQ(signedOnes, 1);
  }

  // A signature field added through its wrapper, then signed through the
  // untyped one.
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Fields(dir)), u""));
  TgtPDFFormSignature added;
  added.SetFieldName(u"Added");
  added.SetRect({400, 200, 560, 260});
  EXPECT_EQ(added.Signature(), nullptr);
  doc.AddFormField(added, 1);
  std::unique_ptr<TgtFormField> field = doc.GetFormField(u"added");
  ASSERT_TRUE(field);
  field->Fill(U(pki.dir / "s.p12"), "pw", u"Approval", u"", u"", true);
  const fs::path out = Saved(doc, dir / "filled.pdf");
  const std::string judged = RunProgram({"pdfsig", "-nocert", out.string()}, 60, testsupport::Stderr::Merge).out;
  EXPECT_NE(judged.find("Signature is Valid."), std::string::npos) << judged;
}

}  // namespace
