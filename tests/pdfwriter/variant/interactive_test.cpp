// Forms, annotations, actions, custom information and attachments of the
// second writer: what the judge tools read back, and how its objects differ
// from the main writer's for the same input.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <type_traits>
#include <vector>

#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/variant/annotations.h"
#include "pdfwriter/variant/form_fields.h"
#include "pdfwriter/variant/pdf_engine.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace variant {
namespace {
// Test files of this folder are compiled together: names of their own.
namespace interactive {

namespace fs = std::filesystem;
using pdfwriter::test_helpers::Dictionary;
using pdfwriter::test_helpers::Output;
using pdfwriter::test_helpers::Q;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::WriteFile;

using Base = pdfwriter::TgtExPDFEngine;

// A letter page in pixels at 96 dpi, for either writer.
template <class Engine>
void Setup(Engine& e, pdfwriter::TgtPDFVersion version) {
  e.SetMeasurementUnit(docengine::muPixels);
  e.SetInputXRes(96);
  e.SetInputYRes(96);
  e.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
  e.Page().SetWidth(816);
  e.Page().SetHeight(1056);
  e.Preferences().SetOpenAfterCreate(false);
  e.Preferences().SetShowSetupDialog(false);
  // This writer takes the version from its preferences when a document starts.
  if constexpr (std::is_base_of_v<TgtCustomPDFEngine, Engine>)
    e.Preferences().SetVersion(version);
  else
    e.SetPDFVersion(version);
}

// The file `fill` makes after BeginDoc, through the main writer or this one.
template <class Engine>
std::string Write(const fs::path& dir, const std::string& name, const std::function<void(Base&)>& fill,
                  pdfwriter::TgtPDFVersion version = pdfwriter::PDF_VER14,
                  const std::function<void(Base&)>& before = {}) {
  Engine engine;
  Setup(engine, version);
  if (before) before(engine);
  engine.SetFileName(rtl::FromUtf8((dir / name).string()));
  engine.BeginDoc();
  engine.Font().SetName(u"Arial");
  engine.TextOut(40, 20, u"Form page");
  fill(engine);
  engine.EndDoc();
  return ReadFile(dir / (name + ".pdf"));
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

template <class T>
std::unique_ptr<T> Annot(double left, double top, double right, double bottom) {
  auto a = std::make_unique<T>();
  a->SetRect(docengine::TgtRect{left, top, right, bottom});
  a->FPreferences = AnnotPref(pdfwriter::apPrint) | AnnotPref(pdfwriter::apNoZoom);
  return a;
}

const std::u16string kDelimiters = u"a (b) \\c";

// Every interactive element the issue names, texts holding the characters
// that end or escape a literal string.
void FillAll(Base& e, const fs::path& attachment) {
  auto text = Field<TgtPDFFormTextBoxField>(u"Notes", 40, 60, 400, 90);
  text->FValue = kDelimiters;
  text->FPreferences = AcroPref(afpRequired) | AcroPref(pdfwriter::afpHidden);
  e.AddFormItem(std::move(text));
  auto button = Field<TgtPDFFormPushButtonField>(u"Go", 40, 100, 140, 130);
  button->FCaption = u"Go";
  button->FBackgroundColor = 0xC0C0C0;
  e.AddFormItem(std::move(button));
  auto check = Field<TgtPDFFormCheckBoxField>(u"Agree", 40, 140, 56, 156);
  check->FChecked = true;
  e.AddFormItem(std::move(check));
  auto radio = Field<TgtPDFFormRadioGroupField>(u"Size", 0, 0, 0, 0);
  radio->AddItem(u"small", docengine::TgtRect{40, 170, 56, 186}, u"Small");
  radio->AddItem(u"large", docengine::TgtRect{80, 170, 96, 186}, u"Large");
  radio->FSelectedIndex = 1;
  e.AddFormItem(std::move(radio));

  auto link = Annot<TgtAnnotLink>(40, 200, 200, 220);
  auto uri = std::make_unique<TgtAnnotURIAction>();
  uri->FURI = u"https://example.org/";
  link->FAction = std::move(uri);
  e.AddAnnotItem(std::move(link));
  auto note = Annot<TgtAnnotText>(240, 200, 260, 220);
  note->FContents = kDelimiters;
  e.AddAnnotItem(std::move(note));
  auto clip = Annot<TgtAnnotFileAttachment>(300, 200, 320, 220);
  clip->FIcon = 1;
  clip->FFileName = rtl::FromUtf8(attachment.string());
  e.AddAnnotItem(std::move(clip));

  auto page = std::make_unique<TgtPageEventAction>();
  page->SetPageNo(1);
  auto script = std::make_unique<TgtAnnotJavaScriptAction>();
  script->FScript = u"app.alert('open');";
  page->SetOpenAction(std::move(script));
  e.AddPageEventAction(std::move(page));
  e.DocEventJSAction().SetBeforePrint(u"app.alert('print');");
  auto info = std::make_unique<TgtPDFCustomDocInfo>();
  info->SetSchema(schDublinCore);
  info->SetName(u"source");
  info->SetValue(u"scan\x01 <7>");
  e.AddCustomDocInfo(std::move(info));
  e.AttachFile(rtl::FromUtf8(attachment.string()), rtl::FromUtf8(attachment.filename().string()));
}

struct Object {
  int number;
  std::string text;
};

// The objects of a file in file order, whole ("<<" to "endobj").
std::vector<Object> Objects(const std::string& pdf) {
  static const std::regex head("\r\n(\\d+) 0 obj\r\n");
  std::vector<Object> objects;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), head); it != std::sregex_iterator(); ++it) {
    const size_t start = it->position() + it->length();
    objects.push_back({std::stoi((*it)[1]), pdf.substr(start, pdf.find("endobj", start) - start)});
  }
  return objects;
}

// The object without its modification date: the two files may be written
// in different seconds.
std::string Undated(const std::string& text) {
  return std::regex_replace(text, std::regex("/M\\(D:[^)]*\\)"), "/M()");
}

// Annotations, fields, the form and the appearance streams.
bool Interactive(const std::string& text) {
  return text.find("/Type /Annot") != std::string::npos || text.find("/FT /") != std::string::npos ||
         text.find("/Fields [") != std::string::npos || text.find("/Subtype/Form") != std::string::npos ||
         text.find("/Subtype /Form") != std::string::npos;
}

// The main writer's object as this writer must write it.
std::string AsVariant(std::string text) {
  static const std::regex flags("/F \\d+(?!\\d| \\d+ R)");
  if (text.find("/Subtype /Widget/P ") != std::string::npos) {  // a radio item: flags kept, rectangle tight
    text = std::regex_replace(text, std::regex("/Rect \\[ ([^\\]]*) \\]"), "/Rect [$1]");
    return text;
  }
  if (text.find("/Type /Annot") != std::string::npos || text.find("/FT /") != std::string::npos)
    text = std::regex_replace(text, flags, "");
  const size_t icon = text.find("/Name /Paperclip");
  if (icon != std::string::npos) text.replace(icon, 16, "/Name /PushPin");
  return text;
}

TEST(VariantInteractive, ToolsReadTheDocumentBack) {
  const fs::path dir = testsupport::MakeTempDir("variant-interactive");
  WriteFile(dir / "report.txt", "report bytes\n");
  const std::string pdf = Write<TgtPDFEngine>(dir, "all", [&](Base& e) { FillAll(e, dir / "report.txt"); });
  const fs::path file = dir / "all.pdf";
  EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(file)), 0);

  const std::string fields = Output("qpdf --json=2 --json-key=acroform " + Q(file) +
                                    " | jq -c '.acroform.fields[] | [.fullname, .fieldtype, .value]'");
  for (const char* line : {R"(["Notes","/Tx","u:a (b) \\c"])", R"(["Go","/Btn",null])",
                           R"(["Agree","/Btn","/Yes"])", R"(["Size","/Btn","/Large"])"})
    EXPECT_NE(fields.find(line), std::string::npos) << line << "\n" << fields;
  const std::string contents = Output("qpdf --json=2 --json-key=qpdf " + Q(file) +
                                      " | jq -r '.. | objects | select(.\"/Subtype\"==\"/Text\") | .\"/Contents\"'");
  EXPECT_EQ(contents, "u:a (b) \\c\n");

  // Field dictionaries carry no flags of a widget; radio items keep theirs.
  for (const Object& o : Objects(pdf)) {
    if (!Interactive(o.text) || o.text.find("/Subtype/Form") != std::string::npos ||
        o.text.find("/Subtype /Form") != std::string::npos)
      continue;
    const bool radioItem = o.text.find("/Subtype /Widget/P ") != std::string::npos;
    EXPECT_EQ(std::regex_search(o.text, std::regex("/F \\d+(?!\\d| \\d+ R)")), radioItem) << o.number << ": " << o.text;
    if (radioItem) {
      EXPECT_TRUE(std::regex_search(o.text, std::regex("/Rect \\[\\d[^\\]]*\\d\\] /Parent"))) << o.text;
    }
  }
  EXPECT_NE(pdf.find("/Ff 2\r\n"), std::string::npos);  // required, the hidden widget flag gone

  const std::string catalog = Dictionary(pdf, 1);
  for (const char* key : {" /AcroForm ", " /Metadata ", " /AA ", " /Names "})
    EXPECT_NE(catalog.find(key), std::string::npos) << key << catalog;
  EXPECT_NE(pdf.find("/AA << /O <</S /JavaScript /JS <"), std::string::npos);
  const std::string list = Output("pdfdetach -list " + Q(file));
  EXPECT_NE(list.find("1: report.txt"), std::string::npos) << list;

  // A control character in a custom value leaves the packet good XML, and a
  // file that is not PDF/A claims no conformance.
  const std::string packet = pdfwriter::test_helpers::XmpPacket(file);
  EXPECT_NE(packet.find("<dc:source>scan &lt;7&gt;</dc:source>"), std::string::npos) << packet;
  EXPECT_EQ(packet.find("pdfaid"), std::string::npos) << packet;
}

TEST(VariantInteractive, DiffersFromTheMainWriterOnlyWhereListed) {
  const fs::path dir = testsupport::MakeTempDir("variant-vs-main");
  WriteFile(dir / "report.txt", "report bytes\n");
  auto fill = [&](Base& e) { FillAll(e, dir / "report.txt"); };
  const std::vector<Object> main = Objects(Write<pdfwriter::TgtPDFEngine>(dir, "main", fill));
  const std::vector<Object> ours = Objects(Write<TgtPDFEngine>(dir, "ours", fill));
  std::vector<Object> a, b;
  for (const Object& o : main)
    if (Interactive(o.text)) a.push_back(o);
  for (const Object& o : ours)
    if (Interactive(o.text)) b.push_back(o);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 15u);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].number, b[i].number);
    EXPECT_EQ(Undated(AsVariant(a[i].text)), Undated(b[i].text)) << "main object " << a[i].number;
  }
}

TEST(VariantInteractive, PdfaAppearancesColourThroughTheColourSpace) {
  const fs::path dir = testsupport::MakeTempDir("variant-pdfa-forms");
  auto fill = [](Base& e) {
    auto button = Field<TgtPDFFormPushButtonField>(u"Go", 40, 100, 140, 130);
    button->FCaption = u"Go";
    button->FBackgroundColor = 0xC0C0C0;
    button->FBorderColor = 0x0000FF;
    e.AddFormItem(std::move(button));
    auto check = Field<TgtPDFFormCheckBoxField>(u"Agree", 40, 140, 56, 156);
    check->FBackgroundColor = 0xC0C0C0;
    e.AddFormItem(std::move(check));
    auto info = std::make_unique<TgtPDFCustomDocInfo>();
    info->SetName(u"Trapped");
    info->SetValue(u"False");
    e.AddCustomDocInfo(std::move(info));
  };
  const std::string pdfa = Write<TgtPDFEngine>(dir, "ours", fill, pdfwriter::PDFA_VER1B);
  const std::string main = Write<pdfwriter::TgtPDFEngine>(dir, "main", fill, pdfwriter::PDFA_VER1B);
  const std::string plain = Write<TgtPDFEngine>(dir, "plain", fill);
  const std::string grey = "0.7529 0.7529 0.7529", red = "1.0000 0.0000 0.0000", black = "0.0000 0.0000 0.0000";
  const std::string push = grey + " rg 0 0 75.0000 22.5000 re f " + red + " RG 2 w";
  const std::string pushCS = "/CS0 cs " + grey + " scn 0 0 75.0000 22.5000 re f /CS0 CS " + red + " SCN 2 w";
  const std::string check = grey + " rg 0 w 0.6 0.6 10.0000 10.0000 re f " + black + " RG 1 w";
  const std::string checkCS = "/CS0 cs " + grey + " scn 0 w 0.6 0.6 10.0000 10.0000 re f /CS0 CS " + black + " SCN 1 w";
  const std::string down = grey + " rg 0 w 0.6 0.6 11.0000 11.0000 re f " + black + " RG 0 0 ";
  struct Case {
    const char* name;
    const std::string& pdf;
    bool colourSpace;
  } cases[] = {{"variant PDF/A", pdfa, true}, {"main PDF/A", main, false}, {"variant plain", plain, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.pdf.find(push) != std::string::npos, !c.colourSpace);
    EXPECT_EQ(c.pdf.find(pushCS) != std::string::npos, c.colourSpace);
    EXPECT_EQ(c.pdf.find(check) != std::string::npos, !c.colourSpace);
    EXPECT_EQ(c.pdf.find(checkCS) != std::string::npos, c.colourSpace);
    EXPECT_NE(c.pdf.find(down), std::string::npos);  // the down state never changes
  }
  // The custom entry joins the one PDF/A packet.
  const std::string packet = pdfwriter::test_helpers::XmpPacket(dir / "ours.pdf");
  EXPECT_NE(packet.find("<pdf:Trapped>False</pdf:Trapped>"), std::string::npos) << packet;
  EXPECT_EQ(pdfwriter::test_helpers::Count(packet, "<pdfaid:part>"), 1u) << packet;
}

TEST(VariantInteractive, AttachingByPathThroughTheBaseClass) {
  const fs::path dir = testsupport::MakeTempDir("variant-attach-path");
  fs::create_directories(dir / "docs");
  fs::create_directories(dir / "anna");
  WriteFile(dir / "docs" / "report.txt", "the report\n");
  WriteFile(dir / "anna" / "a", "anna's a\n");
  const struct {
    fs::path path;
    const char* name;
    const char* bytes;
  } cases[] = {{dir / "docs" / "report.txt", "report.txt", "the report\n"},
               // The name occurs in the folder too: only the end is the name.
               {dir / "anna" / "a", "a", "anna's a\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Through the base class, as the conversion framework's callers hold it.
    Write<TgtPDFEngine>(dir, "attached",
                        [&](Base& e) { e.AttachFile(rtl::FromUtf8(c.path.string()), rtl::FromUtf8(c.name)); });
    const fs::path file = dir / "attached.pdf";
    EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(file)), 0);
    EXPECT_NE(Output("pdfdetach -list " + Q(file)).find(std::string("1: ") + c.name), std::string::npos);
    ASSERT_EQ(RunTool("timeout 20 pdfdetach -save 1 -o " + Q(dir / "saved") + " " + Q(file)), 0);
    EXPECT_EQ(ReadFile(dir / "saved"), c.bytes);
  }
}

TEST(VariantInteractive, RefusedElementsLeaveNoTrace) {
  const fs::path dir = testsupport::MakeTempDir("variant-refused");
  auto size = [](const std::string& pdf) {
    const size_t at = pdf.rfind("/Size ");
    return at == std::string::npos ? -1 : std::stoi(pdf.substr(at + 6));
  };
  const int plain = size(Write<TgtPDFEngine>(dir, "plain", [](Base&) {}));
  const struct {
    const char* name;
    std::function<void(Base&)> add;
  } cases[] = {
      {"field outside the band",
       [](Base& e) { e.AddFormItem(Field<TgtPDFFormTextBoxField>(u"Far", 40, 5000, 90, 5030)); }},
      {"annotation outside the band", [](Base& e) { e.AddAnnotItem(Annot<TgtAnnotText>(-500, 10, -480, 30)); }},
      {"radio group without items",
       [](Base& e) { e.AddFormItem(Field<TgtPDFFormRadioGroupField>(u"R", 0, 0, 0, 0)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = Write<TgtPDFEngine>(dir, "refused", c.add);
    EXPECT_EQ(size(pdf), plain);
    EXPECT_EQ(Dictionary(pdf, 1).find("/AcroForm"), std::string::npos);
    EXPECT_EQ(RunTool("timeout 60 qpdf --check " + Q(dir / "refused.pdf")), 0);
  }
  // Before BeginDoc nothing is kept for the document it begins.
  const std::string early = Write<TgtPDFEngine>(dir, "early", [](Base&) {}, pdfwriter::PDF_VER14, [](Base& e) {
    e.AddFormItem(Field<TgtPDFFormTextBoxField>(u"Early", 40, 60, 90, 90));
    e.AddAnnotItem(Annot<TgtAnnotText>(40, 60, 60, 80));
  });
  EXPECT_EQ(size(early), plain);
}

}  // namespace interactive
}  // namespace
}  // namespace variant
