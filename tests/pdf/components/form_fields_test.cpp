// The component's form fields by running number and name, and thumbnails;
// qpdf reads the saved forms and images back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/core/pd_stream.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/page_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using testsupport::RunProgram;
using namespace std::string_literals;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }

std::string Appearance() {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream";
}

// Page 1: text field "name", check box "agree" (Yes/Off); page 2: radio
// group "choice" and "child" under "parent". Each form name once more on
// page 2 when Twice.
fs::path Form(const std::string& file, bool twice = false) {
  const std::string w = "/Type /Annot /Subtype /Widget ";
  const fs::path out = testsupport::MakeTempDir("form") / file;
  testsupport::WriteFile(
      out, pagefixture::MakePdf({
               "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 9 0 R" +
                   std::string(twice ? " 12 0 R" : "") + "] /DA (/Helv 0 Tf 0 g) >> >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [5 0 R 6 0 R] >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [8 0 R 10 0 R" +
                   std::string(twice ? " 12 0 R" : "") + "] >>",
               "<< " + w + "/FT /Tx /T (name) /V (Ann) /Rect [10 150 110 170] /P 3 0 R /DA (/Helv 10 Tf 0 g) >>",
               "<< " + w + "/FT /Btn /T (agree) /V /Off /AS /Off /Rect [10 120 30 140] /P 3 0 R "
                           "/AP << /N << /Yes 11 0 R /Off 11 0 R >> >> >>",
               "<< /FT /Btn /Ff 49152 /T (choice) /V /A /Kids [8 0 R] >>",
               "<< " + w + "/Parent 7 0 R /Rect [10 150 30 170] /P 4 0 R /AS /A "
                           "/AP << /N << /A 11 0 R /Off 11 0 R >> >> >>",
               "<< /T (parent) /Kids [10 0 R] >>",
               "<< " + w + "/Parent 9 0 R /FT /Tx /T (child) /V (kid) /Rect [10 100 110 120] /P 4 0 R >>",
               Appearance(),
               "<< " + w + "/FT /Tx /T (name) /V (Bob) /Rect [10 50 110 70] /P 4 0 R >>",
           }));
  return out;
}

std::string AcroformJson(const fs::path& f) {
  return RunProgram({"qpdf", "--json", "--json-key=acroform", f.string()}, 60).out;
}

TEST(ComponentFormFields, CountIndexValuesAndSetting) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Form("form.pdf")), u""));
  rtl::StringList data;
  data.Add(u"agree=Yes");
  data.Add(u"name=Zoe");
  // Before any count nothing is set.
  doc.SetFormFields(data);
  EXPECT_EQ(doc.GetFormFieldValues()->Text(), u"name=Ann\r\nagree=Off\r\nchoice=A\r\nchild=kid\r\n");

  EXPECT_EQ(doc.GetFormFieldCount(), 4);
  EXPECT_EQ(doc.GetFieldIndexOf(u"choice"), 3);
  EXPECT_EQ(doc.GetFieldIndexOf(u"Choice"), 0);
  rtl::StringList wrong;
  wrong.Add(u"agree=1");
  doc.SetFormFields(wrong);
  EXPECT_EQ(doc.GetFormFieldValues()->Strings(1), u"agree=Off");
  doc.SetFormFields(data);
  EXPECT_EQ(doc.GetFormFieldValues()->Strings(0), u"name=Zoe");
  EXPECT_EQ(doc.GetFormFieldValues()->Strings(1), u"agree=Yes");

  const fs::path out = testsupport::MakeTempDir("form") / "set.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0);
  const std::string json = AcroformJson(out);
  EXPECT_NE(json.find("\"value\": \"/Yes\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"value\": \"u:Zoe\""), std::string::npos) << json;
}

TEST(ComponentFormFields, RemovingByNumberAndName) {
  {
    // By name: the first page that has it, one field only.
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(Form("twice.pdf", true)), u""));
    ASSERT_EQ(doc.GetFormFieldCount(), 5);
    doc.RemoveFormField(u"name");
    EXPECT_EQ(doc.GetFormFieldCount(), 4);
    EXPECT_EQ(doc.GetFieldIndexOf(u"name"), 4);
    doc.RemoveFormField(u"absent");
    EXPECT_EQ(doc.GetFormFieldCount(), 4);
  }
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Form("numbered.pdf")), u""));
  doc.RemoveFormField(2);
  doc.RemoveFormField(9);
  EXPECT_EQ(doc.GetFormFieldCount(), 3);
  EXPECT_EQ(doc.GetFieldIndexOf(u"agree"), 0);
  const fs::path out = testsupport::MakeTempDir("form") / "removed.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0);
  EXPECT_EQ(AcroformJson(out).find("agree"), std::string::npos);
}

TEST(ComponentFormFields, ThumbnailHoldsRgbRowsFromTheTop) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Form("thumb.pdf")), u""));
  // Red on top, blue below: a bottom-up or BGR store shows at once.
  graphics::Bitmap picture(20, 30, graphics::pf24bit);
  picture.Fill(graphics::clBlue);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) picture.SetPixel(x, y, graphics::clRed);
  doc.AddThumbnail(1, picture);
  try {
    doc.AddThumbnail(9, picture);
    ADD_FAILURE() << "page 9 accepted";
  } catch (const EInvalidPageError& e) {
    EXPECT_STREQ(e.what(), "Invalid page number (9)");
  }
  const fs::path out = testsupport::MakeTempDir("form") / "thumb-out.pdf";
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0);

  TgtPDFDocument back;
  ASSERT_TRUE(back.LoadFromFile(U(out), u""));
  TgtPDBaseObject* thumb = back.PDDoc()->GetPage(1)->Dictionary()->LookUp("Thumb");
  ASSERT_TRUE(thumb && thumb->IsStream());
  TgtPDDictionary* d = static_cast<TgtPDStream*>(thumb)->GetDict();
  EXPECT_EQ(static_cast<TgtPDInteger*>(d->LookUp("Width"))->GetValue(), 20);
  EXPECT_EQ(static_cast<TgtPDInteger*>(d->LookUp("Height"))->GetValue(), 30);
  const std::string raw = RunProgram({"qpdf", "--show-object=" + std::to_string(thumb->GetObjNumber()),
                                      "--filtered-stream-data", out.string()},
                                     60)
                              .out;
  // The save compresses the stream; its samples are 20 x 30 x 3 bytes.
  ASSERT_EQ(raw.size(), 1800u);
  EXPECT_EQ(raw.substr(0, 3), "\xFF\x00\x00"s);
  EXPECT_EQ(raw.substr(1797), "\x00\x00\xFF"s);
}

// The typed wrappers by number and by name (letter case ignored, qualified
// names too); each wrapper is of its field's kind.
TEST(ComponentPDFFormField, LookupsByNumberAndName) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(Form("typed.pdf", true)), u""));
  std::unique_ptr<TgtPDFFormField> radio = doc.GetPDFFormField(3);
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->FieldType(), TgtPDFFormFieldType::ftRadio);
  EXPECT_NE(dynamic_cast<TgtPDFFormRadioButton*>(radio.get()), nullptr);
  EXPECT_EQ(radio->FieldName(), u"choice");
  EXPECT_EQ(radio->PageNum(), 2);
  EXPECT_EQ(static_cast<TgtPDFFormRadioButton&>(*radio).GetOption(0), u"A");
  EXPECT_FALSE(doc.GetPDFFormField(99));
  EXPECT_FALSE(doc.GetPDFFormField(0));

  std::unique_ptr<TgtPDFFormField> name = doc.GetPDFFormField(u"NAME");
  EXPECT_EQ(name->FieldType(), TgtPDFFormFieldType::ftText);
  EXPECT_EQ(name->Value(), u"Ann");
  EXPECT_EQ(name->PageNum(), 1);
  std::unique_ptr<TgtPDFFormField> child = doc.GetPDFFormField(u"parent.child");
  EXPECT_EQ(child->FieldName(), u"child");
  EXPECT_EQ(child->QualifiedName(), u"parent.child");
  EXPECT_EQ(doc.GetPDFFormField(u"agree")->FieldType(), TgtPDFFormFieldType::ftCheckBox);

  std::unique_ptr<TgtPDFFormList> both = doc.GetPDFFormFieldsByName(u"Name");
  ASSERT_EQ(both->Count(), 2);
  EXPECT_EQ(both->GetItem(0)->Value(), u"Ann");
  EXPECT_EQ(both->GetItem(1)->Value(), u"Bob");
  EXPECT_EQ(both->GetItem(1)->PageNum(), 2);
  EXPECT_EQ(both->GetItem(2), nullptr);
  std::unique_ptr<TgtPDFFormField> taken = both->Extract(0);
  EXPECT_EQ(taken->Value(), u"Ann");
  EXPECT_EQ(both->Count(), 1);

  for (const char16_t* unknown : {u"x", u"parent"}) {
    try {
      doc.GetPDFFormFieldsByName(unknown);
      ADD_FAILURE() << "no error";
    } catch (const EFieldNotFound& e) {
      EXPECT_EQ(e.Message(), u"Field (" + std::u16string(unknown) + u") does not exist");
    }
    EXPECT_THROW(doc.GetPDFFormField(unknown), EFieldNotFound);
  }
  TgtPDFDocument empty;
  EXPECT_FALSE(empty.GetPDFFormField(1));
  EXPECT_FALSE(empty.GetPDFFormField(u"name"));
}

}  // namespace
