// Form field views: the factory by /FT and /Ff, names and values read from
// every string form, value writes per field type judged by qpdf after a
// save, the /MK colours, flags and the group-parent road.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pdf/core/exceptions.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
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
bool Is(TgtPDFormField* f) {
  return dynamic_cast<T*>(f) != nullptr;
}

TEST(FormField, FactoryPicksTheClassByTypeAndFlags) {
  struct Case {
    std::string dict;
    std::function<bool(TgtPDFormField*)> isClass;
    TgtFormFieldType type;
    bool readOnly;
  };
  const std::vector<Case> cases = {
      {"/FT /Btn /Ff 98304", Is<TgtPDFormPushButton>, ftButton, false},  // push and radio bits
      {"/FT /Btn /Ff -1", Is<TgtPDFormCheckBox>, ftCheckBox, false},
      {"/FT /Btn /Ff 32769", Is<TgtPDFormRadioButton>, ftRadio, true},
      {"/FT /Btn", Is<TgtPDFormCheckBox>, ftCheckBox, false},
      {"/FT /Tx /Ff 1", Is<TgtPDFormTextField>, ftText, true},
      {"/FT /Ch /Ff 131072", Is<TgtPDFormComboBox>, ftComboBox, false},
      {"/FT /Ch", Is<TgtPDFormListBox>, ftListBox, false},
      {"/FT /Sig", Is<TgtPDSignatureField>, ftSignature, false},
      {"/FT /Btn /Parent 6 0 R", Is<TgtPDFormRadioButton>, ftRadio, false},  // /Ff of the parent
  };
  std::vector<std::string> objects = {"<< /Ff 32768 >>"};
  for (const Case& c : cases) objects.push_back("<< " + c.dict + " >>");
  for (const char* none : {"<< /FT /Foo >>", "<< /Ff 1 >>", "<< /Parent 6 0 R /T (kid) >>", "[1 2]"})
    objects.push_back(none);
  MemDoc m(ThreePages(objects));
  for (size_t i = 0; i < cases.size(); ++i) {
    auto f = Field(m, 7 + static_cast<int>(i));
    ASSERT_TRUE(f) << cases[i].dict;
    EXPECT_TRUE(cases[i].isClass(f.get())) << cases[i].dict;
    EXPECT_EQ(f->FormFieldType(), cases[i].type) << cases[i].dict;
    EXPECT_EQ(f->IsReadOnly(), cases[i].readOnly) << cases[i].dict;
    EXPECT_EQ(f->AnnotType(), annotWidget);
    EXPECT_EQ(f->Opacity(), 0.0) << "the annotation's own constructor does not run";
    auto clone = f->Clone();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->FormFieldType(), cases[i].type);
    EXPECT_EQ(clone->BaseObject(), nullptr);
  }
  for (size_t i = cases.size(); i < objects.size() - 1; ++i)
    EXPECT_FALSE(Field(m, 7 + static_cast<int>(i))) << objects[i + 1];
  EXPECT_EQ(Field(m, 7)->Flag(), 98304);
}

TEST(FormField, NamesAndValuesFromEveryStringForm) {
  MemDoc m(ThreePages({
      "<< /FT /Tx /T (\xFE\xFF\x00h\x00i) /TU <FEFF0061> /V (a\\\\n) /DV /Name >>"s,             // 6
      "<< /FT /Tx /T <FEFF00E9> /V [(one) <FEFF0074> /nm (\xFE\xFF\x00x)] >>"s,                // 7
      "<< /FT /Tx /T (p) /TU (parent tip) /V (from parent) /Kids [9 0 R] >>",                   // 8
      "<< /FT /Tx /Parent 8 0 R >>",                                                           // 9
  }));
  auto f = Field(m, 6);
  EXPECT_EQ(f->FieldName(), u"hi") << "a literal string with FE FF is UTF-16BE";
  EXPECT_EQ(f->AltFieldName(), u"a");
  EXPECT_EQ(f->Value(), u"a\\n") << "the parser has resolved the escapes once";
  EXPECT_EQ(f->DefaultValue(), u"Name");
  auto g = Field(m, 7);
  EXPECT_EQ(g->FieldName(), u"\u00e9");
  EXPECT_EQ(g->Value(), u"one\rt\rnmx\r") << "strings end with a carriage return, names do not";

  auto parent = Field(m, 8);
  auto kid = Field(m, 9);
  EXPECT_EQ(kid->FieldName(), u"");
  kid->SetGroupParent(parent.get());
  EXPECT_EQ(kid->FieldName(), u"p");
  EXPECT_EQ(kid->AltFieldName(), u"parent tip");
  EXPECT_EQ(kid->Value(), u"from parent");

  // A value written through the group parent reaches the parent only.
  int calls = 0;
  kid->OnValueChange = [&](TgtObject* sender) { calls += sender == kid.get(); };
  kid->SetValue(u"new");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(m.Dict(9)->LookUp("V"), nullptr);
  EXPECT_EQ(kid->Value(), u"new");
  EXPECT_EQ(parent->Value(), u"new");

  // Group parents that loop end.
  parent->SetGroupParent(kid.get());
  EXPECT_EQ(kid->Value(), u"new");
  parent->SetGroupParent(nullptr);

  struct Cut {
    std::u16string name;
    char16_t c;
    std::u16string want;
  };
  for (const Cut& c : std::vector<Cut>{{u"a.b[0]", u'[', u"a.b"}, {u"plain", u'[', u"plain"},
                                       {u"x.y", u'.', u""}, {u"f[1].g[2]", u'[', u"f"}})
    EXPECT_EQ(TgtPDFormField::CutIndexSuffix(c.name, c.c), c.want);
}

TEST(FormField, FlagsColoursAndOrientation) {
  MemDoc m(ThreePages(
      {"<< /FT /Tx /Ff 7 /MK << /BG [0.5] /BC [1 0 0] /R 90 >> >>",      // 6
       "<< /FT /Btn /Kids [8 0 R] >>",                                    // 7
       "<< /Parent 7 0 R /MK << /R 45 /BG [] /BC [] >> >>",               // 8
       "<< /FT /Tx >>"},                                                  // 9
      "/AcroForm << /Fields [6 0 R] >>"));
  auto f = Field(m, 6);
  EXPECT_TRUE(f->IsReadOnly());
  f->SetIsReadOnly(false);
  EXPECT_EQ(Text(m.Dict(6)->LookUp("Ff")), "7") << "false leaves the bit";
  const TgtAcroFieldPreferences p = f->Preferences();
  EXPECT_TRUE(p.Contains(afpdReadOnly) && p.Contains(afpdRequired) && p.Contains(afpdNoExport));

  TgtPDColorValue bg = f->BackGroundColor();
  EXPECT_EQ(bg.ColorSpace, DeviceGray);
  EXPECT_EQ(std::vector<double>(bg.Value, bg.Value + 3), std::vector<double>({0.5, 0.5, 0.5}));
  f->SetBackGroundColor({DeviceRGB, {0.25, 0.5, 1, 0}});
  EXPECT_EQ(Text(m.Dict(6)->LookUp("MK")), "<< /BG [0.25] /BC [1 0 0] /R 90 >>") << "only the one element";
  EXPECT_EQ(f->BorderColor().ColorSpace, DeviceRGB);
  EXPECT_EQ(f->Orientation(), ffo90);
  EXPECT_EQ(f->RotationAngle(), 90);
  EXPECT_FALSE(f->Transparent());
  EXPECT_EQ(f->HighlightMode(), fmNone);
  EXPECT_TRUE(f->NeedAppearances());
  EXPECT_EQ(Text(m.Dict(1)->LookUp("AcroForm")), "<< /Fields [6 0 R] /NeedAppearances true >>");

  auto group = Field(m, 7);
  EXPECT_EQ(group->RotationAngle(), 45) << "the first kid's /MK";
  EXPECT_EQ(group->Orientation(), ffo0) << "45 degrees keeps the kept value";
  EXPECT_TRUE(group->Transparent());

  auto plain = Field(m, 9);
  plain->SetBorderColor({DeviceRGB, {0, 1, 0, 0}});
  EXPECT_EQ(Text(m.Dict(9)->LookUp("MK")), "<< /BC [0 1 0] >>");
}

// The value fixture: a text field, a check box, a combo box, a list box
// and a radio group with two widgets, all on page 1, normalised by qpdf.
const fs::path& ValueFixture() {
  static const fs::path path = [] {
    const std::string w = "/Type /Annot /Subtype /Widget /P 3 0 R /Rect [10 10 60 30] ";
    const std::string ap = "/AP << /N << /Yes 14 0 R /Off 14 0 R >> >> ";
    std::vector<std::string> objects = {
        "<< /Fields [7 0 R 8 0 R 9 0 R 10 0 R 11 0 R] /DA (/Helv 0 Tf 0 g) >>",                        // 6
        "<< " + w + "/FT /Tx /T (text) /V (old) >>",                                                     // 7
        "<< " + w + "/FT /Btn /T (check) /V /Yes /AS /Yes " + ap + ">>",                                 // 8
        "<< " + w + "/FT /Ch /Ff 131072 /T (combo) /Opt [[(e1) (one)] (two)] >>",                       // 9
        "<< " + w + "/FT /Ch /Ff 2097152 /T (list) /Opt [(a) (b) (c)] >>",                              // 10
        "<< /FT /Btn /Ff 49152 /T (radio) /V /Off /Kids [12 0 R 13 0 R] >>",                           // 11
        "<< " + w + "/Parent 11 0 R /AS /Off /AP << /N << /a 14 0 R /Off 14 0 R >> >> >>",              // 12
        "<< " + w + "/Parent 11 0 R /AS /Off /AP << /N << /b 14 0 R /Off 14 0 R >> >> >>",              // 13
        pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 20]", ""),                      // 14
    };
    const fs::path dir = testsupport::MakeTempDir("fields");
    testsupport::WriteFile(dir / "raw.pdf",
                           pagefixture::MakePdf(ThreePages(objects, "/AcroForm 6 0 R",
                                                           "/Annots [7 0 R 8 0 R 9 0 R 10 0 R 12 0 R 13 0 R]")));
    EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --static-id " + Q(dir / "raw.pdf") + " " + Q(dir / "f.pdf")), 0);
    return dir / "f.pdf";
  }();
  return path;
}

TEST(FormField, ValueWritesPerTypeAsQpdfReadsThem) {
  if (testsupport::RunTool("timeout 20 qpdf --version") != 0) GTEST_SKIP() << "no qpdf";
  const std::string before = testsupport::ReadFile(ValueFixture());
  const fs::path out = testsupport::MakeTempDir("fields-out") / "saved.pdf";
  {
    TgtPDDocument doc;
    doc.LoadDocument(rtl::FromUtf8(ValueFixture().string()));
    auto* fields = static_cast<TgtPDArray*>(
        static_cast<TgtPDDictionary*>(doc.Catalog()->Dictionary()->LookUp("AcroForm"))->LookUp("Fields"));
    auto make = [&](int i) { return TgtPDFormField::MakeFormField(&doc, doc.GetPage(1), fields->Get(i), {}); };
    auto text = make(0), check = make(1), combo = make(2), list = make(3), radio = make(4);
    ASSERT_TRUE(text && check && combo && list && radio);
    EXPECT_EQ(text->Value(), u"old");
    text->SetValue(u"abc");
    EXPECT_EQ(text->Value(), u"abc");
    auto* box = static_cast<TgtPDFormCheckBox*>(check.get());
    EXPECT_EQ(box->OptionCount(), 2);
    check->SetValue(u"OFF");
    auto* ch = static_cast<TgtPDFormChoiceBox*>(combo.get());
    EXPECT_EQ(ch->GetOption(0), u"one");
    EXPECT_EQ(ch->GetExportValue(0), u"e1");
    EXPECT_EQ(ch->GetOption(2), u"");
    combo->SetValue(u"two");
    list->SetValue(u"b\r\nnot an option");
    auto* r = static_cast<TgtPDFormRadioButton*>(radio.get());
    EXPECT_EQ(r->OptionCount(), 2);
    EXPECT_EQ(r->GetItemCount(), 2);
    radio->SetValue(u"b");
    EXPECT_EQ(r->SelectedItemIndex(), 1);
    text->SetFieldName(u"text");  // a literal /T again
    TgtPDSaveFlags flags;
    flags.Full = true;
    doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
  EXPECT_EQ(testsupport::ReadFile(ValueFixture()), before) << "the source file is never written";
  EXPECT_EQ(testsupport::RunTool("timeout 20 qpdf --check " + Q(out)), 0);
  const std::string json = qpdfjudge::Capture("timeout 20 qpdf --json --json-key=acroform " + Q(out));
  for (const char* want :
       {"\"needappearances\": true", "\"value\": \"u:abc\"", "\"appearancestate\": \"/Off\"",
        "\"value\": \"u:two\"", "\"value\": [\n          \"u:b\"\n        ]", "\"value\": \"/b\""})
    EXPECT_NE(json.find(want), std::string::npos) << want << "\n" << json;
  const std::string saved = testsupport::ReadFile(out);
  EXPECT_NE(saved.find("<616263>"), std::string::npos);
  EXPECT_NE(saved.find("/I 1"), std::string::npos) << "the combo's index";
}

TEST(FormField, NewFieldsKeepTheirValues) {
  TgtPDFormTextField t;
  t.SetValue(u"v");
  t.SetFieldName(u"n");
  t.SetIsReadOnly(true);
  EXPECT_EQ(t.Value(), u"v");
  EXPECT_EQ(t.FieldName(), u"n");
  EXPECT_TRUE(t.IsReadOnly());
  EXPECT_EQ(t.Orientation(), ffo0);
  EXPECT_EQ(t.BorderWidth(), 1.0);
  EXPECT_EQ(t.GetXFADocument(), nullptr);
  EXPECT_EQ(TgtPDFormPushButton().RollOverCaption(), u"");
  EXPECT_EQ(TgtPDFormPushButton().NormalCaption(), u"Button");
}

}  // namespace
