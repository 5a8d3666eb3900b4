// Form fields of generated files: what qpdf, MuPDF and pdfsig read back,
// and the bytes of the field dictionaries and appearance streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pdfwriter/form_fields.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "pki.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using test_helpers::Count;
using test_helpers::Dictionary;
using test_helpers::Fill;
using test_helpers::ObjectHolding;
using test_helpers::Output;
using test_helpers::Q;
using test_helpers::StreamData;
using test_helpers::Written;
using testsupport::ReadFile;
using testsupport::RunTool;

// A one-page letter document (pixels) with what `fill` adds after BeginDoc;
// `setup` runs before it.
Written WriteForm(const std::string& name, const Fill& fill, const Fill& setup = {}) {
  const fs::path dir = testsupport::MakeTempDir("forms");
  test_helpers::LetterPixelEngine engine;
  engine.SetFileName(rtl::FromUtf8((dir / name).string()));
  if (setup) setup(engine);
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.TextOut(40, 20, u"Form page");
  fill(engine);
  engine.EndDoc();
  Written w{dir / (name + ".pdf"), {}};
  w.pdf = ReadFile(w.path);
  return w;
}

template <class T>
std::unique_ptr<T> Field(const std::u16string& name, double left, double top, double right, double bottom) {
  auto f = std::make_unique<T>();
  f->SetFieldName(name);
  f->SetRect(docengine::TgtRect{left, top, right, bottom});
  f->Font().SetName(u"Arial");
  f->Font().SetSize(12);
  return f;
}

// One field of each kind; the texts hold the characters that end or
// escape a literal string.
void AddEveryKind(TgtPDFEngine& engine) {
  engine.TextOut(40, 520, u"See www.example.com");  // a link annotation on the page
  auto text = Field<TgtPDFFormTextBoxField>(u"Notes", 40, 60, 400, 160);
  text->FMultiline = true;
  text->FBorder = true;
  text->FValue = u"Notes (first) line with a back\\slash and more words to wrap onto a second line";
  engine.AddFormItem(std::move(text));

  const char16_t* captions[] = {u"Plain", u"Submit", u"Reset (a\\b)", u"Script"};
  for (uint8_t kind = 0; kind < 4; ++kind) {
    auto button = Field<TgtPDFFormPushButtonField>(u"Button" + std::u16string(1, u'0' + kind), 40 + kind * 110, 200,
                                                   140 + kind * 110, 230);
    button->FCaption = captions[kind];
    button->FDownCaption = captions[kind];
    button->FRolloverCaption = captions[kind];
    button->FActionKind = kind;
    button->FSubmitURL = u"https://example.org/submit";
    button->FJavaScript = u"app.alert('hi');";
    button->FBackgroundColor = 0xC0C0C0;
    engine.AddFormItem(std::move(button));
  }

  auto check = Field<TgtPDFFormCheckBoxField>(u"Agree", 40, 260, 56, 276);
  check->FChecked = true;
  engine.AddFormItem(std::move(check));

  auto radio = Field<TgtPDFFormRadioGroupField>(u"Size", 0, 0, 0, 0);
  radio->AddItem(u"small", docengine::TgtRect{40, 300, 56, 316}, u"Small");
  radio->AddItem(u"gone", docengine::TgtRect{-400, 300, -384, 316}, u"Gone");
  radio->AddItem(u"large", docengine::TgtRect{80, 300, 96, 316}, u"Large (XL)");
  radio->FSelectedIndex = 2;
  engine.AddFormItem(std::move(radio));

  auto combo = Field<TgtPDFFormComboBoxField>(u"Colour", 40, 340, 240, 366);
  combo->FEditable = true;
  combo->FItems = {u"Red", u"Green (light\\dark)", u"Blue"};
  combo->FSelectedIndex = 1;
  engine.AddFormItem(std::move(combo));

  auto list = Field<TgtPDFFormListBoxField>(u"Pick", 40, 400, 240, 480);
  list->FItems = {u"First", u"Second", u"Third"};
  engine.AddFormItem(std::move(list));
}

// The fields as qpdf reads them: name, type, value and widget state, one
// JSON array per field (radio kids under their group's name).
std::string QpdfFields(const fs::path& pdf, const std::string& password = {}) {
  const std::string pw = password.empty() ? "" : " --password=" + password;
  return Output("qpdf --json=2 --json-key=acroform" + pw + " " + Q(pdf) +
                " | jq -c '.acroform.fields[] | [.fullname, .fieldtype, .value, .annotation.appearancestate, "
                ".choices]'");
}

// The number after `key` in the text ("/N 12 0 R" -> 12), 0 when absent.
int NumberAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? 0 : std::stoi(text.substr(at + key.size()));
}

TEST(FormFields, EveryKindReadsBackInQpdfAndMutool) {
  // The fields' fonts go in whole, so their appearances keep every glyph
  // when the page's fonts are embedded as subsets.
  for (const TgtTTFontEmbedding embedding : {etfNone, etfSubset}) {
    SCOPED_TRACE(embedding == etfNone ? "not embedded" : "subsets");
    const Written w = WriteForm("kinds", AddEveryKind, [embedding](TgtPDFEngine& engine) {
      engine.Preferences().SetEmbedTrueTypeFonts(embedding);
    });
    EXPECT_EQ(RunTool("qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));

    const std::string fields = QpdfFields(w.path);
    const char* expected[] = {
        R"j(["Notes","/Tx","u:Notes (first) line with a back\\slash and more words to wrap onto a second line",)j"
        R"j("",[]])j",
        R"j(["Button0","/Btn",null,"",[]])j",
        R"j(["Button3","/Btn",null,"",[]])j",
        R"j(["Agree","/Btn","/Yes","/Yes",[]])j",
        R"j(["Size","/Btn","/Large (XL)","/Off",[]])j",
        R"j(["Size","/Btn","/Large (XL)","/Large (XL)",[]])j",
        R"j(["Colour","/Ch","u:Green (light\\dark)","",["Red","Green (light\\dark)","Blue"]])j",
        R"j(["Pick","/Ch","u:First","",["First","Second","Third"]])j",
    };
    for (const char* line : expected) EXPECT_NE(fields.find(line), std::string::npos) << line << "\n" << fields;
    EXPECT_EQ(Count(fields, "[\"Size\""), 2u) << fields;

    // Both radio kids are widgets of page 1, in its one /Annots array with
    // the eight other widgets and the link.
    const std::string page = Dictionary(w.pdf, ObjectHolding(w.pdf, "/Type/Page/Parent"));
    EXPECT_EQ(Count(page, "/Annots"), 1u);
    EXPECT_EQ(Count(page.substr(page.find("/Annots")), " 0 R"), 11u) << page;
    const int group = ObjectHolding(w.pdf, "/FT /Btn/Kids [");
    const std::string kids = Dictionary(w.pdf, group);
    for (int kid : {NumberAfter(kids, "/Kids [ "), NumberAfter(kids, " 0 R ")}) {
      ASSERT_GT(kid, 0) << kids;
      EXPECT_NE(page.find(" " + std::to_string(kid) + " 0 R"), std::string::npos) << page;
    }

    const std::string text = Output("mutool draw -F txt -o - " + Q(w.path) + " 1");
    for (const char* shown : {"Notes (first) line with a back\\slash", "Plain", "Submit", "Reset (a\\b)", "Script",
                              "Green (light\\dark)", "First", "Second", "Third"})
      EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;

    // The check mark darkens the checked box and the selected radio item
    // (12 x 12 points at 40, 260 and 80, 300 px), not the other item; the
    // list box's first line sits on the navy bar.
    const testsupport::PageRaster raster = testsupport::RenderPage(w.path, 1);
    ASSERT_GT(raster.width, 0);
    auto darkPixels = [&](int left, int top) {
      int n = 0;
      for (int y = top + 3; y < top + 13; ++y)
        for (int x = left + 3; x < left + 13; ++x) n += testsupport::ColorDistance(raster.At(x, y), 0) < 80;
      return n;
    };
    EXPECT_GT(darkPixels(40, 260), 10);
    EXPECT_GT(darkPixels(80, 300), 10);
    EXPECT_EQ(darkPixels(40, 300), 0);
    EXPECT_LT(testsupport::ColorDistance(raster.At(200, 404), 0x800000), 10);  // 0x00BBGGRR navy
  }
}

TEST(FormFields, DictionaryAndAppearanceBytes) {
  const Written w = WriteForm("bytes", [](TgtPDFEngine& engine) {
    auto first = Field<TgtPDFFormTextBoxField>(u"First", 40, 40, 200, 60);
    first->FMaxLength = 8;
    engine.AddFormItem(std::move(first));
    auto hidden = Field<TgtPDFFormTextBoxField>(u"Hidden", 40, 70, 200, 90);
    hidden->FPreferences = AcroPref(afpNoExport) | AcroPref(afpHidden) | AcroPref(afpNoPrint) |
                           AcroPref(afpReadOnlyAnnots);
    engine.AddFormItem(std::move(hidden));
    engine.AddFormItem(Field<TgtPDFFormTextBoxField>(u"", 40, 100, 200, 120));  // position 2
    auto tick = Field<TgtPDFFormCheckBoxField>(u"Tick", 40, 130, 56, 146);     // 12 x 12 points
    tick->FCheckSymbol = 9;
    engine.AddFormItem(std::move(tick));
    auto invisible = Field<TgtPDFFormPushButtonField>(u"Ghost", 40, 160, 140, 190);
    invisible->FVisible = false;
    invisible->FCaption = u"Ghost";
    engine.AddFormItem(std::move(invisible));
    auto choice = Field<TgtPDFFormComboBoxField>(u"Choose", 40, 200, 200, 226);
    choice->FItems = {u"A", u"B"};
    choice->FSelectedIndex = 7;
    engine.AddFormItem(std::move(choice));
    auto sized = Field<TgtPDFFormComboBoxField>(u"Valued", 40, 230, 200, 256);
    sized->FValue = u"Own";
    sized->FSelectedIndex = -3;
    engine.AddFormItem(std::move(sized));
    auto automatic = Field<TgtPDFFormTextBoxField>(u"Auto", 40, 260, 300, 320);
    automatic->FMultiline = true;
    automatic->Font().SetSize(0);
    automatic->FValue = u"Auto sized";
    engine.AddFormItem(std::move(automatic));
    engine.AddFormItem(Field<TgtPDFFormSignatureField>(u"Sig (a)\\b", 400, 40, 500, 80));
    engine.AddFormItem(Field<TgtPDFFormField>(u"Bare", 400, 100, 500, 120));
    auto shortList = Field<TgtPDFFormListBoxField>(u"Short", 400, 140, 500, 180);  // 30 points: two lines
    shortList->FItems = {u"One", u"Two", u"Three"};
    engine.AddFormItem(std::move(shortList));
    engine.AddFormItem(Field<TgtPDFFormListBoxField>(u"Empty", 400, 200, 500, 240));
  });
  EXPECT_EQ(RunTool("qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));
  const std::string& pdf = w.pdf;

  const std::string first = Dictionary(pdf, ObjectHolding(pdf, "/T <4669727374> "));  // "First"
  EXPECT_NE(first.find("/MaxLen 8/F 4/Ff 0\r\n"), std::string::npos) << first;
  const std::string hidden = Dictionary(pdf, ObjectHolding(pdf, "/T <48696464656E> "));
  EXPECT_NE(hidden.find("/F 6/Ff 4\r\n"), std::string::npos) << hidden;
  const std::string unnamed = Dictionary(pdf, ObjectHolding(pdf, "/T <5465787432> "));  // "Text2"
  EXPECT_NE(unnamed.find("/F 4/Ff 0\r\n"), std::string::npos) << unnamed;
  EXPECT_EQ(unnamed.find("/MaxLen"), std::string::npos);

  // Check box: a symbol beyond the six draws the check mark ("4").
  const std::string tick = Dictionary(pdf, ObjectHolding(pdf, "/T <5469636B> "));
  EXPECT_NE(tick.find("/CA <34>>>"), std::string::npos) << tick;
  const int on = NumberAfter(tick, "/N << /Yes "), off = NumberAfter(tick, "/Off ");
  const std::string onContent = StreamData(pdf, on);
  for (const char* piece : {"0.6 0.6 10.0000 10.0000 re f", "0.5 0.5 11.0000 11.0000 re s",
                            "1 1 10.0000 10.0000 re W n", " 1 0 0 1 0.77 1.405 Tm (4) Tj ET Q"})
    EXPECT_NE(onContent.find(piece), std::string::npos) << piece << "\n" << onContent;
  EXPECT_NE(Dictionary(pdf, on).find("/ProcSet [ /PDF /Text ] /Font << /F"), std::string::npos);
  EXPECT_NE(Dictionary(pdf, off).find("/Resources << /ProcSet [ /PDF ]>>"), std::string::npos)
      << Dictionary(pdf, off);
  EXPECT_EQ(Dictionary(pdf, off).find("/Font"), std::string::npos);
  EXPECT_NE(pdf.find("/Type /Font/Subtype /Type1/Name /F"), std::string::npos);
  EXPECT_NE(pdf.find("/BaseFont /ZapfDingbats\r\n"), std::string::npos);

  // The invisible button: hidden widget, yet its three appearances.
  const int ghostKey = ObjectHolding(pdf, "/T <47686F7374> ");
  const std::string ghost = Dictionary(pdf, ghostKey);
  EXPECT_NE(ghost.find("/FT /Btn /H /N /T <"), std::string::npos) << ghost;
  EXPECT_EQ(ghost.find("/MK"), std::string::npos);
  EXPECT_EQ(ghost.find("/AP"), std::string::npos);
  EXPECT_NE(ghost.find("/Ff 65536"), std::string::npos);
  EXPECT_EQ(Count(pdf, "/Subtype/Form /BBox [ 0 0 75.0000 22.5000 ]"), 3u);

  // Combo boxes: an index beyond the items counts as none, so the value or
  // "Choice" is shown.
  const int chooseKey = ObjectHolding(pdf, "/T <43686F6F7365> ");
  const std::string choose = Dictionary(pdf, chooseKey);
  EXPECT_NE(choose.find("/V <43686F696365> /DV <43686F696365> /F 4/Ff 131072"), std::string::npos) << choose;
  EXPECT_NE(StreamData(pdf, NumberAfter(choose, "/AP << /N ")).find("4 4.59 Tm (Choice) Tj"), std::string::npos);
  EXPECT_NE(choose.find("/DA <332031342E35205464202F46"), std::string::npos);  // "3 14.5 Td /F"
  const std::string valued = Dictionary(pdf, ObjectHolding(pdf, "/T <56616C756564> "));
  EXPECT_NE(valued.find("/V <4F776E>"), std::string::npos) << valued;

  // Size 0: the DA and the stream name 0, the lines are laid out at 11.
  const std::string automatic = Dictionary(pdf, ObjectHolding(pdf, "/T <4175746F> "));
  const std::string autoContent = StreamData(pdf, NumberAfter(automatic, "/AP << /N "));
  EXPECT_NE(autoContent.find(" 0 Tf  0.0000 0.0000 0.0000 rg 1 0 0 1 2 "), std::string::npos) << autoContent;
  EXPECT_NE(autoContent.find(" Tm (Auto sized) Tj ET Q EMC"), std::string::npos) << autoContent;

  // A plain field is its flags alone.
  EXPECT_NE(pdf.find(" 0 obj\r\n<<\r\n/F 4/Ff 0\r\n>>"), std::string::npos);

  // List boxes draw the lines that fit, the first on the navy bar; without
  // items the bar and an empty text.
  const std::string shortList =
      StreamData(pdf, NumberAfter(Dictionary(pdf, ObjectHolding(pdf, "/T <53686F7274> ")), "/AP << /N "));
  EXPECT_NE(shortList.find("0 0 0.502 rg 2 16.0000 71.0000 12.0000 re f BT /F"), std::string::npos) << shortList;
  EXPECT_NE(shortList.find(" 1 0 0 1 2 30.0000 Tm 1 g 2 -12 Td (One) Tj 0.0000 0.0000 0.0000 rg 0 -12 Td (Two) Tj  ET"),
            std::string::npos)
      << shortList;
  const std::string empty =
      StreamData(pdf, NumberAfter(Dictionary(pdf, ObjectHolding(pdf, "/T <456D707479> ")), "/AP << /N "));
  EXPECT_NE(empty.find("re f BT /F"), std::string::npos) << empty;
  EXPECT_NE(empty.find("Td () Tj  ET Q EMC"), std::string::npos) << empty;

  // A signature field's name is a literal string, escaped.
  const std::string signature = Dictionary(pdf, ObjectHolding(pdf, "/FT /Sig /Ff 0 /MK <<>> "));
  EXPECT_NE(signature.find("/T (Sig \\(a\\)\\\\b) /F 4\r\n"), std::string::npos) << signature;
  EXPECT_NE(QpdfFields(w.path).find(R"(["Sig (a)\\b","/Sig")"), std::string::npos) << QpdfFields(w.path);

  // The form: every field, "/F<n> 12 Tf 0 g" of the first field's font,
  // and each font once in /DR although every field names one.
  const size_t acro = pdf.find(" /AcroForm ");
  ASSERT_NE(acro, std::string::npos);
  const std::string form = Dictionary(pdf, std::stoi(pdf.substr(acro + 11)));
  EXPECT_EQ(Count(form.substr(0, form.find(']')), " 0 R"), 12u) << form;
  EXPECT_NE(form.find("/DA <2F46"), std::string::npos) << form;                 // "/F"
  EXPECT_NE(form.find("20313220546620302067>/DR"), std::string::npos) << form;  // " 12 Tf 0 g"
  EXPECT_EQ(Count(form.substr(form.find("/DR")), " 0 R"), 2u) << form;         // Arial, ZapfDingbats
  EXPECT_EQ(form.find("/SigFlags"), std::string::npos);
}

// The trailer's /Size: the number of objects drawn.
int TrailerSize(const std::string& pdf) { return NumberAfter(pdf.substr(pdf.rfind("trailer")), "/Size "); }

TEST(FormFields, RefusedFieldsLeaveNoTrace) {
  const Written plain = WriteForm("plain", [](TgtPDFEngine&) {});
  ASSERT_GT(TrailerSize(plain.pdf), 6);
  struct Case {
    const char* name;
    docengine::TgtRect rect;  // of a text box added after BeginDoc
    bool beforeBeginDoc = false;
  };
  const Case cases[] = {
      {"before BeginDoc", {40, 40, 100, 60}, true},
      {"left of the band", {-1, 40, 100, 60}},
      {"right of the band", {817, 40, 900, 60}},
      {"above the band", {40, -1, 100, 60}},
      {"below the band", {40, 1057, 100, 1080}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto add = [&c](TgtPDFEngine& engine) {
      engine.AddFormItem(Field<TgtPDFFormTextBoxField>(u"T", c.rect.Left, c.rect.Top, c.rect.Right, c.rect.Bottom));
      engine.AddFormItem(std::make_unique<TgtPDFFormRadioGroupField>());  // no items
    };
    const Written w = c.beforeBeginDoc ? WriteForm("refused", [](TgtPDFEngine&) {}, add) : WriteForm("refused", add);
    EXPECT_EQ(w.pdf.find("/AcroForm"), std::string::npos);
    EXPECT_EQ(w.pdf.find("/Annots"), std::string::npos);
    EXPECT_EQ(TrailerSize(w.pdf), TrailerSize(plain.pdf));
  }
  // Only the top-left corner counts: a field reaching below the page stays.
  const Written kept = WriteForm("kept", [](TgtPDFEngine& engine) {
    engine.AddFormItem(Field<TgtPDFFormTextBoxField>(u"Low", 40, 1000, 100, 1200));
  });
  EXPECT_NE(kept.pdf.find(" /AcroForm "), std::string::npos);
  EXPECT_EQ(RunTool("qpdf --check " + Q(kept.path)), 0);
}

TEST(FormFields, RadioGroupsOnPagesNeverWrittenAndBadIndexes) {
  const Written w = WriteForm(
      "pages",
      [](TgtPDFEngine& engine) {
        auto first = Field<TgtPDFFormRadioGroupField>(u"Kept", 0, 0, 0, 0);
        first->AddItem(u"a", docengine::TgtRect{40, 100, 56, 116}, u"A");
        first->FSelectedIndex = 5;  // beyond the items: none selected
        first->FCheckSymbol = 200;
        engine.AddFormItem(std::move(first));
        engine.NewPage();
        auto second = Field<TgtPDFFormRadioGroupField>(u"Lost", 0, 0, 0, 0);
        second->AddItem(u"b", docengine::TgtRect{40, 100, 56, 116}, u"B");
        second->FSelectedIndex = 0;
        engine.AddFormItem(std::move(second));
      },
      [](TgtPDFEngine& engine) { engine.SetPagesToRender(u"1"); });
  EXPECT_EQ(RunTool("qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));
  const std::string fields = QpdfFields(w.path);
  EXPECT_NE(fields.find(R"(["Kept","/Btn",null,"/Off",[]])"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("Lost"), std::string::npos) << fields;
  const std::string kept = Dictionary(w.pdf, ObjectHolding(w.pdf, "/T <4B657074> "));
  EXPECT_EQ(kept.find("/V "), std::string::npos) << kept;
  EXPECT_NE(w.pdf.find("/CA <34>>>/AS /Off/F 4"), std::string::npos);
}

TEST(FormFields, FieldsBesideASignature) {
  const cryptotest::Pki& pki = cryptotest::Pki::Get();
  const fs::path pfx = cryptotest::ExportPfx(
      "forms.pfx", "-inkey " + cryptotest::Q(pki.signerKey) + " -in " + cryptotest::Q(pki.signerCert), "pw");
  const Written w = WriteForm(
      "signed",
      [](TgtPDFEngine& engine) {
        auto text = Field<TgtPDFFormTextBoxField>(u"Name", 40, 300, 300, 330);
        text->FValue = u"Jane";
        engine.AddFormItem(std::move(text));
        auto check = Field<TgtPDFFormCheckBoxField>(u"Agree", 40, 340, 56, 356);
        check->FChecked = true;
        engine.AddFormItem(std::move(check));
      },
      [&pfx](TgtPDFEngine& engine) {
        TgtDigitalSignature& ds = engine.DigitalSignature();
        test_helpers::SetApprovalField(ds);
        ds.SignatureProperties().SetAuthor(u"Jane Signer");
        ds.SignatureProperties().SetCertFileName(rtl::FromUtf8(pfx.string()));
        ds.SignatureProperties().SetCertPassword(u"pw");
      });
  const std::string sig = Output("pdfsig " + Q(w.path));
  EXPECT_NE(sig.find("Signature Validation: Signature is Valid."), std::string::npos) << sig;
  EXPECT_NE(sig.find("Total document signed"), std::string::npos) << sig;
  EXPECT_EQ(RunTool("qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));

  const std::string fields = QpdfFields(w.path);
  for (const char* line : {R"(["Name","/Tx","u:Jane","",[]])", R"(["Agree","/Btn","/Yes","/Yes",[]])"})
    EXPECT_NE(fields.find(line), std::string::npos) << line << "\n" << fields;
  EXPECT_NE(fields.find(R"(["Approval","/Sig")"), std::string::npos) << fields;
  const size_t acro = w.pdf.find(" /AcroForm ");
  ASSERT_NE(acro, std::string::npos);
  const std::string form = Dictionary(w.pdf, std::stoi(w.pdf.substr(acro + 11)));
  EXPECT_EQ(Count(form.substr(0, form.find(']')), " 0 R"), 3u) << form;
  EXPECT_NE(form.find("/SigFlags 3\r\n"), std::string::npos) << form;
}

TEST(FormFields, EncryptedFormsReadTheSame) {
  const Written plain = WriteForm("plain", AddEveryKind);
  const Written encrypted = WriteForm("encrypted", AddEveryKind, [](TgtPDFEngine& engine) {
    TgtPDFEncryptionSettings& e = engine.Encryption();
    e.SetEnabled(true);
    e.SetLevel(elRC4_128Bit);
    e.SetOwnerPassword("own");
    e.SetUserPassword("usr");
  });
  EXPECT_EQ(RunTool("qpdf --check --password=usr " + Q(encrypted.path)), 0);
  const std::string fields = QpdfFields(encrypted.path, "usr");
  EXPECT_NE(fields.find("Green (light"), std::string::npos) << fields;
  EXPECT_EQ(fields, QpdfFields(plain.path));
  // The appearance streams are decrypted into the same captions and values.
  const std::string text = Output("mutool draw -p usr -F txt -o - " + Q(encrypted.path) + " 1");
  for (const char* shown : {"Notes (first) line", "Reset (a\\b)", "Green (light\\dark)", "Third"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

}  // namespace
}  // namespace pdfwriter
