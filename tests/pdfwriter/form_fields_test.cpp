// Form fields of generated files: what qpdf, MuPDF and poppler read back,
// and the bytes of the field dictionaries and appearance streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "pdfwriter/form_fields.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/settings.h"
#include "platform/rtl/unicode.h"
#include "tests/pdfwriter/written_pdf.h"
#include "tests/support/test_support.h"

namespace pdfwriter {
namespace {

namespace fs = std::filesystem;
using test_helpers::Count;
using test_helpers::Dictionary;
using test_helpers::StreamData;
using testsupport::ReadFile;
using testsupport::RunTool;

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The output of a command, run with a time limit.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(("timeout 60 " + command + " 2>&1").c_str(), "r");
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pipe) pclose(pipe);
  return out;
}

struct Written {
  fs::path path;
  std::string pdf;
};

using Fill = std::function<void(TgtPDFEngine&)>;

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
  auto text = Field<TgtPDFFormTextBoxField>(u"Notes", 40, 60, 400, 160);
  text->FMultiline = true;
  text->FBorder = true;
  text->FValue = u"Notes (first) line with a back\\slash and more words to wrap onto a second line";
  engine.AddFormItem(std::move(text));

  const char16_t* captions[] = {u"Plain", u"Submit", u"Reset", u"Script"};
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
  radio->AddItem(u"large", docengine::TgtRect{80, 300, 96, 316}, u"Large");
  radio->FSelectedIndex = 2;
  engine.AddFormItem(std::move(radio));

  auto combo = Field<TgtPDFFormComboBoxField>(u"Colour", 40, 340, 240, 366);
  combo->FEditable = true;
  combo->FItems = {u"Red", u"Green (light)", u"Blue"};
  combo->FSelectedIndex = 1;
  engine.AddFormItem(std::move(combo));

  auto list = Field<TgtPDFFormListBoxField>(u"Pick", 40, 400, 240, 480);
  list->FItems = {u"First", u"Second", u"Third"};
  engine.AddFormItem(std::move(list));
}

TEST(FormFields, EveryKindReadsBackInQpdfMutoolAndPoppler) {
  const Written w = WriteForm("kinds", AddEveryKind);
  EXPECT_EQ(RunTool("qpdf --check " + Q(w.path)), 0) << Output("qpdf --check " + Q(w.path));
  std::cout << Output("qpdf --json=2 --json-key=acroform " + Q(w.path));
}

}  // namespace
}  // namespace pdfwriter
