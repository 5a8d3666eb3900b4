// The untyped field wrapper, signing an empty field through it, and
// flattening fields into page content; qpdf, pdftotext and mutool read the
// saved files back.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "platform/graphics/color.h"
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

std::string Ap() { return "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream"; }

// Page 1 (612 x 792): "Hello" left (field 1), centred, right; a multi-line
// field, a long single-line value, a checked and an unchecked box, a radio
// group with its second widget chosen, a push button "Go", a combo and a
// list box, a hidden text field, an empty signature field. Page 2: one
// text field "other".
fs::path FlattenForm() {
  const std::string w = "/Type /Annot /Subtype /Widget /P 3 0 R /F 4 ";
  const std::string da = "/DA (/Helv 12 Tf 0 g) ";
  const std::string text = "This value is much longer than the box can hold on one line of text, so it wraps "
                           "around and around again over many lines until the box runs out of room";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R 11 0 R 12 0 R "
      "15 0 R 16 0 R 17 0 R 18 0 R 19 0 R 20 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R "
      "11 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R 18 0 R 19 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [20 0 R] >>",
      "<< " + w + da + "/FT /Tx /T (hello) /V (Hello) /Rect [72 700 272 724] >>",
      "<< " + w + da + "/FT /Tx /T (centre) /V (Hello) /Q 1 /Rect [72 660 272 684] >>",
      "<< " + w + da + "/FT /Tx /T (right) /V (Hello) /Q 2 /Rect [72 620 272 644] >>",
      "<< " + w + da + "/FT /Tx /Ff 4096 /T (multi) /V (" + text + ") /Rect [300 600 500 660] >>",
      "<< " + w + da + "/FT /Tx /T (long) /V (Loooooooooooong value written much too wide for its box) "
                       "/Rect [300 700 400 724] >>",
      "<< " + w + "/FT /Btn /T (yes) /V /Yes /AS /Yes /Rect [72 560 92 580] /DA (/ZaDb 0 Tf 0 g) "
                  "/AP << /N << /Yes 21 0 R /Off 21 0 R >> >> >>",
      "<< " + w + "/FT /Btn /T (no) /V /Off /AS /Off /Rect [72 520 92 540] /DA (/ZaDb 0 Tf 0 g) "
                  "/AP << /N << /Yes 21 0 R /Off 21 0 R >> >> >>",
      "<< /FT /Btn /Ff 49152 /T (radio) /V /B /Kids [13 0 R 14 0 R] /DA (/ZaDb 0 Tf 0 g) >>",
      "<< " + w + "/Parent 12 0 R /Rect [200 520 220 540] /AS /Off /AP << /N << /A 21 0 R /Off 21 0 R >> >> >>",
      "<< " + w + "/Parent 12 0 R /Rect [260 520 280 540] /AS /B /AP << /N << /B 21 0 R /Off 21 0 R >> >> >>",
      "<< " + w + da + "/FT /Btn /Ff 65536 /T (go) /MK << /CA (Go) >> /Rect [72 460 172 484] >>",
      "<< " + w + da + "/FT /Ch /Ff 131072 /T (combo) /Opt [(Apple) (Pear)] /V (Pear) /Rect [200 460 300 484] >>",
      "<< " + w + da + "/FT /Ch /T (list) /Opt [(Red) (Blue)] /V (Blue) /Rect [320 440 420 484] >>",
      "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 6 " + da +
          "/FT /Tx /T (secret) /V (Hidden) /Rect [72 400 272 424] >>",
      "<< /Type /Annot /Subtype /Widget /P 3 0 R /FT /Sig /T (sig) /Rect [300 380 500 420] >>",
      "<< /Type /Annot /Subtype /Widget /P 4 0 R /F 4 " + da + "/FT /Tx /T (other) /V (Second) "
          "/Rect [72 700 272 724] >>",
      Ap(),
  };
  const fs::path raw = testsupport::MakeTempDir("flatten") / "raw.pdf";
  testsupport::WriteFile(raw, pagefixture::MakePdf(objects));
  const fs::path out = raw.parent_path() / "flatten.pdf";
  RunProgram({"qpdf", raw.string(), out.string()}, 60);
  return out;
}

std::string Acroform(const fs::path& f) {
  return RunProgram({"qpdf", "--json", "--json-key=acroform", f.string()}, 60).out;
}

std::string Text(const fs::path& f, const std::string& page = "1") {
  return RunProgram({"pdftotext", "-layout", "-f", page, "-l", page, f.string(), "-"}, 60).out;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

fs::path Saved(TgtPDFDocument& doc, const std::string& name) {
  const fs::path out = testsupport::MakeTempDir("flatten") / name;
  doc.SaveToFile(U(out), false, false);
  EXPECT_EQ(RunProgram({"qpdf", "--check", out.string()}, 60).code, 0) << name;
  return out;
}

std::string Sha(const fs::path& f) { return RunProgram({"sha256sum", f.string()}, 30).out.substr(0, 64); }

TEST(ComponentFormFieldWrapper, LookupsPreferencesAndColourTexts) {
  const fs::path src = FlattenForm();
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  std::unique_ptr<TgtFormField> f = doc.GetFormField(15);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->FieldName(), u"other");
  EXPECT_EQ(f->PageNum(), 2);
  EXPECT_FALSE(doc.GetFormField(99));
  EXPECT_EQ(doc.GetFormField(u"HELLO")->FieldValue(), u"Hello");
  try {
    doc.GetFormField(u"x");
    ADD_FAILURE() << "no error";
  } catch (const EFieldNotFound& e) {
    EXPECT_EQ(e.Message(), u"Field (x) does not exist");
  }
  EXPECT_EQ(doc.GetFormField(u"list")->FieldType(), TgtPDFFormFieldType::ftListBox);
  EXPECT_EQ(doc.GetFormField(u"combo")->FieldType(), TgtPDFFormFieldType::ftComboBox);
  EXPECT_EQ(doc.GetFormField(u"combo")->AllowedValues()->Text(), u"Apple\r\nPear\r\n");
  EXPECT_EQ(doc.GetFormField(u"hello")->DefaultFont().ActualSize, 12);
  EXPECT_EQ(doc.GetFormField(u"hello")->DefaultFont().Color, u"clBlack");

  // The print flag read both ways; afpLocked writes both lock bits.
  std::unique_ptr<TgtFormField> hidden = doc.GetFormField(u"secret");
  EXPECT_TRUE(hidden->AdditionalPreferences().Contains(afpHidden));
  EXPECT_TRUE(doc.GetFormField(u"sig")->AdditionalPreferences().Contains(afpNoPrint));
  EXPECT_TRUE(doc.GetFormField(u"hello")->Printable());
  TgtAdditionalPreferences locked;
  locked.Include(afpLocked);
  hidden->SetAdditionalPreferences(locked);
  EXPECT_EQ(hidden->FormField()->Flags().Bits, 128 + 512);

  struct {
    graphics::Color color;
    const char* text;
  } const kColours[] = {{graphics::clRed, "clRed"}, {graphics::clWhite, "clWhite"}, {0x00336699, "$00336699"}};
  for (const auto& c : kColours) {
    EXPECT_EQ(graphics::ColorToString(c.color), c.text);
    graphics::Color back = -5;
    EXPECT_TRUE(graphics::StringToColor(c.text, back));
    EXPECT_EQ(back, c.color) << c.text;
  }
  graphics::Color untouched = 7;
  EXPECT_FALSE(graphics::StringToColor("clNoSuch", untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(ComponentFormFieldWrapper, FillOnlySignsSignatureFields) {
  const fs::path src = FlattenForm();
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  std::unique_ptr<TgtFormField> name = doc.GetFormField(u"hello");
  try {
    name->Fill(u"any.pfx", "pw", u"", u"", u"", true);
    ADD_FAILURE() << "no error";
  } catch (const EAcroFormError& e) {
    EXPECT_EQ(e.Message(), u"Field (hello) is not a signature field");
  }
  EXPECT_EQ(name->FieldValue(), u"Hello");
  EXPECT_FALSE(doc.IsDocumentSigned());

  // The empty signature field itself signs on the next save.
  doc.GetFormField(u"sig")->Fill(rtl::FromUtf8((signerpki::Pki::Get().dir / "s.p12").string()), "pw", u"Approval",
                                 u"", u"", true);
  const fs::path out = Saved(doc, "filled.pdf");
  const std::string judged = RunProgram({"pdfsig", "-nocert", out.string()}, 60, testsupport::Stderr::Merge).out;
  EXPECT_EQ(Count(judged, "Signature is Valid."), 1u) << judged;
}

TEST(ComponentFormFlatten, PageOneDrawnAndRemoved) {
  const fs::path src = FlattenForm();
  const std::string before = Sha(src);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  doc.FlattenFormFieldsOnPage(u"1");
  const fs::path out = Saved(doc, "page1.pdf");
  EXPECT_EQ(Sha(src), before);

  const std::string form = Acroform(out);
  // Only page 2's field is left.
  EXPECT_EQ(Count(form, "\"fullname\""), 1u) << form;
  EXPECT_NE(form.find("\"fullname\": \"other\""), std::string::npos) << form;
  const std::string text = Text(out);
  EXPECT_EQ(Count(text, "Hello"), 3u) << text;
  for (const char* shown : {"Go", "Pear", "Blue", "Loooo"}) EXPECT_NE(text.find(shown), std::string::npos) << shown;
  EXPECT_EQ(text.find("Hidden"), std::string::npos);
  EXPECT_EQ(text.find("Apple"), std::string::npos);
  // Each page's fields from its last to its first: the list box's value
  // is drawn before the combo's, and that before the button's caption.
  const std::string raw = RunProgram({"pdftotext", "-raw", "-f", "1", "-l", "1", out.string(), "-"}, 60).out;
  EXPECT_LT(raw.find("Blue"), raw.find("Pear")) << raw;
  EXPECT_LT(raw.find("Pear"), raw.find("Go")) << raw;

  // The multi-line value: several lines, no more than the 60 pt box holds.
  const std::string bbox = RunProgram({"pdftotext", "-bbox", "-f", "1", "-l", "1", out.string(), "-"}, 60).out;
  std::set<std::string> wrapLines;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  double rightHelloEnd = 0;
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const double xMin = std::stod((*it)[1]), yMin = std::stod((*it)[2]), xMax = std::stod((*it)[3]);
    if (xMin >= 299 && yMin >= 792 - 660 - 1 && yMin <= 792 - 600) wrapLines.insert((*it)[2]);
    if ((*it)[5] == "Hello" && yMin > 792 - 644 - 1 && yMin < 792 - 620) rightHelloEnd = xMax;
  }
  EXPECT_GE(wrapLines.size(), 2u) << bbox;
  EXPECT_LE(wrapLines.size(), 5u) << bbox;
  EXPECT_NEAR(rightHelloEnd, 272 - 2, 1.0) << bbox;

  // The check mark inside the checked box, nothing in the unchecked one,
  // the radio symbol in the chosen widget.
  const fs::path pgm = out.parent_path() / "page1.pgm";
  ASSERT_EQ(RunProgram({"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", pgm.string(), out.string(), "1"}, 60)
                .code,
            0);
  const std::string img = testsupport::ReadFile(pgm);
  // Binary PGM: "P5\n612 792\n255\n" then rows from the top.
  const size_t data = img.size() - 612u * 792u;
  const auto dark = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = 792 - y1; y < 792 - y0; ++y)
      for (int x = x0; x < x1; ++x) n += static_cast<unsigned char>(img[data + y * 612 + x]) < 128;
    return n;
  };
  EXPECT_GT(dark(72, 560, 92, 580), 0);
  EXPECT_EQ(dark(72, 520, 92, 540), 0);
  EXPECT_GT(dark(260, 520, 280, 540), 0);
  EXPECT_EQ(dark(200, 520, 220, 540), 0);
}

TEST(ComponentFormFlatten, ByNumberAndNameAndBadInput) {
  const fs::path src = FlattenForm();
  {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
    // Another letter case still removes the very field that was drawn.
    doc.FlattenFormFields(u"HELLO");
    EXPECT_EQ(doc.GetFieldIndexOf(u"hello"), 0);
    EXPECT_EQ(doc.GetFormFieldCount(), 14);
    doc.FlattenFormFields(99);
    EXPECT_EQ(doc.GetFormFieldCount(), 14);
    doc.FlattenFormFields(14);
    EXPECT_EQ(doc.GetFieldIndexOf(u"other"), 0);
    const fs::path out = Saved(doc, "named.pdf");
    EXPECT_NE(Text(out).find("Hello"), std::string::npos);
    EXPECT_NE(Text(out, "2").find("Second"), std::string::npos);
  }
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  try {
    doc.FlattenFormFieldsOnPage(u"1,x");
    ADD_FAILURE() << "no error";
  } catch (const EInvalidPageError& e) {
    EXPECT_EQ(e.Message(), u"Invalid page range (x)");
  }
  EXPECT_THROW(doc.FlattenFormFields(u"nobody"), EFieldNotFound);
  EXPECT_EQ(doc.GetFormFieldCount(), 15);
}

// Fields the form's tree reaches only one way: a widget left out of
// /Fields and shared by both pages, a kid whose field lists it in /Kids
// without a /Parent back, a value in UTF-8 text. Each is read with its
// qualified name, drawn and gone from the listing once every page is
// flattened.
TEST(ComponentFormFlatten, WidgetsOutsideTheTreeAndKidsWithoutParent) {
  const std::string w = "/Type /Annot /Subtype /Widget /F 4 /DA (/Helv 12 Tf 0 g) ";
  const fs::path raw = testsupport::MakeTempDir("flatten") / "loose-raw.pdf";
  testsupport::WriteFile(
      raw, pagefixture::MakePdf({
               "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [6 0 R 8 0 R] >> >>",
               "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R 7 0 R 8 0 R] >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>",
               "<< " + w + "/FT /Tx /T (loose) /V (Shared) /Rect [72 700 272 724] >>",
               "<< /FT /Tx /T (outer) /V (Orphan) /Kids [7 0 R] >>",
               "<< " + w + "/Rect [72 600 272 624] >>",
               "<< " + w + "/FT /Tx /T (utf) /V <EFBBBF4361666520C3A9> /Rect [72 500 272 524] >>",
           }));
  const fs::path src = raw.parent_path() / "loose.pdf";
  RunProgram({"qpdf", raw.string(), src.string()}, 60);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  EXPECT_EQ(doc.GetPDFFormField(u"outer")->Value(), u"Orphan");
  EXPECT_EQ(doc.GetPDFFormField(u"utf")->Value(), u"Cafe \u00e9");
  EXPECT_EQ(doc.GetPDFFormField(4)->QualifiedName(), u"loose");
  EXPECT_EQ(doc.GetPDFFormField(4)->PageNum(), 2);
  doc.FlattenFormFieldsOnPage(u"");
  const fs::path out = Saved(doc, "loose-out.pdf");
  EXPECT_EQ(Count(Acroform(out), "\"fullname\""), 0u) << Acroform(out);
  const std::string one = Text(out), two = Text(out, "2");
  for (const char* shown : {"Shared", "Orphan", "Cafe \xC3\xA9"}) EXPECT_NE(one.find(shown), std::string::npos) << shown;
  EXPECT_NE(two.find("Shared"), std::string::npos) << two;
}

// UTF-16 text string of a field value, as hex.
std::string Utf16Hex(const std::u16string& Text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<FEFF";
  for (char16_t c : Text)
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
  return out + ">";
}

// Values with characters outside the single-byte code page: a Greek word
// right-justified beside a Latin one in the same row, a mixed value whose
// last letter no Latin face holds, and a wrapped Greek paragraph. Each is
// drawn as it is (not as "?"), the Greek word ends 2 pt from its box and
// sits on the Latin word's baseline.
TEST(ComponentFormFlatten, ValuesOutsideTheCodePageKeepTheirCharacters) {
  const std::string w = "/Type /Annot /Subtype /Widget /P 3 0 R /F 4 /DA (/Helv 12 Tf 0 g) /FT /Tx ";
  const std::u16string greek = u"\u0397\u0395\u039B\u039B\u039F";  // capitals, no descenders
  const std::u16string mixed = u"salad \u00F7\u03C0\u02AC";
  std::u16string para;
  const std::u16string morning = u"\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1";
  for (int i = 0; i < 6; ++i) para += morning + u" \u03BA\u03CC\u03C3\u03BC\u03B5, ";
  const fs::path raw = testsupport::MakeTempDir("flatten") / "unicode-raw.pdf";
  testsupport::WriteFile(
      raw, pagefixture::MakePdf({
               "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R] >> >>",
               "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R] >>",
               "<< " + w + "/T (latin) /V (HELLO) /Rect [72 700 272 724] >>",
               "<< " + w + "/T (greek) /Q 2 /V " + Utf16Hex(greek) + " /Rect [300 700 500 724] >>",
               "<< " + w + "/T (mixed) /V " + Utf16Hex(mixed) + " /Rect [72 640 272 664] >>",
               "<< " + w + "/T (para) /Ff 4096 /V " + Utf16Hex(para) + " /Rect [300 540 500 600] >>",
           }));
  const fs::path src = raw.parent_path() / "unicode.pdf";
  RunProgram({"qpdf", raw.string(), src.string()}, 60);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(src), u""));
  doc.FlattenFormFieldsOnPage(u"1");
  const fs::path out = Saved(doc, "unicode-out.pdf");
  EXPECT_EQ(Count(Acroform(out), "\"fullname\""), 0u);
  const std::string text = Text(out);
  for (const std::u16string& v : {greek, mixed, morning})
    EXPECT_NE(text.find(rtl::ToUtf8(v)), std::string::npos) << rtl::ToUtf8(v) << "\n" << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;

  const std::string bbox = RunProgram({"pdftotext", "-bbox", out.string(), "-"}, 60).out;
  const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  double greekEnd = 0;
  std::set<std::string> paraLines;
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const double xMin = std::stod((*it)[1]), yMin = std::stod((*it)[2]);
    if ((*it)[5] == rtl::ToUtf8(greek)) greekEnd = std::stod((*it)[3]);
    if (xMin >= 299 && yMin >= 792 - 600 - 1 && yMin <= 792 - 540) paraLines.insert((*it)[2]);
  }
  EXPECT_NEAR(greekEnd, 500 - 2, 1.0) << bbox;
  // Wrapped: several lines, no more than the 60 pt box holds.
  EXPECT_GE(paraLines.size(), 2u) << bbox;
  EXPECT_LE(paraLines.size(), 5u) << bbox;

  // Same baseline: the lowest dark row under each word.
  const fs::path pgm = out.parent_path() / "unicode.pgm";
  ASSERT_EQ(RunProgram({"mutool", "draw", "-q", "-r", "72", "-c", "gray", "-o", pgm.string(), out.string(), "1"}, 60)
                .code,
            0);
  const std::string img = testsupport::ReadFile(pgm);
  const size_t data = img.size() - 612u * 792u;
  const auto lowestInk = [&](int x0, int x1) {
    int lowest = -1;
    for (int y = 792 - 724; y < 792 - 700; ++y)
      for (int x = x0; x < x1; ++x)
        if (static_cast<unsigned char>(img[data + y * 612 + x]) < 128) lowest = y;
    return lowest;
  };
  const int latin = lowestInk(72, 272), greekRow = lowestInk(300, 500);
  ASSERT_GT(latin, 0);
  EXPECT_NEAR(greekRow, latin, 1);
}

}  // namespace
