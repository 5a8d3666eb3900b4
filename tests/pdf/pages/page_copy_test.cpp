// Pages copied between documents made here: shared objects copied once,
// keys not followed, self-references, form-field names made unique, the
// boxes a copy needs, the source left exactly as it was; page replacement,
// resource sharing and the two stitch operations.
#include <gtest/gtest.h>

#include <map>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/pages/interactive/page_annots.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

using namespace pdf;
using pagefixture::Doc;

// Object 1 catalog, 2 root (media box only here), pages 3..7 sharing the
// indirect /Resources 8 (font 9); each page draws its number.
std::vector<std::string> FivePages() {
  std::vector<std::string> o = {"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R 7 0 R] /Count 5"
                                " /MediaBox [0 0 300 400] >>"};
  for (int i = 0; i < 5; ++i)
    o.push_back("<< /Type /Page /Parent 2 0 R /Resources 8 0 R /Contents " + std::to_string(10 + i) + " 0 R >>");
  o.push_back("<< /Font << /F1 9 0 R >> >>");
  o.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 0; i < 5; ++i)
    o.push_back(pagefixture::Stream("", "BT /F1 20 Tf 50 50 Td (Page " + std::to_string(i + 1) + ") Tj ET"));
  return o;
}

// The target of the extract road: a one-page template whose page is
// deleted before the copies come in.
struct Target : Doc {
  explicit Target(const std::string& catalogExtra = "")
      : Doc(std::vector<std::string>{"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
                                     "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}) {
    tree->DeletePage(1);
  }
};

TgtPDDictionary* Dict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }
int64_t IntOf(const TgtPDBaseObject* o) { return o && o->IsInteger() ? static_cast<const TgtPDInteger*>(o)->GetValue() : -1; }
int32_t RefNumber(const TgtPDDictionary* d, const char* key) {
  const TgtPDBaseObject* v = d->LookupRefObj(key);
  return v && v->IsIndirectRef() ? v->GetObjNumber() : -1;
}

std::vector<double> Edges(TgtPDBaseObject* o) {
  std::vector<double> out;
  if (!o || !o->IsArray()) return out;
  auto* a = static_cast<TgtPDArray*>(o);
  for (int32_t i = 0; i < a->GetLength(); ++i) {
    const TgtPDBaseObject* e = a->Get(i);
    out.push_back(e->IsInteger() ? static_cast<double>(IntOf(e)) : static_cast<double>(static_cast<const TgtPDReal*>(e)->GetValue()));
  }
  return out;
}

// An object's text with references as "n g R", never followed; streams
// with their raw bytes.
std::string Text(const TgtPDBaseObject* o) {
  if (!o) return "nil";
  switch (o->GetType()) {
    case otArray: {
      auto* a = static_cast<const TgtPDArray*>(o);
      std::string s = "[";
      for (int32_t i = 0; i < a->GetLength(); ++i) s += Text(a->GetRefObj(i)) + " ";
      return s + "]";
    }
    case otDict: {
      auto* d = static_cast<const TgtPDDictionary*>(o);
      std::string s = "<<";
      for (int32_t i = 0; i < d->GetLength(); ++i) s += "/" + d->GetKey(i) + " " + Text(d->GetValueRefObj(i)) + " ";
      return s + ">>";
    }
    case otStream: {
      auto* st = const_cast<TgtPDStream*>(static_cast<const TgtPDStream*>(o));
      std::string bytes;
      if (TgtStream* base = st->GetStream() ? st->GetStream()->GetBaseStream() : nullptr) {
        base->Reset();
        for (int c; (c = base->GetChar()) >= 0;) bytes += static_cast<char>(c);
      }
      return Text(st->GetDict()) + " stream " + bytes;
    }
    case otIndirectRef:
      return std::to_string(o->GetObjNumber()) + " " + std::to_string(o->GetGenNumber()) + " R";
    default:
      return SimpleText(*o);
  }
}

// Every object of the document's file, in number order.
std::string AllObjects(Doc& d, int32_t count) {
  std::string out;
  for (int32_t n = 1; n <= count; ++n) out += std::to_string(n) + ": " + Text(d.Any(n)) + "\n";
  return out;
}

TEST(PageCopy, AStreamOfTwoPagesOwnResourcesIsCopiedOnce) {
  // Each page has resources of its own that name one form: the form comes
  // over once.
  Doc source(std::vector<std::string>{
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 400] >>",
      "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /X 5 0 R >> >> /Contents 6 0 R >>",
      "<< /Type /Page /Parent 2 0 R /Resources << /XObject << /Y 5 0 R >> >> /Contents 7 0 R >>",
      pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 0 10 10 re f"),
      pagefixture::Stream("", "/X Do"), pagefixture::Stream("", "/Y Do")});
  Target target;
  target.tree->InsertPages(0, source.tree.get(), 1, 2, 2);
  ASSERT_EQ(target.tree->Count(), 2);
  TgtPDDictionary* p1 = target.tree->GetPage(1)->Dictionary();
  TgtPDDictionary* p2 = target.tree->GetPage(2)->Dictionary();
  const TgtPDBaseObject* x = Dict(Dict(p1->LookUp("Resources"))->LookUp("XObject"))->LookupRefObj("X");
  const TgtPDBaseObject* y = Dict(Dict(p2->LookUp("Resources"))->LookUp("XObject"))->LookupRefObj("Y");
  ASSERT_TRUE(x && y && x->IsIndirectRef() && y->IsIndirectRef());
  EXPECT_EQ(x->GetObjNumber(), y->GetObjNumber());
}

TEST(PageCopy, ExtractSharesResourcesCopiesOnceAndMakesBoxesExplicit) {
  Doc source(FivePages());
  ASSERT_EQ(source.tree->Count(), 5);
  const std::string before = AllObjects(source, 14);
  Target target;
  const int32_t last = target.doc.LastObjectNumber();

  target.tree->InsertPages(0, source.tree.get(), 2, 2, 2);

  ASSERT_EQ(target.tree->Count(), 2);
  TgtPDDictionary* p1 = target.tree->GetPage(1)->Dictionary();
  TgtPDDictionary* p2 = target.tree->GetPage(2)->Dictionary();
  EXPECT_GT(p1->GetObjNumber(), last);
  // One copy of the shared /Resources (and of its font), named by both.
  EXPECT_EQ(RefNumber(p1, "Resources"), RefNumber(p2, "Resources"));
  EXPECT_GT(RefNumber(p1, "Resources"), last);
  EXPECT_EQ(Dict(Dict(p1->LookUp("Resources"))->LookUp("Font"))->LookUp("F1"),
            Dict(Dict(p2->LookUp("Resources"))->LookUp("Font"))->LookUp("F1"));
  // The contents are copies in the page order asked for.
  auto* c1 = static_cast<TgtPDStream*>(p1->LookUp("Contents"));
  ASSERT_TRUE(c1 && c1->IsStream());
  EXPECT_NE(Text(c1).find("(Page 2)"), std::string::npos);
  EXPECT_NE(Text(p2->LookUp("Contents")).find("(Page 3)"), std::string::npos);
  // The media box sat on the source's root only; the copies carry it, and
  // the crop box equal to it, as their own. No /Parent leads back.
  for (TgtPDDictionary* p : {p1, p2}) {
    EXPECT_EQ(Edges(p->LookUp("MediaBox")), (std::vector<double>{0, 0, 300, 400}));
    EXPECT_EQ(Edges(p->LookUp("CropBox")), (std::vector<double>{0, 0, 300, 400}));
    EXPECT_EQ(IntOf(p->LookUp("Rotate")), 0);
    EXPECT_EQ(p->LookupRefObj("Parent"), nullptr);
  }
  EXPECT_EQ(IntOf(Dict(target.doc.BaseDoc()->GetDocRoot()->LookUp("Pages"))->LookUp("Count")), 2);
  // The map lists page 4 first, the shared resources once.
  const TgtObjNumberMapping& map = source.tree->OldObjNumberMappingList();
  EXPECT_EQ(map.Get(0), "4=" + std::to_string(p1->GetObjNumber()));
  EXPECT_EQ(map.Find(8), RefNumber(p1, "Resources"));
  // The source serialises as it did.
  EXPECT_EQ(AllObjects(source, 14), before);
}

TEST(PageCopy, SkippedKeysSelfReferencesCyclesAndIndirectScalars) {
  Doc source({"<< /Type /Catalog /Pages 2 0 R >>",
              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /B [9 0 R] /Annots [4 0 R 5 0 R]"
              " /Self 6 0 R /Loop 7 0 R /Data 8 0 R /Gone 99 0 R /Empty << >> >>",
              "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /P 3 0 R /Dest [3 0 R /Fit]"
              " /A << /S /GoTo /D [3 0 R /Fit] >> >>",
              "<< /Type /Annot /Subtype /Widget /Rect [0 0 10 10] /P 3 0 R /Parent 10 0 R /FT /Tx >>",
              "<< /Me 6 0 R /N 1 >>",
              "[7 0 R 1]",
              pagefixture::Stream("/Len 11 0 R", "abc"),
              "<< /Type /Bead >>",
              "<< /T (Group) /Kids [5 0 R] >>",
              "42"});
  const std::string before = AllObjects(source, 11);
  Target target;
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  ASSERT_EQ(target.tree->Count(), 1);
  TgtPDBaseDoc* base = target.doc.BaseDoc();
  TgtPDDictionary* page = target.tree->GetPage(1)->Dictionary();
  EXPECT_EQ(page->LookupRefObj("B"), nullptr);
  // Unresolvable references and empty dictionaries go with their keys.
  EXPECT_EQ(page->LookupRefObj("Gone"), nullptr);
  EXPECT_EQ(page->LookupRefObj("Empty"), nullptr);

  auto* annots = static_cast<TgtPDArray*>(page->LookUp("Annots"));
  ASSERT_EQ(annots->GetLength(), 2);
  TgtPDDictionary* link = Dict(annots->Get(0));
  EXPECT_EQ(link->LookupRefObj("Dest"), nullptr);
  // /P names the page the annotation now stands on.
  EXPECT_EQ(RefNumber(link, "P"), page->GetObjNumber());
  // The action's page reference is followed, and finds the page's copy.
  auto* d = static_cast<TgtPDArray*>(Dict(link->LookUp("A"))->LookUp("D"));
  EXPECT_EQ(d->GetRefObj(0)->GetObjNumber(), page->GetObjNumber());
  // The widget's field comes along, listing only the widget copied.
  TgtPDDictionary* widget = Dict(annots->Get(1));
  EXPECT_EQ(RefNumber(widget, "P"), page->GetObjNumber());
  TgtPDDictionary* group = Dict(widget->LookUp("Parent"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Text(group->LookUp("T")), "(Group)");
  EXPECT_EQ(Text(group->LookupRefObj("Kids")), "[" + std::to_string(widget->GetObjNumber()) + " 0 R ]");

  // A dictionary that names itself: one copy, naming itself.
  TgtPDDictionary* self = Dict(page->LookUp("Self"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(RefNumber(self, "Me"), self->GetObjNumber());
  EXPECT_NE(self->GetObjNumber(), 6);
  // An array inside itself ends too, naming its own copy.
  auto* loop = static_cast<TgtPDArray*>(page->LookUp("Loop"));
  ASSERT_TRUE(loop && loop->IsArray());
  EXPECT_EQ(loop->GetRefObj(0)->GetObjNumber(), loop->GetObjNumber());
  // An indirect number comes back as a new object, named by reference.
  TgtPDDictionary* streamDict = static_cast<TgtPDStream*>(page->LookUp("Data"))->GetDict();
  const TgtPDBaseObject* len = streamDict->LookupRefObj("Len");
  ASSERT_TRUE(len && len->IsIndirectRef());
  EXPECT_EQ(IntOf(base->GetObject(len->GetObjNumber())), 42);
  EXPECT_GT(len->GetObjNumber(), 3) << "a new object of the target, past its template's";

  EXPECT_EQ(AllObjects(source, 11), before);
}

// A page with one widget named Name (a literal /T) under a form.
std::vector<std::string> FieldPage(const std::string& name, bool withForm) {
  return {"<< /Type /Catalog /Pages 2 0 R " + std::string(withForm ? "/AcroForm << /Fields [4 0 R] >>" : "") + " >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
          "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R] >>",
          "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [0 0 50 20] /T " + name + " >>",
          "<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"};
}

std::vector<std::u16string> FieldNames(Doc& d) {
  std::vector<std::u16string> out;
  auto* form = Dict(d.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  if (!form) return out;
  auto* fields = static_cast<TgtPDArray*>(form->LookUp("Fields"));
  for (int32_t i = 0; i < fields->GetLength(); ++i) out.push_back(WidgetFieldName(*Dict(fields->Get(i))));
  return out;
}

TEST(PageCopy, ClashingFieldNamesGetTheFirstFreeSuffixWithoutRegardToCase) {
  Doc target(FieldPage("(Name)", true));
  struct Case {
    const char* t;
    std::u16string expected;
  };
  // A repeated source page is a fresh copy each time its map is cleared.
  const Case cases[] = {{"(Name)", u"Name_1"}, {"(Name)", u"Name_2"}, {"(name)", u"name_3"},
                        {"<FEFF004E0061006D0065005F0031>", u"Name_1_1"}, {"(Other)", u"Other"}};
  std::vector<std::u16string> expected = {u"Name"};
  for (const Case& c : cases) {
    Doc source(FieldPage(c.t, true));
    target.tree->InsertPages(target.tree->Count(), source.tree.get(), 1, 1, 2);
    expected.push_back(c.expected);
    EXPECT_EQ(FieldNames(target), expected) << c.t;
  }
  // Links are not fields; the renamed /T is a literal 8-bit string.
  auto* last = Dict(static_cast<TgtPDArray*>(target.tree->GetPage(5)->Dictionary()->LookUp("Annots"))->Get(0));
  const TgtPDBaseObject* t = last->LookUp("T");
  ASSERT_TRUE(t && t->IsString());
  EXPECT_FALSE(static_cast<const TgtPDString*>(t)->IsHexString());
  EXPECT_EQ(static_cast<const TgtPDString*>(t)->GetString(), "Name_1_1");

  // The same source page twice through one map: the second page gets a
  // dictionary of its own (one page object twice in /Kids would break the
  // tree) that shares the first copy's widget, listed once under its
  // first name.
  Doc source(FieldPage("(Again)", true));
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  TgtPDDictionary* first = target.tree->GetPage(1)->Dictionary();
  TgtPDDictionary* second = target.tree->GetPage(2)->Dictionary();
  EXPECT_NE(first->GetObjNumber(), second->GetObjNumber());
  const auto widget = [](TgtPDDictionary* page) {
    return static_cast<TgtPDArray*>(page->LookUp("Annots"))->Get(0)->GetObjNumber();
  };
  EXPECT_EQ(widget(first), widget(second));
  expected.push_back(u"Again");
  EXPECT_EQ(FieldNames(target), expected);
}

TEST(PageCopy, TargetWithoutFormGetsOneWithNeedAppearancesFalse) {
  Target target;
  Doc source(FieldPage("(Name)", true));
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  auto* form = Dict(target.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->IsDirect());
  const TgtPDBaseObject* need = form->LookUp("NeedAppearances");
  ASSERT_TRUE(need && need->IsBoolean());
  EXPECT_FALSE(static_cast<const TgtPDBoolean*>(need)->GetValue());
  EXPECT_EQ(FieldNames(target), (std::vector<std::u16string>{u"Name"}));
}

// ---- what copied pages need from their source's catalog ----------------------

// A /DA string of a dictionary ("" without one).
std::string Da(const TgtPDDictionary* d) {
  const TgtPDBaseObject* v = d ? d->LookUp("DA") : nullptr;
  return v && v->IsString() ? static_cast<const TgtPDString*>(v)->GetString() : "";
}

// The /DA a widget's field uses: its own or its nearest parent field's, else
// the form's.
std::string FieldDa(Doc& d, TgtPDDictionary* widget) {
  for (TgtPDDictionary* f = widget; f; f = Dict(f->LookUp("Parent")))
    if (f->LookUp("DA")) return Da(f);
  return Da(Dict(d.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm")));
}

// The same for /Q, 0 when nothing gives one.
int64_t FieldQ(Doc& d, TgtPDDictionary* widget) {
  for (TgtPDDictionary* f = widget; f; f = Dict(f->LookUp("Parent")))
    if (f->LookUp("Q")) return IntOf(f->LookUp("Q"));
  TgtPDDictionary* form = Dict(d.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  return form->LookUp("Q") ? IntOf(form->LookUp("Q")) : 0;
}

// The /BaseFont of the font a /DA string names in the form's /DR.
std::string DaFont(Doc& d, const std::string& da) {
  auto* form = Dict(d.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  auto* dr = form ? Dict(form->LookUp("DR")) : nullptr;
  auto* fonts = dr ? Dict(dr->LookUp("Font")) : nullptr;
  const size_t end = da.find(' ');
  auto* font = fonts && da.size() > 1 ? Dict(fonts->LookUp(da.substr(1, end - 1))) : nullptr;
  const TgtPDBaseObject* base = font ? font->LookUp("BaseFont") : nullptr;
  return base ? SimpleText(*base) : "<none>";
}

std::string Font(const char* base) { return "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(base) + " >>"; }

// Two pages with widgets under a form whose /DA names /F1 (Courier), whose
// text is centred (/Q 1) and whose /DR also holds /Helv (Helvetica). Page 1: "a" takes the form's /DA,
// the kid widget 8 that of its parent field "b"; page 2: "c" the form's.
std::vector<std::string> FormWithDefaults() {
  return {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 9 0 R] /DA (/F1 10 Tf 0 0 1 rg)"
          " /Q 1 /DR << /Font << /F1 6 0 R /Helv 7 0 R >> >> >> >>",
          "<< /Type /Pages /Kids [3 0 R 10 0 R] /Count 2 /MediaBox [0 0 200 200] >>",
          "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 8 0 R] >>",
          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (a) /Rect [0 0 50 20] >>",
          "<< /FT /Tx /T (b) /DA (/Helv 9 Tf 0 g) /Kids [8 0 R] >>",
          Font("Courier"),
          Font("Helvetica"),
          "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 30 50 50] >>",
          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (c) /Rect [0 0 50 20] >>",
          "<< /Type /Page /Parent 2 0 R /Annots [9 0 R] >>"};
}

// A form whose /Helv is Times-Roman; "d" takes the form's /DA, "e" has its own.
std::vector<std::string> FormWithOtherHelv() {
  return {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 12 Tf 1 0 0 rg)"
          " /DR << /Font << /Helv 6 0 R >> >> >> >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >>",
          "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R] >>",
          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (d) /Rect [0 0 50 20] >>",
          "<< /Type /Annot /Subtype /Widget /FT /Tx /T (e) /DA (/Helv 8 Tf 0 g) /Rect [0 30 50 50] >>",
          Font("Times-Roman")};
}

// The copied widgets of every page, by field name.
std::map<std::u16string, TgtPDDictionary*> Widgets(Target& t) {
  std::map<std::u16string, TgtPDDictionary*> out;
  for (int64_t p = 1; p <= t.tree->Count(); ++p) {
    auto* annots = static_cast<TgtPDArray*>(t.tree->GetPage(p)->Dictionary()->LookUp("Annots"));
    for (int32_t i = 0; annots && i < annots->GetLength(); ++i) {
      TgtPDDictionary* w = Dict(annots->Get(i));
      if (w->LookUp("Subtype") && w->LookUp("Subtype")->IsName("Widget")) out[WidgetFieldName(*w)] = w;
    }
  }
  return out;
}

TEST(PageCopy, ExtractedWidgetsKeepTheirDefaultAppearanceAndResources) {
  Doc source(FormWithDefaults());
  Target target;
  // Page by page, as the extract road copies.
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  target.tree->InsertPages(1, source.tree.get(), 2, 1, 2);
  auto* form = Dict(target.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Da(form), "/F1 10 Tf 0 0 1 rg");
  auto* dr = Dict(form->LookUp("DR"));
  ASSERT_NE(dr, nullptr);
  auto* fonts = Dict(dr->LookUp("Font"));
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->GetLength(), 2) << "the second page's copy adds no second entry";
  auto widgets = Widgets(target);
  ASSERT_EQ(widgets.size(), 3u);
  // "a" and "c" take the form's, the kid its parent field's.
  EXPECT_EQ(Da(widgets[u"a"]), "");
  EXPECT_EQ(Da(widgets[u"c"]), "");
  EXPECT_EQ(FieldDa(target, widgets[u"b"]), "/Helv 9 Tf 0 g");
  EXPECT_EQ(DaFont(target, Da(form)), "/Courier");
  EXPECT_EQ(DaFont(target, FieldDa(target, widgets[u"b"])), "/Helvetica");
  EXPECT_EQ(FieldNames(target), (std::vector<std::u16string>{u"a", u"b", u"c"}));
  for (const char16_t* name : {u"a", u"b", u"c"}) EXPECT_EQ(FieldQ(target, widgets[name]), 1);
}

// Several pages in one call: each copy sees the names of the pages copied
// before it in the same call as well as the target's own.
TEST(PageCopy, PagesCopiedInOneCallGetDistinctFieldNames) {
  Doc target(FieldPage("(Name)", true));
  Doc source({"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 7 0 R 8 0 R] >> >>",
              "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200] >>",
              "<< /Type /Page /Parent 2 0 R /Annots [6 0 R] >>", "<< /Type /Page /Parent 2 0 R /Annots [7 0 R] >>",
              "<< /Type /Page /Parent 2 0 R /Annots [8 0 R] >>",
              "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [0 0 50 20] /T (Name) >>",
              "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [0 0 50 20] /T (name) >>",
              "<< /Type /Annot /Subtype /Widget /FT /Tx /Rect [0 0 50 20] /T (Other) >>"});
  target.tree->InsertPages(1, source.tree.get(), 1, 3, 2);
  EXPECT_EQ(FieldNames(target), (std::vector<std::u16string>{u"Name", u"Name_1", u"name_2", u"Other"}));
  // A second call copies the same pages afresh once the map is cleared.
  source.tree->OldObjNumberMappingList().Clear();
  target.tree->InsertPages(4, source.tree.get(), 1, 3, 2);
  EXPECT_EQ(FieldNames(target), (std::vector<std::u16string>{u"Name", u"Name_1", u"name_2", u"Other", u"Name_3",
                                                              u"name_4", u"Other_1"}));
}

// A radio group "r" over three pages, one widget on each.
std::vector<std::string> RadioGroup() {
  return {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
          "<< /Type /Pages /Kids [3 0 R 8 0 R 9 0 R] /Count 3 /MediaBox [0 0 200 200] >>",
          "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>",
          "<< /FT /Btn /Ff 49152 /T (r) /V /b /Kids [5 0 R 6 0 R 7 0 R] >>",
          "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] /AS /Off >>",
          "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] /AS /b >>",
          "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /Rect [0 0 10 10] /AS /Off >>",
          "<< /Type /Page /Parent 2 0 R /Annots [6 0 R] >>",
          "<< /Type /Page /Parent 2 0 R /Annots [7 0 R] >>"};
}

// Widgets keep their field: copied once for the pages copied, listing the
// widgets copied, joined to the form once and renamed as a whole.
TEST(PageCopy, WidgetsKeepTheirFieldWithTheWidgetsCopied) {
  Doc source(RadioGroup()), second(RadioGroup());
  Target target;
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  target.tree->InsertPages(1, source.tree.get(), 2, 1, 2);
  target.tree->InsertPages(2, second.tree.get(), 3, 1, 2);
  EXPECT_EQ(FieldNames(target), (std::vector<std::u16string>{u"r", u"r_1"}));
  auto* form = Dict(target.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  auto* fields = static_cast<TgtPDArray*>(form->LookUp("Fields"));
  TgtPDDictionary* group = Dict(fields->Get(0));
  EXPECT_EQ(Text(group->LookUp("V")), "/b");
  EXPECT_EQ(Text(group->LookUp("FT")), "/Btn");
  std::string kids;
  for (int64_t p = 1; p <= 2; ++p) {
    auto* annots = static_cast<TgtPDArray*>(target.tree->GetPage(p)->Dictionary()->LookUp("Annots"));
    EXPECT_EQ(RefNumber(Dict(annots->Get(0)), "Parent"), group->GetObjNumber());
    kids += Text(annots->GetRefObj(0)) + " ";
  }
  EXPECT_EQ(Text(group->LookupRefObj("Kids")), "[" + kids + "]");
  auto* third = static_cast<TgtPDArray*>(target.tree->GetPage(3)->Dictionary()->LookUp("Annots"));
  EXPECT_EQ(Text(Dict(fields->Get(1))->LookupRefObj("Kids")), "[" + Text(third->GetRefObj(0)) + " ]");
}

// Merged into a form with defaults of its own: the target's /DA and /Helv
// stand, the same Helvetica is not brought twice, the other Times-Roman
// /Helv comes under a free name, and every copied widget's /DA names the
// font its source gave it.
TEST(PageCopy, MergedFormsJoinTheirResourcesUnderFreeNames) {
  Target target("/AcroForm << /Fields [] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " + Font("Helvetica") +
                " >> >> >>");
  Doc first(FormWithDefaults());
  target.tree->InsertPages(0, first.tree.get(), 1, 2, 2);
  Doc second(FormWithOtherHelv()), third(FormWithOtherHelv()), fourth(FieldPage("(f)", true));
  target.tree->InsertPages(2, second.tree.get(), 1, 1, 2);
  target.tree->InsertPages(3, third.tree.get(), 1, 1, 2);
  target.tree->InsertPages(4, fourth.tree.get(), 1, 1, 2);
  auto* form = Dict(target.doc.BaseDoc()->GetDocRoot()->LookUp("AcroForm"));
  EXPECT_EQ(Da(form), "/Helv 0 Tf 0 g");
  auto* fonts = Dict(Dict(form->LookUp("DR"))->LookUp("Font"));
  ASSERT_NE(fonts, nullptr);
  std::vector<std::string> names;
  for (int32_t i = 0; i < fonts->GetLength(); ++i) names.push_back(fonts->GetKey(i));
  EXPECT_EQ(names, (std::vector<std::string>{"Helv", "F1", "Helv_1"}));
  auto widgets = Widgets(target);
  // The third source's fields are renamed d_1 and e_1.
  ASSERT_EQ(widgets.size(), 8u);
  EXPECT_EQ(FieldDa(target, widgets[u"a"]), "/F1 10 Tf 0 0 1 rg");
  EXPECT_EQ(FieldDa(target, widgets[u"b"]), "/Helv 9 Tf 0 g");
  EXPECT_EQ(FieldDa(target, widgets[u"d"]), "/Helv_1 12 Tf 1 0 0 rg");
  EXPECT_EQ(FieldDa(target, widgets[u"e"]), "/Helv_1 8 Tf 0 g");
  EXPECT_EQ(FieldDa(target, widgets[u"e_1"]), "/Helv_1 8 Tf 0 g");
  const std::map<std::u16string, std::string> expected = {
      {u"a", "/Courier"},       {u"c", "/Courier"},       {u"b", "/Helvetica"},    {u"d", "/Times-Roman"},
      {u"e", "/Times-Roman"}, {u"d_1", "/Times-Roman"}, {u"e_1", "/Times-Roman"}};
  for (const auto& [name, font] : expected)
    EXPECT_EQ(DaFont(target, FieldDa(target, widgets[name])), font) << rtl::ToUtf8(name);
  // Centred where the source centred them; the target's own default stays.
  EXPECT_EQ(form->LookUp("Q"), nullptr);
  for (const auto& [name, font] : expected)
    EXPECT_EQ(FieldQ(target, widgets[name]), name[0] == u'd' || name[0] == u'e' ? 0 : 1) << rtl::ToUtf8(name);
  EXPECT_EQ(FieldQ(target, widgets[u"f"]), 0);
}

TEST(PageCopy, OutOfRangeArgumentsChangeNothing) {
  Doc source(FivePages());
  Target target;
  target.tree->InsertPages(0, source.tree.get(), 1, 1, 2);
  const int32_t last = target.doc.LastObjectNumber();
  struct Case {
    int64_t after, start, count;
  } cases[] = {{-1, 1, 1}, {2, 1, 1}, {0, 0, 1}, {0, 6, 1}, {0, 4, 3}, {0, 1, 0}};
  for (const Case& c : cases) {
    target.tree->InsertPages(c.after, source.tree.get(), c.start, c.count, 2);
    EXPECT_EQ(target.tree->Count(), 1) << c.after << " " << c.start << " " << c.count;
  }
  target.tree->ReplacePages(1, source.tree.get(), 5, 2, false);
  target.tree->ReplacePages(0, source.tree.get(), 1, 1, false);
  target.tree->StitchPages(1, 2);
  target.tree->StitchPagesSideBySide(1, 2);  // Count + 1 too
  target.tree->CopyResource(2, 1);
  EXPECT_EQ(target.tree->Count(), 1);
  EXPECT_EQ(target.doc.LastObjectNumber(), last);
  // InsertPage leaves /Count to its caller.
  target.tree->InsertPage(1, source.tree->GetPage(2), 2, source.tree->OldObjNumberMappingList());
  EXPECT_EQ(target.tree->Count(), 2);
  EXPECT_EQ(IntOf(Dict(target.doc.BaseDoc()->GetDocRoot()->LookUp("Pages"))->LookUp("Count")), 1);
}

TEST(PageCopy, ReplacePagesPutsTheSourcePagesInPlace) {
  Doc source(FivePages());
  Doc target(FivePages());
  target.tree->ReplacePages(2, source.tree.get(), 4, 2, true);
  ASSERT_EQ(target.tree->Count(), 5);
  const auto text = [&](int64_t p) { return Text(target.tree->GetPage(p)->Dictionary()->LookUp("Contents")); };
  EXPECT_NE(text(1).find("(Page 1)"), std::string::npos);
  EXPECT_NE(text(2).find("(Page 4)"), std::string::npos);
  EXPECT_NE(text(3).find("(Page 5)"), std::string::npos);
  EXPECT_NE(text(4).find("(Page 4)"), std::string::npos);
  EXPECT_GT(target.tree->GetPage(2)->Dictionary()->GetObjNumber(), 14);
}

// Page 3 (400 wide, own /Resources with font F1 and graphics state G1)
// and page 4 (612 wide, resources with font F2, image Im1, colour space
// CS1 and a pattern) under one root; each draws one stream.
std::vector<std::string> StitchFixture(const std::string& toRotate = "", const std::string& fromRotate = "") {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 500] /Contents 5 0 R " + toRotate +
              " /Resources << /Font << /F1 7 0 R >> /ExtGState << /G1 << /CA 0.5 >> >> >> >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [6 0 R] " + fromRotate +
              " /Resources << /Font << /F2 8 0 R >> /XObject << /Im1 9 0 R /Gone 99 0 R >>"
              " /ColorSpace << /CS1 /DeviceRGB >> /Pattern << /P1 10 0 R >> >> >>",
          pagefixture::Stream("", "0 0 1 rg 10 10 50 50 re f"),
          pagefixture::Stream("", "1 0 0 rg 20 20 50 50 re f"),
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
          pagefixture::Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8"
                              " /ColorSpace /DeviceGray", "x"),
          "<< /PatternType 1 >>"};
}

// The data of the page's content streams, in order.
std::vector<std::string> StreamTexts(TgtPDPage& page) {
  std::vector<std::string> out;
  TgtPDContents* c = page.Contents();
  for (int32_t i = 0; c && i < c->StreamCount(); ++i) {
    TgtPDStream* s = c->GetContentStream(i)->GetStream();
    std::string bytes;
    s->Reset();
    for (int ch; (ch = s->GetChar()) >= 0;) bytes += static_cast<char>(ch);
    out.push_back(bytes);
  }
  return out;
}

TEST(PageStitch, OverlayWidensTheNarrowPageAndDrawsTheFromPageLast) {
  Doc d(StitchFixture());
  d.tree->StitchPages(1, 2);
  TgtPDPage* to = d.tree->GetPage(1);
  EXPECT_EQ(Edges(to->Dictionary()->LookUp("MediaBox")), (std::vector<double>{0, 0, 612, 792}));
  EXPECT_EQ(StreamTexts(*to), (std::vector<std::string>{"0 0 1 rg 10 10 50 50 re f", "1 0 0 rg 20 20 50 50 re f"}));
  // A clone: the from-page keeps its own stream object.
  auto* contents = static_cast<TgtPDArray*>(to->Dictionary()->LookUp("Contents"));
  EXPECT_NE(contents->GetRefObj(1)->GetObjNumber(), 6);
  // Fonts, graphics states, colour spaces and XObjects are shared, under
  // their names; patterns and unresolvable entries are not.
  TgtPDDictionary* res = Dict(to->Dictionary()->LookUp("Resources"));
  EXPECT_EQ(RefNumber(Dict(res->LookUp("Font")), "F2"), 8);
  EXPECT_EQ(RefNumber(Dict(res->LookUp("Font")), "F1"), 7);
  EXPECT_NE(Dict(res->LookUp("ExtGState"))->LookUp("G1"), nullptr);
  EXPECT_EQ(RefNumber(Dict(res->LookUp("XObject")), "Im1"), 9);
  EXPECT_EQ(Dict(res->LookUp("XObject"))->LookupRefObj("Gone"), nullptr);
  EXPECT_TRUE(Dict(res->LookUp("ColorSpace"))->LookUp("CS1")->IsName("DeviceRGB"));
  EXPECT_EQ(res->LookUp("Pattern"), nullptr);
  EXPECT_EQ(d.tree->Count(), 2);
  EXPECT_EQ(StreamTexts(*d.tree->GetPage(2)), (std::vector<std::string>{"1 0 0 rg 20 20 50 50 re f"}));
}

TEST(PageStitch, SideBySideWidensAndMovesTheFromPageByRotation) {
  struct Case {
    const char* to;
    const char* from;
    const char* open;
    const char* transform;
    std::vector<double> media;
  };
  // To-page 400 x 500, from-page 612 x 792.
  const Case cases[] = {
      {"", "", "q\r\n", "Q\r\n1 0 0 1 400 0 cm\r\n", {0, 0, 1012, 500}},
      {"", "/Rotate 270", "q\r\n", "Q\r\n1 0 0 1 400 0 cm\r\n", {0, 0, 1012, 500}},
      {"", "/Rotate 90", "q\r\n", "Q\r\n0 -1 1 0 400 500 cm\r\n", {0, 0, 1192, 500}},
      {"", "/Rotate 180", "q\r\n", "Q\r\n-1 0 0 -1 1012 500 cm\r\n", {0, 0, 1012, 500}},
      {"/Rotate 90", "", "q\r\n1 0 0 1 0 0 cm\r\n", "Q\r\n1 0 0 1 -212 0 cm\r\n", {0, 0, 400, 1292}},
      {"/Rotate 90", "/Rotate 90", "q\r\n1 0 0 1 0 0 cm\r\n", "Q\r\n1 0 0 1 0 792 cm\r\n", {0, 0, 400, 1292}},
      {"/Rotate 180", "", "q\r\n1 0 0 1 612 0 cm\r\n", "Q\r\n-1 0 0 -1 500 500 cm\r\n", {0, 0, 1012, 500}},
      {"/Rotate 180", "/Rotate 90", "q\r\n1 0 0 1 612 0 cm\r\n", "Q\r\n0 1 -1 0 400 0 cm\r\n", {0, 0, 1012, 500}},
      {"/Rotate 270", "/Rotate 180", "q\r\n1 0 0 1 612 0 cm\r\n", "Q\r\n1 0 0 1 -212 0 cm\r\n", {0, 0, 400, 1292}},
  };
  for (const Case& c : cases) {
    Doc d(StitchFixture(c.to, c.from));
    d.tree->StitchPagesSideBySide(1, 2);
    TgtPDPage* to = d.tree->GetPage(1);
    EXPECT_EQ(Edges(to->Dictionary()->LookUp("MediaBox")), c.media) << c.to << " " << c.from;
    EXPECT_EQ(StreamTexts(*to), (std::vector<std::string>{c.open, "0 0 1 rg 10 10 50 50 re f", c.transform,
                                                          "1 0 0 rg 20 20 50 50 re f"}))
        << c.to << " " << c.from;
    // The from-page's stream itself, still the from-page's too.
    auto* contents = static_cast<TgtPDArray*>(to->Dictionary()->LookUp("Contents"));
    EXPECT_EQ(contents->GetRefObj(3)->GetObjNumber(), 6);
    EXPECT_EQ(StreamTexts(*d.tree->GetPage(2)), (std::vector<std::string>{"1 0 0 rg 20 20 50 50 re f"}));
  }
}

TEST(PageStitch, InheritedBoxBecomesThePagesOwnAndTheNodeKeepsItsSize) {
  Doc d({"<< /Type /Catalog /Pages 2 0 R >>",
         "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] /CropBox [0 0 612 792] >>",
         "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>", "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
         "<< /Type /Page /Parent 2 0 R >>", pagefixture::Stream("", "0 0 m")});
  d.tree->StitchPagesSideBySide(1, 2);
  EXPECT_EQ(Edges(d.tree->GetPage(1)->Dictionary()->LookUp("MediaBox")), (std::vector<double>{0, 0, 1224, 792}));
  EXPECT_EQ(Edges(d.tree->GetPage(1)->Dictionary()->LookUp("CropBox")), (std::vector<double>{0, 0, 1224, 792}));
  EXPECT_EQ(Edges(d.Object(2)->LookUp("MediaBox")), (std::vector<double>{0, 0, 612, 792}));
  EXPECT_DOUBLE_EQ(d.tree->GetPage(3)->GetPageWidth(), 612);
  // A page without /Contents takes the stitched content all the same.
  d.tree->StitchPages(3, 2);
  EXPECT_EQ(StreamTexts(*d.tree->GetPage(3)), (std::vector<std::string>{"0 0 m"}));
}

// After a copy, the source lets go of the page objects the copy read, as a
// display does: the copy keeps the stream data it shares, the form's default
// resources stay, and so does what annotation views or a hold still need.
TEST(PageCopy, ForgettingACopysReadsFreesTheSourcesPageObjectsOnly) {
  enum How { Plain, AnnotViewed, Held };
  const struct Case {
    How how;
    bool fontFreed, annotFreed;
  } cases[] = {{Plain, true, true}, {AnnotViewed, true, false}, {Held, false, false}};
  const std::string content = "BT /F1 12 Tf (Hi) Tj ET";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // 4 the page's font, 5 its contents, 6 an annotation with appearance 7,
    // 8 a font of the form's default resources.
    rtl::MemoryStream data(pagefixture::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << /F2 8 0 R >> >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 4 0 R /F2 8 0 R >> >> /Contents 5 0 R"
        " /Annots [6 0 R] >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", pagefixture::Stream("", content),
        "<< /Type /Annot /Subtype /FreeText /Rect [0 0 50 20] /AP << /N 7 0 R >> >>",
        pagefixture::Stream("/Type /XObject /Subtype /Form /BBox [0 0 50 20]", "0 0 50 20 re f"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}));
    TgtPDDocument source;
    source.LoadDocument(&data, false, false);
    TgtPDPage* page = source.GetPage(1);
    ASSERT_NE(page, nullptr);
    if (c.how == AnnotViewed) {
      ASSERT_EQ(page->GetAnnots()->Count(), 1);
    }
    TgtPageHold hold(c.how == Held ? page : nullptr);
    TgtPDDocument target;
    target.NewDocument(TgtPDRect(0, 0, 612, 792));
    TgtPDBaseDoc& base = *source.BaseDoc();
    std::vector<int32_t> read;
    base.SetReadJournal(&read);
    target.InsertPages(0, &source, 1, 1);
    base.SetReadJournal(nullptr);
    TgtPDPage::ForgetRead(source, read);

    EXPECT_EQ(base.FindLoaded(4) == nullptr, c.fontFreed);
    EXPECT_EQ(base.FindLoaded(5) == nullptr, c.fontFreed);
    EXPECT_EQ(base.FindLoaded(7) == nullptr, c.annotFreed);
    EXPECT_NE(base.FindLoaded(8), nullptr);
    EXPECT_NE(base.FindLoaded(3), nullptr);
    // The copy's contents still read the source's bytes.
    const TgtPDBaseObject* copied = target.GetPage(1)->Dictionary()->LookUp("Contents");
    ASSERT_TRUE(copied && copied->IsStream());
    TgtStream* bytes = static_cast<const TgtPDStream*>(copied)->GetStream();
    ASSERT_NE(bytes, nullptr);
    bytes->Reset();
    EXPECT_EQ(ReadWholeStream(*bytes), content);
  }
}


// A copy made page by page lets the source go of each page's reads at once;
// a page shared font read again for the next page still maps to its one
// copy. A held page anywhere keeps everything.
TEST(PageCopy, CopyingPageByPageFreesEachPagesReadsUnlessAPageIsHeld) {
  for (const bool held : {false, true}) {
    SCOPED_TRACE(held);
    // 5 the font both pages use, 6 and 7 their contents.
    rtl::MemoryStream data(pagefixture::MakePdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 400] >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 6 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 7 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", pagefixture::Stream("", "BT (one) Tj ET"),
        pagefixture::Stream("", "BT (two) Tj ET")}));
    TgtPDDocument source;
    source.LoadDocument(&data, false, false);
    TgtPageHold hold(held ? source.GetPage(2) : nullptr);
    TgtPDDocument target;
    target.NewDocument(TgtPDRect(0, 0, 612, 792));
    target.DeletePage(1);
    TgtPDBaseDoc& base = *source.BaseDoc();
    TgtPDPage::CopyAndForget(source, [&] { target.InsertPages(0, &source, 1, 1); }, 1, 1);
    EXPECT_EQ(base.FindLoaded(5) == nullptr, !held);
    EXPECT_EQ(base.FindLoaded(6) == nullptr, !held);
    TgtPDPage::CopyAndForget(source, [&] { target.InsertPages(1, &source, 2, 1); }, 2, 2);
    EXPECT_EQ(base.FindLoaded(5) == nullptr, !held);
    EXPECT_EQ(base.FindLoaded(7) == nullptr, !held);
    ASSERT_EQ(target.PageCount(), 2);
    auto font = [&](int64_t page) {
      const auto* fonts = static_cast<const TgtPDDictionary*>(
          target.GetPage(page)->Dictionary()->LookUp("Resources"));
      return static_cast<const TgtPDDictionary*>(fonts->LookUp("Font"))->LookupRefObj("F1")->GetObjNumber();
    };
    EXPECT_EQ(font(1), font(2));
    EXPECT_EQ(StreamTexts(*target.GetPage(2)), (std::vector<std::string>{"BT (two) Tj ET"}));
  }
}

}  // namespace
