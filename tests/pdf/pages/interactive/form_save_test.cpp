// A document with one field of each kind, saved and read by the outside
// tools: qpdf checks the file and lists the fields, pdftoppm shows the check
// mark, mutool reads the text value and a caption with "(", ")" and "\".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "platform/rtl/unicode.h"
#include "tests/pdf/pages/interactive/form_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using namespace formfixture;

// Per field name: type, flags, value and how many widgets qpdf lists.
struct Listed {
  std::string type, value;
  int64_t flags = 0;
  int widgets = 0;
};

std::map<std::string, Listed> QpdfFields(const fs::path& pdf) {
  const fs::path json = pdf.string() + ".json";
  testsupport::ProgramRun q = testsupport::RunProgram({"qpdf", "--json", "--json-key=acroform", pdf.string()}, 30);
  testsupport::WriteFile(json, q.out);
  const testsupport::ProgramRun rows = testsupport::RunProgram(
      {"jq", "-r", ".acroform.fields[] | [.fullname, .fieldtype, .fieldflags, (.value|tostring)] | @tsv",
       json.string()},
      30);
  std::map<std::string, Listed> out;
  std::istringstream in(rows.out);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cols;
    std::istringstream l(line);
    for (std::string c; std::getline(l, c, '\t');) cols.push_back(c);
    if (cols.size() < 4) continue;
    Listed& f = out[cols[0]];
    f.type = cols[1];
    f.flags = std::atoll(cols[2].c_str());
    f.value = cols[3];
    ++f.widgets;
  }
  return out;
}

// Dark pixels of a gray rendering of the rectangle (72 dpi, points).
int DarkPixels(const fs::path& pdf, int x, int y, int w, int h) {
  const testsupport::ProgramRun r =
      testsupport::RunProgram({"pdftoppm", "-gray", "-r", "72", "-f", "1", "-l", "1", "-x", std::to_string(x), "-y",
                               std::to_string(y), "-W", std::to_string(w), "-H", std::to_string(h), pdf.string()},
                              30);
  // "P5\n<w> <h>\n255\n" and the samples.
  size_t at = 0;
  for (int lines = 0; lines < 3 && at != std::string::npos; ++lines) at = r.out.find('\n', at) + 1;
  int dark = 0;
  for (size_t i = at; i < r.out.size(); ++i) dark += static_cast<uint8_t>(r.out[i]) < 100;
  return dark;
}

TEST(PageFormSave, EveryKindSavedIsListedAndDrawn) {
  const fs::path out = testsupport::TempDir() / "form-kinds.pdf";
  {
    FormDoc d(TwoPages());
    TgtPDPage& page = d.Page(1);
    TgtPDFormTextField text;
    Filled(text, 100, 300, 250, 320, u"text").SetValue(u"Hello");
    page.AddFormField(text);
    TgtPDFormCheckBox on, off;
    Filled(on, 100, 100, 120, 112, u"on").SetIsChecked(true);
    Filled(off, 140, 100, 160, 112, u"off");
    page.AddFormField(on);
    page.AddFormField(off);
    TgtPDFormRadioButton radio;
    Filled(radio, 0, 0, 0, 0, u"radio");
    for (int i = 0; i < 3; ++i) {
      auto item = std::make_unique<TgtPDRadioItem>();
      Filled(*item, 300, 100 + 20 * i, 312, 112 + 20 * i, u"");
      item->SetValue(i == 0 ? u"a" : i == 1 ? u"b" : u"c");
      radio.AddRadioItem(std::move(item));
    }
    radio.SetValue(u"b");
    page.AddFormField(radio);
    TgtPDFormPushButton push;
    Filled(push, 100, 200, 250, 230, u"push").SetNormalCaption(u"A (b) \\ c");
    page.AddFormField(push);
    TgtPDFormComboBox combo;
    Filled(combo, 100, 400, 200, 420, u"combo");
    combo.AddItem(u"x");
    combo.AddItem(u"y");
    page.AddFormField(combo);
    TgtPDFormListBox list;
    Filled(list, 100, 450, 200, 500, u"list").SetIsMultiSelect(true);
    list.AddItem(u"z");
    list.SetValue(u"z");
    page.AddFormField(list);
    TgtPDSignatureField sig(true);
    Filled(sig, 300, 400, 400, 440, u"sig").SetVisible(true);
    page.AddFormField(sig);
    TgtPDSaveFlags flags;
    flags.Full = true;
    d.doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
  const testsupport::ProgramRun check = testsupport::RunProgram({"qpdf", "--check", out.string()}, 30, testsupport::Stderr::Merge);
  EXPECT_EQ(check.code, 0) << check.out;

  std::map<std::string, Listed> fields = QpdfFields(out);
  EXPECT_EQ(fields.size(), 8u);
  EXPECT_EQ(fields["text"].type, "/Tx");
  EXPECT_EQ(fields["text"].value, "u:Hello");
  EXPECT_EQ(fields["on"].type, "/Btn");
  EXPECT_EQ(fields["on"].value, "/Yes");
  EXPECT_EQ(fields["off"].value, "/Off");
  EXPECT_EQ(fields["radio"].widgets, 3);
  EXPECT_EQ(fields["radio"].flags, 0x8000);
  EXPECT_EQ(fields["radio"].value, "/Off");
  EXPECT_EQ(fields["push"].flags, 0x10000);
  EXPECT_EQ(fields["combo"].flags, 0x20000);
  EXPECT_EQ(fields["list"].type, "/Ch");
  EXPECT_EQ(fields["list"].flags, 0x200000);
  EXPECT_EQ(fields["list"].value, "u:z");
  EXPECT_EQ(fields["sig"].type, "/Sig");

  // The check mark's glyph inside the checked box only.
  EXPECT_GT(DarkPixels(out, 102, 102, 16, 8), 5);
  EXPECT_EQ(DarkPixels(out, 142, 102, 16, 8), 0);
  // The text value inside the text field's frame; the empty combo box
  // below it, inside its bevel, stays light.
  EXPECT_GT(DarkPixels(out, 103, 303, 80, 14), 5);
  EXPECT_EQ(DarkPixels(out, 103, 403, 80, 14), 0);
  // The value and the caption read back from the drawn widgets.
  const testsupport::ProgramRun text =
      testsupport::RunProgram({"mutool", "draw", "-q", "-F", "txt", "-o", "-", out.string(), "1"}, 30);
  EXPECT_NE(text.out.find("Hello"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("A (b) \\ c"), std::string::npos) << text.out;
}

}  // namespace
