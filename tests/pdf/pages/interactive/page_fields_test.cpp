// Fields added to a page: the exact appearance contents of every kind, the
// dictionaries and form entries they get, flags, fonts and orientations.
#include <gtest/gtest.h>

#include <regex>

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/pages/interactive/page_fields.h"
#include "tests/pdf/pages/interactive/form_fixture.h"

namespace {

using namespace pdf;
using namespace formfixture;

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

// The stream under the path of keys below the field's /AP.
TgtPDBaseObject* ApStream(TgtPDDictionary* field, const std::vector<std::string>& path) {
  TgtPDBaseObject* o = field ? field->LookUp("AP") : nullptr;
  for (const std::string& key : path) o = D(o) ? D(o)->LookUp(key) : nullptr;
  return o;
}

// The font name the stream's resources list (empty for none).
std::string FontOf(TgtPDBaseObject* stream) {
  TgtPDDictionary* res = StreamDict(stream) ? D(StreamDict(stream)->LookUp("Resources")) : nullptr;
  TgtPDDictionary* fonts = res ? D(res->LookUp("Font")) : nullptr;
  return fonts && fonts->GetLength() > 0 ? fonts->GetKey(0) : "";
}

struct Built {
  FormDoc d{TwoPages()};
  TgtPDArray* fields = nullptr;
  TgtPDDictionary* Field(int i) { return D(fields->Get(i)); }
  Built() {
    TgtPDPage& page = d.Page(1);
    TgtPDFormCheckBox check;
    Filled(check, 100, 100, 120, 112, u"check").SetIsChecked(true);
    check.SetSymbol(csCross);  // reaches /MK /CA only: the stream shows "4"
    page.AddFormField(check);

    TgtPDFormPushButton push;
    Filled(push, 100, 200, 200, 230, u"push");
    push.SetNormalCaption(u"A (b) \\ c");
    push.SetRollOverCaption(u"Over");
    push.SetDownCaption(u"Down");
    page.AddFormField(push);

    TgtPDFormRadioButton radio;
    Filled(radio, 0, 0, 0, 0, u"radio").SetSymbol(csStar);
    for (int i = 0; i < 2; ++i) {
      auto item = std::make_unique<TgtPDRadioItem>();
      Filled(*item, 300, 100 + 20 * i, 320, 110 + 20 * i, u"");
      item->SetValue(i == 0 ? u"One" : u"Two");
      radio.AddRadioItem(std::move(item));
    }
    radio.SetValue(u"Two");
    radio.SetAtleastOneSelectedItem(true);
    page.AddFormField(radio);

    TgtPDFormTextField line;
    Filled(line, 100, 300, 200, 320, u"line").SetValue(u"Hello");
    page.AddFormField(line);
    TgtPDFormTextField multi;
    Filled(multi, 100, 400, 200, 440, u"multi").SetIsMultiLine(true);
    multi.SetValue(u"Line");
    page.AddFormField(multi);

    TgtPDFormComboBox combo;
    Filled(combo, 100, 500, 180, 520, u"combo");
    combo.AddItem(u"One");
    combo.AddItem(u"Two");
    combo.SetValue(u"Two");
    page.AddFormField(combo);
    fields = A(D(d.Root()->LookUp("AcroForm"))->LookUp("Fields"));
  }
};

TEST(PageFormFields, AppearanceContentsFollowTheTemplates) {
  Built b;
  ASSERT_NE(b.fields, nullptr);
  ASSERT_EQ(b.fields->GetLength(), 6);
  const std::string box = "1 1 0.5 rg 0 w 0.6 0.6 18 10 re f 0 0 1 RG 1 w 0.5 0.5 19 11 re s";
  const std::string radioDown = "1 1 0.5 rg 0 w 0.6 0.6 18 8 re f 0 0 1 RG 0 0 20 10 re f 0 G 1 w 0.5 0.5 19 9 re s";
  const std::string button =
      "1 1 0.5 rg 0 0 100 30 re f 0 0 1 RG 0 w 1 1 98 28 re s 1 g 2 2 m 2 28 l 98 28 l 96 26 l 4 26 l 4 4 l f "
      "0.502 g 98 28 m 98 2 l 2 2 l 4 4 l 96 4 l 96 26 l f q 4 4 92 22 re W n BT /%F 8 Tf %C rg  1 0 0 1 %X 12.5 Tm ";
  struct Row {
    int field;
    int kid;  // -1: the field itself
    std::vector<std::string> path;
    std::string expected;
  } rows[] = {
      {0, -1, {"N", "Yes"}, box + " q 1 1 18 10 re W n BT /%F 10 Tf %C rg  1 0 0 1 0.77 1.405 Tm (4) Tj ET Q"},
      {0, -1, {"N", "Off"}, box},
      {0, -1, {"D"}, ""},
      {1, -1, {"N"}, button + "(A \\(b\\) \\\\ c) Tj ET Q"},
      {1, -1, {"R"}, button + "(Over) Tj ET Q"},
      {1, -1, {"D"}, button + "(Down) Tj ET Q"},
      {2, 1, {"D", "Two"}, radioDown + " q 1 1 18 8 re W n BT /%F 10 Tf %C rg  1 0 0 1 0.77 1.405 Tm (H) Tj ET Q"},
      {2, 1, {"D", "Off"}, radioDown},
      {2, 0, {"N", "Off"}, "1 1 0.5 rg 0 w 0.6 0.6 18 8 re f 0 0 1 RG 1 w 0.5 0.5 19 9 re s"},
      {3, -1, {"N"},
       "1 1 0.5 rg 0 0 100 20 re f 0 0 1 RG 0.5 0.5 99 19 re S /Tx BMC q 1 1 98 18 re W n BT /%F 8 Tf %C rg 2 6.5 "
       "Td (Hello) Tj ET Q EMC"},
      {4, -1, {"N"},
       "1 1 0.5 rg 0 0 100 40 re f 0 0 1 RG 0.5 0.5 99 39 re S /Tx BMC q 1 1 98 38 re W n BT /%F 8 Tf %C rg  2 28 "
       "Td (Line) Tj ET Q EMC"},
      {5, -1, {"N"},
       "1 1 0.5 rg 0 0 80 20 re f 0 0 1 RG 1 w 0.5 0.5 79 19 re s 0.502 g 1 1 m 1 19 l 79 19 l 78 18 l 2 18 l 2 2 l "
       "f 0.7529 g 79 19 m 79 1 l 1 1 l 2 2 l 78 2 l 78 18 l f /Tx BMC q 2 2 76 16 re W n BT /%F 8 Tf %C rg  1 0 0 "
       "1 4 4.59 Tm (Two) Tj ET Q EMC"},
  };
  const std::string color = gtMethods::RGBToPDFColorStr(0, 0, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.field) + " " + row.path.front() + " " + row.path.back());
    TgtPDDictionary* field = b.Field(row.field);
    if (row.kid >= 0) field = D(A(field->LookUp("Kids"))->Get(row.kid));
    TgtPDBaseObject* stream = ApStream(field, row.path);
    ASSERT_NE(StreamDict(stream), nullptr);
    const std::string content = Content(stream);
    std::string expected = Replace(Replace(row.expected, "%F", FontOf(stream)), "%C", color);
    std::smatch x;
    if (std::regex_search(content, x, std::regex("1 0 0 1 ([0-9.]+) 12\\.5 Tm"))) {
      EXPECT_GT(std::stod(x[1]), 0);  // centred: half of what the caption leaves free
      EXPECT_LT(std::stod(x[1]), 50);
      expected = Replace(expected, "%X", x[1]);
    }
    EXPECT_EQ(content, expected);
    EXPECT_EQ(Numbers(StreamDict(stream)->LookUp("Matrix")), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(StreamDict(stream)->LookUp("Type"), nullptr);
  }
  // Every stream has a font of its own: three for the check box.
  TgtPDDictionary* check = b.Field(0);
  EXPECT_NE(FontOf(ApStream(check, {"N", "Yes"})), FontOf(ApStream(check, {"N", "Off"})));
  EXPECT_EQ(Numbers(StreamDict(ApStream(check, {"N", "Yes"}))->LookUp("BBox")), (std::vector<double>{0, 0, 20, 12}));
  // The radio group's off states name no font.
  EXPECT_EQ(FontOf(ApStream(D(A(b.Field(2)->LookUp("Kids"))->Get(0)), {"N", "Off"})), "");
  EXPECT_EQ(static_cast<TgtPDString*>(D(check->LookUp("MK"))->LookUp("CA"))->GetString(), "8");
  const std::pair<TgtSelectionSymbol, char> codes[] = {{csCheck, '4'},   {csCircle, 'l'}, {csCross, '8'},
                                                       {csDiamond, 'u'}, {csSquare, 'n'}, {csStar, 'H'}};
  for (const auto& [symbol, code] : codes) EXPECT_EQ(SymbolCode(symbol), code) << symbol;
}

TEST(PageFormFields, TurnedPageGetsTurnedBoxAndMatrix) {
  FormDoc d(TwoPages());
  TgtPDFormTextField text;
  Filled(text, 100, 100, 150, 120, u"turned").SetValue(u"x");
  d.Page(2).AddFormField(text);
  EXPECT_EQ(text.Orientation(), ffo90);
  TgtPDDictionary* field = D(d.Obj(LastRef(D(d.Root()->LookUp("AcroForm"))->LookUp("Fields"))));
  TgtPDBaseObject* stream = ApStream(field, {"N"});
  ASSERT_NE(StreamDict(stream), nullptr);
  EXPECT_EQ(Numbers(StreamDict(stream)->LookUp("BBox")), (std::vector<double>{0, 0, 50, 20}));
  EXPECT_EQ(Numbers(StreamDict(stream)->LookUp("Matrix")), (std::vector<double>{0, 1, -1, 0, 20, 0}));
  EXPECT_EQ(Content(stream).rfind("1 1 0.5 rg 0 0 50 20 re f ", 0), 0u);
  // Rotated rectangles stay as turned: (Top, Left + dx, Top + dy, Left).
  EXPECT_EQ(Numbers(field->LookUp("Rect")), (std::vector<double>{100, 150, 120, 100}));
  EXPECT_EQ(D(field->LookUp("MK"))->LookUp("R") ? IntOf(D(field->LookUp("MK"))->LookUp("R")) : -1, 90);
}

TEST(PageFormFields, RotateFieldRectCoversFourOrientations) {
  const TgtPDRect r(10, 20, 60, 40);  // dx 50, dy 20
  struct {
    TgtPDFormFieldOrientation o;
    std::vector<double> want;
  } rows[] = {{ffo0, {10, 20, 60, 40}},
              {ffo90, {20, 60, 40, 10}},
              {ffo180, {602, 20, 552, 40}},
              {ffo270, {592, 782, 572, 732}}};
  for (const auto& row : rows) {
    const TgtPDRect got = RotateFieldRect(r, row.o, 612, 792);
    EXPECT_EQ((std::vector<double>{got.Left(), got.Top(), got.Right(), got.Bottom()}), row.want) << row.o;
  }
}

TEST(PageFormFields, FirstFieldMakesTheFormAndLaterOnesJoinIt) {
  FormDoc d(TwoPages());
  TgtPDFormTextField a, b;
  Filled(a, 10, 10, 60, 30, u"a");
  Filled(b, 10, 40, 60, 60, u"b");
  b.Font()->SetSize(14);  // 10.5 goes to the even 10
  EXPECT_EQ(d.Page(1).GetFormFieldCount(), 0);  // the page's list, built before the fields come
  d.Page(1).AddFormField(a);
  TgtPDDictionary* form = D(d.Root()->LookUp("AcroForm"));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(d.Root()->LookupRefObj("AcroForm")->IsIndirectRef());
  EXPECT_TRUE(static_cast<TgtPDBoolean*>(form->LookUp("NeedAppearances"))->GetValue());
  d.Page(1).AddFormField(b);
  EXPECT_EQ(A(form->LookUp("Fields"))->GetLength(), 2);
  EXPECT_EQ(A(d.Page(1).Dictionary()->LookUp("Annots"))->GetLength(), 2);
  TgtPDDictionary* drFonts = D(D(form->LookUp("DR"))->LookUp("Font"));
  ASSERT_NE(drFonts, nullptr);
  EXPECT_EQ(drFonts->GetLength(), 2);
  TgtPDDictionary* second = D(d.Obj(LastRef(form->LookUp("Fields"))));
  // The list holds copies bound to the new dictionaries; the caller's
  // fields stay its own.
  ASSERT_EQ(d.Page(1).GetFormFieldCount(), 2);
  ASSERT_NE(d.Page(1).GetFormField(u"b"), nullptr);
  EXPECT_EQ(d.Page(1).GetFormField(u"b"), d.Page(1).GetFormField(2));
  EXPECT_EQ(d.Page(1).GetFormField(2)->BaseObject(), second);
  EXPECT_NE(&b, d.Page(1).GetFormField(2));
  const std::string da = static_cast<TgtPDString*>(second->LookUp("DA"))->GetString();
  EXPECT_EQ(da, "/" + drFonts->GetKey(1) + " 10 Tf " + gtMethods::RGBToPDFColorStr(0, 0, 0) + " rg");
  // Entries of the text field, in their order.
  std::vector<std::string> keys;
  for (int32_t i = 0; i < second->GetLength(); ++i) keys.push_back(second->GetKey(i));
  EXPECT_EQ(keys, (std::vector<std::string>{"Type", "Subtype", "Rect", "BS", "T", "TU", "Q", "MK", "AP", "FT", "DA",
                                            "V", "DV", "Ff", "F"}));
  EXPECT_EQ(Numbers(second->LookUp("Rect")), (std::vector<double>{10, 752, 60, 732}));
}

TEST(PageFormFields, RadioGroupListsOnceInFieldsAndEachWidgetInAnnots) {
  FormDoc d(TwoPages());
  TgtPDFormRadioButton radio;
  Filled(radio, 0, 0, 0, 0, u"choice");
  const std::u16string states[] = {u"A", u"B", u"C"};
  for (int i = 0; i < 3; ++i) {
    auto item = std::make_unique<TgtPDRadioItem>();
    Filled(*item, 50, 50 + 20 * i, 60, 60 + 20 * i, u"");
    item->SetValue(states[i]);
    radio.AddRadioItem(std::move(item));
  }
  radio.SetValue(u"B");
  d.Page(1).AddFormField(radio);
  TgtPDDictionary* form = D(d.Root()->LookUp("AcroForm"));
  ASSERT_EQ(A(form->LookUp("Fields"))->GetLength(), 1);
  TgtPDDictionary* group = D(A(form->LookUp("Fields"))->Get(0));
  EXPECT_EQ(A(d.Page(1).Dictionary()->LookUp("Annots"))->GetLength(), 3);
  EXPECT_EQ(NameOf(group->LookUp("V")), "Off");  // no selection is kept without AtleastOneSelectedItem
  EXPECT_EQ(IntOf(group->LookUp("Ff")), 0x8000);
  TgtPDArray* kids = A(group->LookUp("Kids"));
  ASSERT_EQ(kids->GetLength(), 3);
  EXPECT_EQ(NameOf(D(kids->Get(0))->LookUp("AS")), "Off");
  EXPECT_EQ(NameOf(D(kids->Get(1))->LookUp("AS")), "B");
  EXPECT_EQ(D(kids->Get(1))->LookUp("T"), nullptr);
  EXPECT_EQ(D(kids->Get(1))->LookUp("Ff"), nullptr);  // the group's radio flags reach the widgets
  EXPECT_EQ(IntOf(D(kids->Get(1))->LookUp("F")), 4);
  EXPECT_EQ(D(kids->Get(1))->LookupRefObj("Parent")->GetObjNumber(), group->GetObjNumber());
}

TEST(PageFormFields, FlagsOfTextAndChoiceFields) {
  TgtPDFormTextField comb;
  comb.SetIsMultiLine(true);
  comb.SetIsPasswordField(true);
  comb.SetIsFileSelect(true);
  comb.SetMaxLength(5);
  comb.SetIsComb(true);
  TgtAcroFieldPreferences prefs;
  prefs.Include(afpdRequired);
  comb.SetPreferences(prefs);
  EXPECT_EQ(GetFieldFlags(comb).Ff, 0x1000000 | 2);
  TgtPDFormTextField plain;
  plain.SetIsMultiLine(true);
  EXPECT_EQ(GetFieldFlags(plain).Ff, 0x1000);
  TgtPDFormComboBox combo;
  combo.SetIsEditable(true);
  EXPECT_EQ(GetFieldFlags(combo).Ff, 0x20000 | 0x40000);
  TgtPDFormListBox list;
  list.SetIsMultiSelect(true);
  EXPECT_EQ(GetFieldFlags(list).Ff, 0x200000);
  TgtPDFormPushButton push;
  TgtPDAnnotFlags hidden;
  hidden.Include(afHidden);
  push.SetFlags(hidden);
  EXPECT_EQ(GetFieldFlags(push).Ff, 0x10000);
  EXPECT_EQ(GetFieldFlags(push).F, 4 | 2);
}

TEST(PageFormFields, FontWithoutNameIsArialAndRotationSetsOrientation) {
  FormDoc d(TwoPages());
  TgtPDFormTextField text;
  Filled(text, 10, 10, 60, 30, u"t").Font()->SetName("");
  text.SetOrientation(ffo180);
  d.Page(1).SetRotate(45);
  d.Page(1).AddFormField(text);
  EXPECT_EQ(text.Font()->Name(), "Arial");
  EXPECT_EQ(text.Orientation(), ffo180);  // 45 degrees leave it
  d.Page(1).SetRotate(270);
  d.Page(1).AddFormField(text);
  EXPECT_EQ(text.Orientation(), ffo270);
}

TEST(PageFormFields, ListCountsWidgetsAndRemovesOnlyThisPagesEntries) {
  // Field 5 has a kid on each page; field 8 is a plain text field on page 1.
  FormDoc d({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 8 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>",
             "<< /Type /Page /Parent 2 0 R /Annots [6 0 R 8 0 R 9 0 R] >>",
             "<< /Type /Page /Parent 2 0 R /Annots [7 0 R] >>",
             "<< /FT /Tx /T (shared) /Kids [6 0 R 7 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 0 10 10] /P 3 0 R >>",
             "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 0 10 10] /P 4 0 R >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (own) /Rect [0 0 10 10] >>",
             "<< /Type /Annot /Subtype /Widget /Parent 9 0 R /Rect [0 0 10 10] >>"});
  TgtPDPage& page = d.Page(1);
  EXPECT_EQ(page.GetFormFieldCount(), 2);  // the self-parented widget has no field type
  EXPECT_EQ(page.GetFormField(0), nullptr);
  EXPECT_EQ(page.GetFormField(3), nullptr);
  ASSERT_NE(page.GetFormField(u"shared"), nullptr);
  EXPECT_EQ(page.GetFormField(u"Shared"), nullptr);
  EXPECT_EQ(page.GetFormField(2)->FieldName(), u"own");

  page.RemoveFormField(u"own");
  EXPECT_EQ(page.GetFormFieldCount(), 1);
  EXPECT_EQ(A(D(d.Root()->LookUp("AcroForm"))->LookUp("Fields"))->GetLength(), 1);
  // The kid 6 of field 5: only page 1's /Annots entry goes, page 2 keeps 7.
  page.RemoveFormField(1);
  EXPECT_EQ(page.GetFormFieldCount(), 0);
  TgtPDArray* kids = A(D(d.Obj(5))->LookUp("Kids"));
  EXPECT_EQ(kids->GetLength(), 1);
  EXPECT_EQ(A(page.Dictionary()->LookUp("Annots"))->GetLength(), 1);  // the damaged widget stays
  EXPECT_EQ(A(d.Page(2).Dictionary()->LookUp("Annots"))->GetLength(), 1);
  page.RemoveFormField(u"nothing");
  page.RemoveFormField(7);
}

TEST(PageFormFields, SharedFontDictionaryGetsNoSecondEntry) {
  // /DR /Font is the page's own font dictionary.
  FormDoc d({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font 4 0 R >> >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
             "<< /Type /Page /Parent 2 0 R /Resources << /Font 4 0 R >> >>", "<< >>"});
  TgtPDFormTextField text;
  Filled(text, 10, 10, 60, 30, u"shared");
  d.Page(1).AddFormField(text);
  TgtPDDictionary* fonts = D(d.Obj(4));
  ASSERT_EQ(fonts->GetLength(), 1);
  EXPECT_NE(fonts->LookUp(fonts->GetKey(0)), nullptr);
}

// The widget names no page (/P): the page's list gives the field its page.
TEST(PageFormFields, PageUpdateRedrawsChangedFields) {
  FormDoc d({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
             "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
             "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>",
             "<< /Type /Annot /Subtype /Widget /FT /Tx /T (t) /V (old) /DA (/Helv 10 Tf 0 g) /Rect [10 10 110 30] >>"});
  TgtPDPage& page = d.Page(1);
  ASSERT_NE(page.GetFormField(u"t"), nullptr);
  page.GetFormField(u"t")->SetValue(u"new (2)");
  page.Update();
  TgtPDBaseObject* ap = ApStream(D(d.Obj(4)), {"N"});
  EXPECT_NE(Content(ap).find("(new \\(2\\)) Tj"), std::string::npos) << Content(ap);
}

// Damaged field dictionaries: the page's list skips what it cannot type,
// walks no loop twice, and a removal takes the listed widget off the page
// even where the form's tree does not reach it.
TEST(PageFormFields, DamagedFieldDictionariesAreSkipped) {
  const std::string text = "<< /Type /Annot /Subtype /Widget /FT /Tx /T (w) /Rect [0 0 10 10] >>";
  struct {
    const char* what;
    std::string fields, annots;
    std::vector<std::string> more;  // objects 4, 5, ...
    int32_t count, afterRemove;
  } rows[] = {
      {"entries that are no widgets", "[5 0 R]", "[4 0 R 5 0 R 5 0 R 99 0 R 7 (x)]",
       {"<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>", text}, 1, 0},
      {"parent loop without a type", "[]", "[4 0 R 5 0 R]",
       {"<< /Subtype /Widget /Parent 5 0 R >>", "<< /Subtype /Widget /Parent 4 0 R >>"}, 0, 0},
      {"type and flags of the wrong kind", "[4 0 R 5 0 R]", "[4 0 R 5 0 R]",
       {"<< /Subtype /Widget /FT 7 /T (n) >>", "<< /Subtype /Widget /FT /Btn /Ff (x) /T (b) >>"}, 1, 0},
      {"annotations that are no array", "[]", "<< /A 1 >>", {}, 0, 0},
      {"field that is its own kid", "[4 0 R]", "[5 0 R]", {"<< /T (loop) /Kids [4 0 R] >>", text}, 1, 0},
      {"kids that are no array", "[4 0 R]", "[5 0 R]",
       {"<< /FT /Tx /T (p) /Kids 7 >>", "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] >>"}, 1, 0},
      {"fields that are no array", "7", "[4 0 R]", {text}, 1, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields " + row.fields + " >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>",
        "<< /Type /Page /Parent 2 0 R /Annots " + row.annots + " >>"};
    objects.insert(objects.end(), row.more.begin(), row.more.end());
    FormDoc d(objects);
    TgtPDPage& page = d.Page(1);
    EXPECT_EQ(page.GetFormFieldCount(), row.count);
    EXPECT_EQ(page.GetFormField(row.count + 1), nullptr);
    page.RemoveFormField(1);
    EXPECT_EQ(page.GetFormFieldCount(), row.afterRemove);
  }
  // A form that is no dictionary, or whose /Fields is no array, refuses a
  // new field before anything is built.
  for (const std::string form : {"/AcroForm 7", "/AcroForm << /Fields 7 >>"}) {
    FormDoc d({"<< /Type /Catalog /Pages 2 0 R " + form + " >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>", "<< /Type /Page /Parent 2 0 R >>"});
    TgtPDFormTextField field;
    Filled(field, 10, 10, 60, 30, u"refused");
    EXPECT_THROW(d.Page(1).AddFormField(field), ExInvalidObject) << form;
    EXPECT_EQ(d.Page(1).Dictionary()->LookUp("Annots"), nullptr) << form;
  }
}

}  // namespace

namespace {

using namespace pdf;
using namespace formfixture;

std::unique_ptr<TgtPDAction> Script(const std::u16string& js) {
  auto a = std::make_unique<TgtPDJavaScriptAction>();
  a->SetJavaScript(js);
  return a;
}

TEST(PageFormFields, ActionsGoUnderTheirTriggersAndCalculatedTextEntersTheOrder) {
  FormDoc d(TwoPages());
  TgtPDFormTextField sum;
  Filled(sum, 10, 10, 60, 30, u"sum");
  sum.Actions().push_back(Script(u"a()"));
  sum.Actions().push_back(Script(u"b()"));
  sum.Actions().push_back(Script(u"c()"));
  sum.SetTriggers(9 | (4 << 4));  // calculate, got focus, then the first trigger
  d.Page(1).AddFormField(sum);
  TgtPDDictionary* form = D(d.Root()->LookUp("AcroForm"));
  TgtPDDictionary* field = D(d.Obj(LastRef(form->LookUp("Fields"))));
  TgtPDDictionary* aa = D(field->LookUp("AA"));
  ASSERT_NE(aa, nullptr);
  ASSERT_EQ(aa->GetLength(), 3);
  EXPECT_EQ(aa->GetKey(0), "C");
  EXPECT_EQ(aa->GetKey(1), "Fo");
  EXPECT_EQ(aa->GetKey(2), "E");
  EXPECT_EQ(NameOf(D(aa->GetValue(0))->LookUp("S")), "JavaScript");
  EXPECT_EQ(LastRef(form->LookUp("CO")), field->GetObjNumber());

  // A calculated check box leaves /CO alone.
  TgtPDFormCheckBox box;
  Filled(box, 10, 40, 20, 50, u"box");
  box.Actions().push_back(Script(u"d()"));
  box.SetTriggers(9);
  d.Page(1).AddFormField(box);
  TgtPDFormTextField plain;
  Filled(plain, 10, 60, 60, 80, u"plain");
  d.Page(1).AddFormField(plain);
  EXPECT_EQ(A(form->LookUp("CO"))->GetLength(), 1);
}

TEST(PageFormFields, CropBoxOriginShiftsTheRectangle) {
  FormDoc d(pagefixture::OnePage("/MediaBox [0 0 612 792] /CropBox [10 20 612 792]"));
  TgtPDFormTextField text;
  Filled(text, 100, 100, 150, 120, u"shifted");
  d.Page(1).AddFormField(text);
  TgtPDDictionary* field = D(d.Obj(LastRef(D(d.Root()->LookUp("AcroForm"))->LookUp("Fields"))));
  // Shifted by (10, 20), then turned up against the shown height 772.
  EXPECT_EQ(Numbers(field->LookUp("Rect")), (std::vector<double>{110, 652, 160, 632}));
}

}  // namespace
