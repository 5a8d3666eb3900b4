// Field kinds: text and choice flags and option lists, button states and
// symbols judged by qpdf after a save, and the appearance streams PrepareAP
// writes, judged by qpdf, pdftotext and mutool.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_stream.h"
#include "pdf/interactive/field_appearance.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/qpdf_judge.h"
#include "tests/pdf/interactive/interactive_fixture.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace pdf;
using interactivefixture::MemDoc;
using interactivefixture::Q;
using interactivefixture::Text;
using interactivefixture::ThreePages;

std::unique_ptr<TgtPDFormField> Field(MemDoc& m, int n) {
  return TgtPDFormField::MakeFormField(&m.doc, nullptr, m.Object(n), {});
}

template <class T>
std::unique_ptr<T> As(std::unique_ptr<TgtPDFormField> f) {
  return std::unique_ptr<T>(dynamic_cast<T*>(f.release()));
}

bool HaveTools() {
  return testsupport::RunTool("timeout 20 qpdf --version") == 0 && testsupport::RunTool("timeout 20 jq --version") == 0;
}

std::string Sha256(const fs::path& p) { return qpdfjudge::Capture("timeout 20 sha256sum " + Q(p)).substr(0, 64); }

TEST(FormKinds, TextAndChoiceFlagsAndOptions) {
  MemDoc m(ThreePages({
      "<< /FT /Tx /Ff 16781312 /MaxLen 5 >>",                           // 6: bits 13 and 25
      "<< /FT /Tx /Ff 16777216 /MaxLen 0 >>",                           // 7
      "<< /FT /Tx /Ff 16777216 /MaxLen -3 >>",                          // 8
      "<< /FT /Ch /Ff 131072 /Opt [[(e1) (one)] (two)] /V (zz) >>",     // 9
      "<< /FT /Ch /Opt [[(e1) (one)] 5 /n << >> (two) [(x)]] >>",       // 10: junk among the options
      "<< /FT /Ch /Ff 393216 >>",                                        // 11: combo, editable, no /Opt
      "<< /FT /Btn /Ff 49152 /Kids [] >>",                               // 12: radio, no toggle to off
  }));
  auto comb = As<TgtPDFormTextField>(Field(m, 6));
  EXPECT_TRUE(comb->IsComb());
  EXPECT_TRUE(comb->IsMultiLine());
  EXPECT_EQ(comb->MaxLength(), 5);
  EXPECT_FALSE(comb->IsPasswordField());
  comb->SetIsMultiLine(false);
  EXPECT_EQ(Text(m.Dict(6)->LookUp("Ff")), "16781312") << "writing false leaves /Ff";
  EXPECT_TRUE(comb->IsMultiLine()) << "and the bit reads again";
  comb->SetIsPasswordField(true);
  EXPECT_EQ(Text(m.Dict(6)->LookUp("Ff")), std::to_string(16781312 | 0x2000));
  comb->SetMaxLength(9);
  EXPECT_EQ(Text(m.Dict(6)->LookUp("MaxLen")), "9");
  EXPECT_FALSE(As<TgtPDFormTextField>(Field(m, 7))->IsComb()) << "/MaxLen 0";
  EXPECT_FALSE(As<TgtPDFormTextField>(Field(m, 8))->IsComb()) << "a negative /MaxLen";

  auto combo = As<TgtPDFormComboBox>(Field(m, 9));
  ASSERT_EQ(combo->OptionCount(), 2);
  EXPECT_EQ(combo->GetOption(0), u"one");
  EXPECT_EQ(combo->GetOption(1), u"two");
  EXPECT_EQ(combo->GetExportValue(0), u"e1");
  EXPECT_EQ(combo->GetExportValue(1), u"two");
  EXPECT_EQ(combo->GetOption(combo->OptionCount()), u"");
  EXPECT_EQ(combo->GetOption(-1), u"");
  EXPECT_FALSE(combo->IsEditable());
  combo->SetSelectedItemIndex(7);
  EXPECT_EQ(Text(m.Dict(9)->LookUp("V")), "(zz)") << "no option at 7: nothing written";
  EXPECT_EQ(m.Dict(9)->LookUp("I"), nullptr);
  combo->SetSelectedItemIndex(1);
  EXPECT_EQ(Text(m.Dict(9)->LookUp("V")), "(two)");
  EXPECT_EQ(Text(m.Dict(9)->LookUp("I")), "1");
  combo->SetOption(0, u"uno");
  combo->SetOption(2, u"tres");
  EXPECT_EQ(Text(m.Dict(9)->LookUp("Opt")), "[[(uno) (one)] (two) (tres)]") << "a pair's first element";
  EXPECT_EQ(combo->GetOption(0), u"uno");
  EXPECT_EQ(combo->AddItem(u"four"), 1);
  EXPECT_EQ(combo->AddItem(u"five", u"e5"), 2);
  EXPECT_EQ(Text(m.Dict(9)->LookUp("Opt")), "[[(uno) (one)] (two) (tres) [(four) (four)] [(e5) (five)]]");
  EXPECT_EQ(combo->OptionList(), (std::vector<std::u16string>{u"four", u"five"}));
  combo->SetIsSortedList(true);
  EXPECT_EQ(Text(m.Dict(9)->LookUp("Ff")), std::to_string(131072 | 0x80000)) << "choice flags write /Ff too";

  auto junk = As<TgtPDFormListBox>(Field(m, 10));
  EXPECT_EQ(junk->OptionCount(), 3) << "numbers, names and dictionaries are skipped";
  EXPECT_EQ(junk->GetOption(1), u"two");
  EXPECT_EQ(junk->GetOption(2), u"") << "a one-element pair has no display text";

  auto bare = As<TgtPDFormComboBox>(Field(m, 11));
  EXPECT_TRUE(bare->IsEditable());
  EXPECT_EQ(bare->AddItem(u"a"), 1);
  EXPECT_EQ(bare->AddItem(u"b", u"vb"), 2);
  EXPECT_EQ(bare->OptionCount(), 2) << "the value list without /Opt";
  EXPECT_EQ(m.Dict(11)->LookUp("Opt"), nullptr) << "only the lists change";
  bare->SetOption(0, u"x");
  EXPECT_EQ(m.Dict(11)->LookUp("Opt"), nullptr);

  auto radio = As<TgtPDFormRadioButton>(Field(m, 12));
  EXPECT_TRUE(radio->AtleastOneSelectedItem());
  radio->SetAtleastOneSelectedItem(false);
  EXPECT_EQ(Text(m.Dict(12)->LookUp("Ff")), "49152");
  EXPECT_EQ(radio->Symbol(), csCircle) << "no kid, no /CA";

  TgtPDFormComboBox fresh;
  EXPECT_EQ(fresh.AddItem(u"d", u"v"), 1);
  EXPECT_EQ(fresh.GetOption(0), u"v") << "a new field's value list takes the value";
  EXPECT_EQ(fresh.FormFieldType(), ftComboBox);
  EXPECT_EQ(fresh.SelectedItemIndex(), 0);
}

// The form of the button and appearance tests, normalised by qpdf: every
// widget on page 1 (612 x 792).
const fs::path& FormFixture() {
  static const fs::path path = [] {
    const std::string w = "/Type /Annot /Subtype /Widget /P 3 0 R ";
    const std::string yesOff = "/AP << /N << /Yes 30 0 R /Off 30 0 R >> >> ";
    auto state = [&](const std::string& on) { return "/AP << /N << /" + on + " 30 0 R /Off 30 0 R >> >> "; };
    std::vector<std::string> objects = {
        "<< /Fields [7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 21 0 R 22 0 R 24 0 R "
        "25 0 R 26 0 R] /DA (/Helv 0 Tf 0 g) /XFA 31 0 R /DR << /Font << /Helv 32 0 R >> >> >>",           // 6
        "<< " + w + "/Rect [10 700 110 720] /FT /Tx /T (paren) >>",                                       // 7
        "<< " + w + "/Rect [10 600 110 620] /FT /Tx /T (turned) /MK << /R 90 >> >>",                       // 8
        "<< " + w + "/Rect [10 560 110 580] /FT /Tx /T (white) /MK << /BG [1 1 1] >> >>",                  // 9
        "<< " + w + "/Rect [10 500 90 530] /FT /Btn /Ff 65536 /T (push) /MK << /CA (Go) /AC (In) >> "
        "/A << /S /SubmitForm /F (http://127.0.0.1/) >> >>",                                              // 10
        "<< " + w + "/Rect [200 700 300 720] /FT /Tx /Ff 4096 /T (multi) >>",                              // 11
        "<< " + w + "/Rect [200 650 300 670] /FT /Tx /T (kept) /V (unchanged) >>",                         // 12
        "<< " + w + "/Rect [200 600 220 620] /FT /Btn /T (yes) /V /Off /AS /Off " + yesOff + ">>",         // 13
        "<< " + w + "/Rect [200 560 300 580] /FT /Ch /Ff 131072 /T (combo) /Opt [(x\\)y) (z)] "
        "/MK << /BG [1 1 1] >> >>",                                                                         // 14
        "<< " + w + "/Rect [200 520 220 540] /FT /Btn /T (no) /V /Yes /AS /Yes " + yesOff + ">>",          // 15
        "<< /FT /Btn /Ff 49152 /T (radio) /V /Off /Kids [17 0 R 18 0 R 19 0 R 20 0 R] >>",                  // 16
        "<< " + w + "/Rect [300 500 320 520] /Parent 16 0 R /AS /Off " + state("a") + ">>",                // 17
        "<< " + w + "/Rect [330 500 350 520] /Parent 16 0 R /AS /Off " + state("b") + ">>",                // 18
        "<< " + w + "/Rect [360 500 380 520] /Parent 16 0 R /AS /Off /MK << /CA (8) >> " + state("c") + ">>",  // 19
        "<< /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /Parent 16 0 R /AS /Off " + state("d") + ">>",  // 20: no /P
        "<< " + w + "/Rect [300 450 320 470] /FT /Btn /T (bare) >>",                                       // 21
        "<< /FT /Btn /T (same) /Kids [23 0 R] >>",                                                         // 22
        "<< " + w + "/Rect [300 400 320 420] /FT /Btn /Parent 22 0 R /AS /Off " + yesOff + ">>",           // 23
        "<< " + w + "/Rect [330 400 350 420] /FT /Btn /T (same) /V /Yes /AS /Yes " + yesOff + ">>",        // 24
        "<< " + w + "/Rect [360 400 380 420] /FT /Btn /T (other) /V /Yes /AS /Yes " + yesOff + ">>",       // 25
        "<< " + w + "/Rect [10 400 110 420] /FT /Tx /Q 1 /T (centre) /MK << /BG [0.8 0.9 1] /BC [0 0 1] >> >>",  // 26
        "<< >>", "<< >>", "<< >>",                                                                         // 27-29
        pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 1 rg 0 0 20 20 re f"),  // 30
        pagefixture::Stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"/>"),                       // 31
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",              // 32
    };
    const fs::path dir = testsupport::MakeTempDir("kinds");
    testsupport::WriteFile(
        dir / "raw.pdf",
        pagefixture::MakePdf(ThreePages(objects, "/AcroForm 6 0 R",
                                        "/Annots [7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R "
                                        "17 0 R 18 0 R 19 0 R 21 0 R 23 0 R 24 0 R 25 0 R 26 0 R]")));
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --static-id " + Q(dir / "raw.pdf") + " " + Q(dir / "f.pdf")), 0);
    return dir / "f.pdf";
  }();
  return path;
}

// The opened fixture with a field view per /T (the radio group's kids
// through the group).
struct Form {
  TgtPDDocument doc;
  std::map<std::string, std::unique_ptr<TgtPDFormField>> fields;
  explicit Form(const fs::path& p) {
    doc.LoadDocument(rtl::FromUtf8(p.string()));
    auto* form = static_cast<TgtPDDictionary*>(doc.Catalog()->Dictionary()->LookUp("AcroForm"));
    auto* list = static_cast<TgtPDArray*>(form->LookUp("Fields"));
    for (int32_t i = 0; i < list->GetLength(); ++i) {
      auto f = TgtPDFormField::MakeFormField(&doc, doc.GetPage(1), list->Get(i), {});
      std::string name = f ? rtl::ToUtf8(f->FieldName()) : "";
      if (name.empty() || fields.count(name)) name += "#" + std::to_string(i);
      fields[name] = std::move(f);
    }
  }
  template <class T = TgtPDFormField>
  T* Get(const std::string& name) {
    auto it = fields.find(name);
    return it == fields.end() ? nullptr : dynamic_cast<T*>(it->second.get());
  }
  void Save(const fs::path& out) {
    TgtPDSaveFlags flags;
    flags.Full = true;
    doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
};

// qpdf's reading of every widget: "name value default state", one line each.
std::string QpdfWidgets(const fs::path& p) {
  return qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform " + Q(p) +
                            " | timeout 20 jq -r '.acroform.fields[] | \"\\(.fullname) \\(.value) \\(.defaultvalue) "
                            "\\(.annotation.appearancestate)\"'");
}

TEST(FormKinds, ButtonStatesAsQpdfReadsThem) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or jq";
  const std::string before = Sha256(FormFixture());
  const fs::path out = testsupport::MakeTempDir("kinds-buttons") / "saved.pdf";
  {
    Form form(FormFixture());
    auto* yes = form.Get<TgtPDFormCheckBox>("yes");
    auto* no = form.Get<TgtPDFormCheckBox>("no");
    auto* bare = form.Get<TgtPDFormCheckBox>("bare");
    auto* radio = form.Get<TgtPDFormRadioButton>("radio");
    auto* same = form.Get<TgtPDFormCheckBox>("same");
    auto* push = form.Get<TgtPDFormPushButton>("push");
    ASSERT_TRUE(yes && no && bare && radio && same && push);
    EXPECT_FALSE(yes->IsChecked());
    yes->SetIsChecked(true);
    EXPECT_TRUE(yes->IsChecked());
    EXPECT_TRUE(no->IsChecked());
    no->SetIsChecked(true);
    no->SetIsChecked(false);
    EXPECT_FALSE(no->IsChecked());
    bare->SetIsChecked(true);

    ASSERT_EQ(radio->GetItemCount(), 3) << "the kid without /P is no widget";
    ASSERT_EQ(radio->OptionCount(), 3);
    radio->SetSelectedItemIndex(1);
    EXPECT_EQ(radio->SelectedItemIndex(), 1);
    EXPECT_EQ(radio->Symbol(), csCircle) << "the first kid has no /CA";
    radio->SetSymbol(csStar);

    // The widget kid of "same", checked through its group parent, unchecks
    // the other box of that name on the page ("other" stays checked).
    auto* kids = static_cast<TgtPDArray*>(static_cast<TgtPDDictionary*>(same->BaseObject())->LookUp("Kids"));
    auto kid = TgtPDFormField::MakeFormField(&form.doc, form.doc.GetPage(1), kids->Get(0), {});
    auto* kidBox = dynamic_cast<TgtPDFormCheckBox*>(kid.get());
    ASSERT_TRUE(kidBox);
    kidBox->SetGroupParent(same);
    kidBox->SetIsChecked(true);

    // Symbols.
    auto* other = form.Get<TgtPDFormCheckBox>("other");
    EXPECT_EQ(other->Symbol(), csCheck) << "kept without /MK /CA";
    other->SetSymbol(csCross);
    EXPECT_EQ(Text(static_cast<TgtPDDictionary*>(other->BaseObject())->LookUp("MK")), "<< /CA (6) >>");
    auto* c = static_cast<TgtPDDictionary*>(static_cast<TgtPDArray*>(
        static_cast<TgtPDDictionary*>(radio->BaseObject())->LookUp("Kids"))->Get(2));
    TgtPDFormCheckBox eight(&form.doc, c, nullptr);
    EXPECT_EQ(eight.Symbol(), csCross) << "\"8\" reads as a cross";

    // The push button: captions from /MK, a submit-form action from /A.
    EXPECT_EQ(push->NormalCaption(), u"Go");
    EXPECT_EQ(push->DownCaption(), u"In");
    EXPECT_EQ(push->RollOverCaption(), u"Button") << "kept without /RC";
    ASSERT_EQ(push->Actions().size(), 1u);
    EXPECT_TRUE(dynamic_cast<TgtPDSubmitFormAction*>(push->Actions()[0].get()));
    push->SetRollOverCaption(u"Over");
    push->SetPushButtonCaptionPosition(apbpCaptionBelowIcon);
    EXPECT_EQ(push->PushButtonCaptionPosition(), apbpCaptionBelowIcon);
    form.Save(out);
  }
  EXPECT_EQ(Sha256(FormFixture()), before) << "the fixture is never written";
  ASSERT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out)), 0);
  const std::string widgets = QpdfWidgets(out);
  for (const char* want : {"yes /Yes /Yes /Yes", "no /Off /Off /Off", "bare /bare /bare /bare", "radio /b /b /Off\n",
                           "radio /b /b /b\n", "same /Off /Off /Off", "same /Yes /Yes /Yes", "other /Yes "})
    EXPECT_NE(widgets.find(want), std::string::npos) << want << "\n" << widgets;
  EXPECT_EQ(widgets.find("radio /b /b /c"), std::string::npos) << widgets;
  const std::string json = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=qpdf " + Q(out));
  EXPECT_NE(json.find("\"/CA\": \"u:H\""), std::string::npos) << "the group's own /MK /CA is the star";
  EXPECT_NE(json.find("\"/RC\": \"u:Over\""), std::string::npos);
  EXPECT_NE(json.find("\"/TP\": 2"), std::string::npos);
}

// The decoded data of the stream under /AP /<Key> of the field.
std::string ApStream(TgtPDFormField* f, const char* key = "N") {
  auto* d = static_cast<TgtPDDictionary*>(f->BaseObject());
  auto* ap = d ? dynamic_cast<TgtPDDictionary*>(d->LookUp("AP")) : nullptr;
  auto* s = ap ? dynamic_cast<TgtPDStream*>(ap->LookUp(key)) : nullptr;
  if (!s) return "(no stream)";
  s->Reset();
  std::string data(1u << 16, '\0');
  data.resize(s->Read(data, static_cast<uint32_t>(data.size())));
  return data;
}

std::string ApEntry(TgtPDFormField* f, const char* key) {
  auto* ap = static_cast<TgtPDDictionary*>(static_cast<TgtPDDictionary*>(f->BaseObject())->LookUp("AP"));
  auto* s = ap ? dynamic_cast<TgtPDStream*>(ap->LookUp("N")) : nullptr;
  return s ? Text(s->GetDict()->LookUp(key)) : "(no stream)";
}

TEST(FormKinds, PrepareAPRegeneratesChangedFields) {
  if (!HaveTools()) GTEST_SKIP() << "no qpdf or jq";
  const fs::path out = testsupport::MakeTempDir("kinds-ap") / "saved.pdf";
  {
    Form form(FormFixture());
    auto* paren = form.Get("paren");
    auto* turned = form.Get("turned");
    auto* white = form.Get("white");
    auto* push = form.Get("push");
    auto* multi = form.Get("multi");
    auto* kept = form.Get("kept");
    auto* yes = form.Get("yes");
    auto* combo = form.Get("combo");
    auto* centre = form.Get("centre");
    auto* radio = form.Get("radio");
    ASSERT_TRUE(paren && turned && white && push && multi && kept && yes && combo && centre && radio);
    paren->SetValue(u"a(b)c\\");
    turned->SetValue(u"r");
    white->SetValue(u"w");
    multi->SetValue(u"l1\rl2\rl3\rl4");
    combo->SetValue(u"x)y");
    centre->SetValue(u"mid");
    yes->SetValue(u"Yes");
    radio->SetValue(u"a");
    push->SetFieldName(u"push");
    push->SetValue(u"pressed");
    const TgtPDBaseObject* yesAp = static_cast<TgtPDDictionary*>(yes->BaseObject())->LookUp("AP");
    const std::string yesApBefore = Text(yesAp);
    for (auto& [name, f] : form.fields)
      if (f) f->PrepareAP();

    const std::string p = ApStream(paren);
    EXPECT_NE(p.find("(a\\(b\\)c\\\\) Tj"), std::string::npos) << "every delimiter escaped: " << p;
    EXPECT_EQ(p.rfind("/Tx BMC q 1 1 98 18 re W n BT /QRFnt", 0), 0u) << "white at opacity 0: no frame: " << p;
    EXPECT_EQ(p.find("re f"), std::string::npos);
    EXPECT_NE(p.find(" 0 g 2 10  Td "), std::string::npos) << "left: x 2, y = 20 - 8 - 2: " << p;
    EXPECT_EQ(ApStream(white).find("re f"), std::string::npos) << "a white /MK /BG is no frame either";
    const std::string c = ApStream(centre);
    EXPECT_NE(c.find("0.8 0.9 1 rg 0 0 100 20 re f 0 0 1 RG 0.5 0.5 99 19 re S"), std::string::npos) << c;

    EXPECT_EQ(ApEntry(turned, "BBox"), "[0 0 20 100]");
    EXPECT_EQ(ApEntry(turned, "Matrix"), "[0 1 -1 0 100 0]");
    EXPECT_EQ(ApEntry(paren, "Matrix"), "[1 0 0 1 0 0]");

    const std::string m = ApStream(multi);
    EXPECT_NE(m.find("(l1) Tj 0 -8 TD (l2) Tj 0 -8 TD ET Q EMC"), std::string::npos)
        << "the third line would end below H: " << m;
    EXPECT_EQ(m.find("(l3)"), std::string::npos);

    EXPECT_NE(ApStream(kept).find("(unchanged) Tj"), std::string::npos) << "a value without /AP";
    EXPECT_EQ(Text(static_cast<TgtPDDictionary*>(yes->BaseObject())->LookUp("AP")), yesApBefore)
        << "check boxes keep theirs";
    EXPECT_NE(ApStream(combo).find("(x\\)y) Tj ET Q EMC"), std::string::npos) << ApStream(combo);

    const std::string n = ApStream(push, "N"), d = ApStream(push, "D"), r = ApStream(push, "R");
    EXPECT_NE(n.find(" RG 0 w 1 1 80 28 re s"), std::string::npos) << n;
    EXPECT_NE(d.find(" RG 0 w 1 1 78 28 re s"), std::string::npos) << d;
    EXPECT_NE(r.find(" RG 0 w 1 1 78 28 re s"), std::string::npos) << r;
    EXPECT_NE(n.find("(Go) Tj"), std::string::npos);
    EXPECT_NE(d.find("(In) Tj"), std::string::npos);
    EXPECT_NE(r.find("(Button) Tj"), std::string::npos);
    form.Save(out);
  }
  ASSERT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out)), 0);
  const std::string form = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=qpdf " + Q(out));
  EXPECT_NE(form.find("\"/NeedAppearances\": true"), std::string::npos);
  EXPECT_EQ(form.find("\"/XFA\""), std::string::npos);
  const std::string text = qpdfjudge::Capture("timeout 20 pdftotext -q -f 1 -l 1 " + Q(out) + " -");
  for (const char* want : {"a(b)c\\", "x)y", "unchanged", "l1", "mid"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
  // mutool's text lines: the escaped value lies inside its field (x 10 to
  // 110, y 72 to 92 from the top).
  const std::string stext = qpdfjudge::Capture("timeout 20 mutool draw -q -F stext -o - " + Q(out) + " 1 2>/dev/null");
  const std::regex line(R"re(<line bbox="([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)"[^>]*>\s*<font[^>]*>\s*<char[^>]*c="a")re");
  bool inside = false;
  for (std::sregex_iterator it(stext.begin(), stext.end(), line), end; it != end; ++it) {
    const double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]), x1 = std::stod((*it)[3]),
                 y1 = std::stod((*it)[4]);
    inside = inside || (x0 >= 10 && x1 <= 110 && y0 >= 72 && y1 <= 92);
  }
  EXPECT_TRUE(inside) << stext.substr(0, 3000);
}

TEST(FormKinds, FieldFontFromPageFormOrNewAndMatrixByOrientation) {
  const std::string w = "/Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 110 30] ";
  MemDoc m(ThreePages(
      {
          "<< " + w + "/P 3 0 R /T (page) >>",                               // 6
          "<< " + w + "/P 4 0 R /T (form) /MK << /R 180 >> >>",              // 7
          "<< " + w + "/P 5 0 R /T (new) /MK << /R 270 >> >>",               // 8
          "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>",          // 9
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",         // 10
          "<< /Font << /MyArialFont 10 0 R >> >>",                           // 11
          "<< /FT /Sig /P 3 0 R /Rect [0 0 9 9] /AP << /N 9 0 R >> >>",      // 12
      },
      "/AcroForm << /Fields [6 0 R 7 0 R 8 0 R] /DR 11 0 R /XFA [] >>", "/Resources << /Font << /F1 9 0 R >> >>"));
  struct Case {
    int object;
    std::string fieldFont, font, fontEntry, matrix;
  };
  for (const Case& c : std::vector<Case>{
           {6, "Arial", "F1", "<< /F1 9 0 R >>", "[1 0 0 1 0 0]"},                 // the page's
           {7, "Arial", "Arial", "<< /Arial 10 0 R >>", "[-1 0 0 -1 100 20]"},     // the form's
           {8, "Courier New", "QRFnt", "<< /QRFnt", "[0 -1 1 0 0 20]"},           // a new one
       }) {
    auto f = TgtPDFormField::MakeFormField(&m.doc, m.doc.GetPage(1), m.Object(c.object), {});
    f->Font()->SetName(c.fieldFont);
    f->SetValue(u"v");
    f->PrepareAP();
    const std::string data = ApStream(f.get());
    EXPECT_NE(data.find("BT /" + c.font), std::string::npos) << c.object << ": " << data;
    auto* s = static_cast<TgtPDStream*>(
        static_cast<TgtPDDictionary*>(m.Dict(c.object)->LookUp("AP"))->LookUp("N"));
    auto* fonts = static_cast<TgtPDDictionary*>(s->GetDict()->LookUp("Resources"))->LookupRefObj("Font");
    EXPECT_EQ(Text(fonts).rfind(c.fontEntry, 0), 0u) << c.object << ": " << Text(fonts);
    EXPECT_EQ(Text(s->GetDict()->LookUp("Matrix")), c.matrix) << c.object;
  }
  EXPECT_NE(m.Dict(5)->LookUp("Resources"), nullptr) << "a page without resources gets them";
  EXPECT_EQ(Text(m.Dict(1)->LookUp("AcroForm")).find("/XFA"), std::string::npos);

  auto sig = TgtPDFormField::MakeFormField(&m.doc, nullptr, m.Object(12), {});
  sig->SetValue(u"x");
  sig->PrepareAP();
  EXPECT_EQ(Text(m.Dict(12)->LookUp("AP")), "<< >>") << "a changed signature field's /AP is emptied";
}

TEST(FormKinds, WrapBreaksAtBlanksAndWidth) {
  // Courier New: every character is 8 pixels wide at 10 points.
  TgtFieldTextMeasure measure(TgtFont("Courier New", 10, {}, 0).ToGraphicsFont());
  ASSERT_EQ(measure.CharWidth('a'), 8);
  struct Case {
    std::string text;
    double width;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {"abc def", 100, "abc def"},
           {"abcdef", 24, "\r\nabc\r\ndef"},  // CR LF goes before the full segment
           {"ab cd ef", 40, "ab \r\ncd ef"},   // the running width spans the break
           {"abcd\refgh", 32, "\r\nabcd\r\r\nefgh"},
       })
    EXPECT_EQ(WrapFieldText(c.text, measure, c.width), c.want) << c.text;
  EXPECT_EQ(ShownString("(a)\\"), "(\\(a\\)\\\\)");
}

TEST(FormKinds, DamagedFileIsRefused) {
  TgtPDDocument doc;
  try {
    doc.LoadDocument(new rtl::MemoryStream("%PDF-1.4\n1 0 obj << /AcroForm <<"), false, true);
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid PDF Document");
  }
}

}  // namespace
