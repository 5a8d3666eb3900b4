// Signing through the component: the application's invisible signature,
// a visible one, filling an unsigned field, signing a signed file again,
// and the refusals; pdfsig, qpdf, pdftotext and mutool judge the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pdf/components/errors.h"
#include "pdf/components/pdf_document.h"
#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/pd_stream.h"
#include "pdf/interactive/form_fields.h"
#include "platform/rtl/datetime.h"
#include "tests/pdf/components/fixtures.h"
#include "tests/pdf/interactive/signer_pki.h"
#include "tests/pdf/pages/page_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using componenttest::PdfText;
using signerpki::Pki;
using testsupport::ReadFile;
using testsupport::RunProgram;
using testsupport::WriteFile;

std::u16string U(const fs::path& p) { return rtl::FromUtf8(p.string()); }
fs::path Pfx() { return Pki::Get().dir / "s.p12"; }
const std::string kPw = "pw";
const rtl::TDateTime kClock = rtl::EncodeDate(2024, 1, 2) + rtl::EncodeTime(3, 4, 5, 0);
const TgtDisplayTextOptions kAllOptions = 31;

std::string StreamObject(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Two pages of text, 300 x 200.
const fs::path& TwoPages() {
  static const fs::path p = [] {
    const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    const fs::path out = testsupport::MakeTempDir("sign") / "two.pdf";
    WriteFile(out, pagefixture::MakePdf({
                       "<< /Type /Catalog /Pages 2 0 R >>",
                       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 5 0 R "
                       "/Resources << /Font << /F1 7 0 R >> >> >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 6 0 R "
                       "/Resources << /Font << /F1 7 0 R >> >> >>",
                       StreamObject("", "BT /F1 12 Tf 20 20 Td (First page) Tj ET"),
                       StreamObject("", "BT /F1 12 Tf 20 20 Td (Second page) Tj ET"),
                       font,
                   }));
    return out;
  }();
  return p;
}

struct Pdfsig {
  std::string out;
  int valid = 0;
  bool Has(const std::string& s) const { return out.find(s) != std::string::npos; }
};
Pdfsig Judge(const fs::path& f) {
  Pdfsig v{RunProgram({"pdfsig", "-nocert", f.string()}, 60, testsupport::Stderr::Merge).out};
  for (size_t at = 0; (at = v.out.find("Signature is Valid.", at)) != std::string::npos; ++at) ++v.valid;
  return v;
}

bool QpdfChecks(const fs::path& f) { return RunProgram({"qpdf", "--check", f.string()}, 60).code == 0; }

TgtPDDictionary* DictOf(TgtPDFormField* f) {
  TgtPDBaseObject* o = f ? f->BaseObject() : nullptr;
  return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr;
}

// The dictionary of page 1's field of that name.
TgtPDDictionary* FieldDict(TgtPDDocument& doc, const std::u16string& name) { return DictOf(doc.GetFormField(1, name)); }

void ExpectVisibleLines(const fs::path& f) {
  const std::string text = PdfText(f);
  for (const char* line : {"Digitally signed by:", "Test Signer", "Reason: Approval (final)", "Location: Z\xC3\xBCrich",
                           "Date: 2024.01.02 03:04:05"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

// The application's Sign: invisible, page 1, the signer's name; a SHA-1
// signature asked for (not detached) is made detached with SHA-256 too.
TEST(ComponentSigning, InvisibleSignatureOfTheSignOperation) {
  const std::string source = ReadFile(TwoPages());
  for (const bool detached : {true, false}) {
    SCOPED_TRACE(detached);
    const fs::path out = testsupport::MakeTempDir("sign") / "signed.pdf";
    {
      TgtPDFDocument doc;
      ASSERT_TRUE(doc.LoadFromFile(U(TwoPages()), u""));
      EXPECT_FALSE(doc.IsDocumentSigned());
      doc.SetSignerName(u"A. Signer");
      doc.AddSignature(U(Pfx()), kPw, kClock, u"Approval (final)", u"Z\u00FCrich", u"x@y", 1, u"", detached);
      doc.SaveToFile(U(out), false, false);
    }
    const Pdfsig sig = Judge(out);
    EXPECT_TRUE(sig.Has("Signature Type: adbe.pkcs7.detached")) << sig.out;
    EXPECT_TRUE(sig.Has("Hash Algorithm: SHA-256")) << sig.out;
    EXPECT_TRUE(sig.Has("Total document signed")) << sig.out;
    EXPECT_EQ(sig.valid, 1) << sig.out;
    EXPECT_TRUE(QpdfChecks(out));
    const std::string bytes = ReadFile(out);
    EXPECT_TRUE(bytes.starts_with("%PDF-1.5"));
    EXPECT_NE(bytes.find("/Name (A. Signer) /Reason (Approval \\(final\\)) /Location (Z\xFCrich) /ContactInfo (x@y)"
                         "/M (D:20240102030405"),
              std::string::npos);
    TgtPDFDocument back;
    ASSERT_TRUE(back.LoadFromFile(U(out), u""));
    EXPECT_TRUE(back.IsDocumentSigned());
    TgtPDDictionary* widget = FieldDict(*back.PDDoc(), u"Signature");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->LookUp("AP"), nullptr);
    EXPECT_EQ(ReadFile(TwoPages()), source);
  }
}

TEST(ComponentSigning, VisibleSignatureShowsItsLines) {
  const fs::path out = testsupport::MakeTempDir("sign") / "visible.pdf";
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(TwoPages()), u""));
  doc.SetMeasurementUnit(muPoints);
  graphics::Font font;
  font.SetName(u"Arial");
  font.SetSize(8);
  doc.AddSignature(U(Pfx()), kPw, kClock, u"Approval (final)", u"Z\u00FCrich", u"x@y", 1, u"Visible",
                   {50, 50, 250, 110}, kAllOptions, 0xFFFFFF, &font, true);
  doc.SaveToFile(U(out), false, false);
  ExpectVisibleLines(out);
  EXPECT_EQ(Judge(out).valid, 1);
  EXPECT_TRUE(QpdfChecks(out));
}

// A form with unsigned signature fields: "turned" at 90 degrees (60 x 20),
// "tiny" (30 x 10), "flat" without size.
const fs::path& UnsignedFields() {
  static const fs::path p = [] {
    const std::string widget = "/Type /Annot /Subtype /Widget /FT /Sig /P 3 0 R /DA (/Helv 12 Tf 0 g)";
    const fs::path out = testsupport::MakeTempDir("sign") / "fields.pdf";
    WriteFile(out, pagefixture::MakePdf({
                       "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] "
                       "/DR << /Font << /Helv 7 0 R >> >> >> >>",
                       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [4 0 R 5 0 R 6 0 R] >>",
                       "<< " + widget + " /T (turned) /Rect [10 10 70 30] /MK << /R 90 >> >>",
                       "<< " + widget + " /T (tiny) /Rect [10 40 40 50] >>",
                       "<< " + widget + " /T (flat) /Rect [0 0 0 0] >>",
                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                   }));
    return out;
  }();
  return p;
}

std::vector<double> Numbers(TgtPDBaseObject* o) {
  std::vector<double> out;
  if (!o || !o->IsArray()) return out;
  auto* a = static_cast<TgtPDArray*>(o);
  for (int32_t i = 0; i < a->GetLength(); ++i) {
    TgtPDBaseObject* e = a->Get(i);
    out.push_back(e->IsInteger() ? static_cast<double>(static_cast<TgtPDInteger*>(e)->GetValue())
                                 : static_cast<double>(static_cast<TgtPDReal*>(e)->GetValue()));
  }
  return out;
}

TgtPDSignatureField* SignatureField(TgtPDFDocument& doc, const std::u16string& name) {
  return dynamic_cast<TgtPDSignatureField*>(doc.PDDoc()->GetFormField(1, name));
}

// The fill road on unsigned fields: the turned box, the font that shrinks,
// the field without size, and a second fill.
TEST(ComponentSigning, FillPreparesUnsignedFields) {
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(UnsignedFields()), u""));
  TgtPDBaseDoc& base = *doc.PDDoc()->BaseDoc();

  TgtPDSignatureField* turned = SignatureField(doc, u"turned");
  ASSERT_NE(turned, nullptr);
  turned->Fill(U(Pfx()), kPw, kClock, u"R", u"L", u"C", true);
  EXPECT_TRUE(base.GetSignDoc());
  TgtPDDictionary* ap = static_cast<TgtPDDictionary*>(DictOf(turned)->LookUp("AP"));
  ASSERT_NE(ap, nullptr);
  TgtPDStream* n = static_cast<TgtPDStream*>(ap->LookUp("N"));
  EXPECT_EQ(Numbers(n->GetDict()->LookUp("BBox")), (std::vector<double>{0, 0, 20, 60}));
  EXPECT_EQ(Numbers(n->GetDict()->LookUp("Matrix")), (std::vector<double>{0, 1, -1, 0, 60, 0}));
  TgtPDBaseObject* v = DictOf(turned)->LookUp("V");
  ASSERT_TRUE(v && v->IsDict());
  EXPECT_NE(static_cast<TgtPDDictionary*>(v)->LookUp("Dodidevi"), nullptr);
  EXPECT_EQ(base.GetSignature().Subfilter, "adbe.pkcs7.detached");

  // Filled once: a second fill keeps the value and the appearance.
  const int32_t last = doc.PDDoc()->LastObjectNumber();
  turned->Fill(U(Pfx()), kPw, u"other", u"", u"", false);
  EXPECT_EQ(doc.PDDoc()->LastObjectNumber(), last);
  EXPECT_EQ(DictOf(turned)->LookUp("V"), v);
  EXPECT_EQ(base.GetSignature().Subfilter, "adbe.pkcs7.detached");

  // A long reason in a small box lowers the font by 2 per try, to below 4.
  TgtPDSignatureField* tiny = SignatureField(doc, u"tiny");
  ASSERT_NE(tiny, nullptr);
  tiny->Fill(U(Pfx()), kPw, kClock, u"a reason far too long for this box to hold", u"", u"", false);
  EXPECT_EQ(tiny->Font()->Size() % 2, 0);
  EXPECT_LT(tiny->Font()->Size(), 4);
  EXPECT_EQ(base.GetSignature().Subfilter, "adbe.pkcs7.sha1");

  // No size: signed invisibly, no appearance.
  TgtPDSignatureField* flat = SignatureField(doc, u"flat");
  ASSERT_NE(flat, nullptr);
  base.SetSignDoc(false);
  flat->Fill(U(Pfx()), kPw, u"", u"", u"", true);
  EXPECT_EQ(DictOf(flat)->LookUp("AP"), nullptr);
  EXPECT_NE(DictOf(flat)->LookUp("V"), nullptr);
  EXPECT_TRUE(base.GetSignDoc());
  EXPECT_FALSE(flat->Signature()->Visible());
}

// One pixel of a PPM picture, as "r g b".
std::string PixelAt(const std::string& ppm, int x, int y) {
  int w = 0, h = 0, max = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || x >= w || y >= h) return "?";
  const size_t at = static_cast<size_t>(used) + 1 + (static_cast<size_t>(y) * w + x) * 3;
  if (at + 3 > ppm.size()) return "?";
  return std::to_string(static_cast<uint8_t>(ppm[at])) + " " + std::to_string(static_cast<uint8_t>(ppm[at + 1])) +
         " " + std::to_string(static_cast<uint8_t>(ppm[at + 2]));
}

// An unsigned field added through the component, filled after a reload
// and signed by the save; without a background the box stays white.
TEST(ComponentSigning, FilledFieldIsSignedBySave) {
  const fs::path dir = testsupport::MakeTempDir("sign");
  {
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(TwoPages()), u""));
    doc.SetMeasurementUnit(muPoints);
    graphics::Font font;
    font.SetName(u"Arial");
    font.SetSize(8);
    doc.AddSignature(u"", "", u"", u"", u"", 1, u"Empty", {50, 50, 250, 110}, kAllOptions, -1, &font, true);
    EXPECT_FALSE(doc.PDDoc()->BaseDoc()->GetSignDoc());
    doc.SaveToFile(U(dir / "unsigned.pdf"), false, false);
  }
  EXPECT_EQ(Judge(dir / "unsigned.pdf").valid, 0);
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(dir / "unsigned.pdf"), u""));
  TgtPDSignatureField* field = SignatureField(doc, u"Empty");
  ASSERT_NE(field, nullptr);
  field->Fill(U(Pfx()), kPw, kClock, u"Approval (final)", u"Z\u00FCrich", u"x@y", true);
  doc.SaveToFile(U(dir / "filled.pdf"), false, false);
  EXPECT_EQ(Judge(dir / "filled.pdf").valid, 1);
  EXPECT_TRUE(QpdfChecks(dir / "filled.pdf"));
  ExpectVisibleLines(dir / "filled.pdf");
  ASSERT_EQ(RunProgram({"mutool", "draw", "-q", "-r", "72", "-o", (dir / "p.ppm").string(),
                        (dir / "filled.pdf").string(), "1"},
                       60)
                .code,
            0);
  // Inside the box, below the last line.
  EXPECT_EQ(PixelAt(ReadFile(dir / "p.ppm"), 60, 106), "255 255 255");
}

// A file pdfsig signed, signed again: an update after its bytes, and both
// signatures hold.
TEST(ComponentSigning, SigningASignedFileAppendsAnUpdate) {
  const Pki& pki = Pki::Get();
  const fs::path dir = testsupport::MakeTempDir("sign");
  const std::string sql = "sql:" + pki.nss.string();
  ASSERT_EQ(RunProgram({"pdfsig", "-nssdir", sql, "-add-signature", "-nick", "signer", TwoPages().string(),
                        (dir / "first.pdf").string()},
                       60)
                .code,
            0);
  const std::string first = ReadFile(dir / "first.pdf");
  TgtPDFDocument doc;
  ASSERT_TRUE(doc.LoadFromFile(U(dir / "first.pdf"), u""));
  EXPECT_TRUE(doc.IsDocumentSigned());
  doc.AddSignature(U(Pfx()), kPw, kClock, u"Second", u"", u"", 1, u"Second", true);
  doc.SaveToFile(U(dir / "second.pdf"), false, false);
  const std::string second = ReadFile(dir / "second.pdf");
  EXPECT_EQ(second.compare(0, first.size(), first), 0);
  EXPECT_EQ(Judge(dir / "second.pdf").valid, 2) << Judge(dir / "second.pdf").out;
  EXPECT_TRUE(QpdfChecks(dir / "second.pdf"));
  EXPECT_EQ(ReadFile(dir / "first.pdf"), first);
}

// Refusals: the message, no output where the save failed, and the source
// unchanged.
TEST(ComponentSigning, BadInputIsRefused) {
  const fs::path dir = testsupport::MakeTempDir("sign");
  WriteFile(dir / "random.pfx", std::string("\x13\x37 not a pfx at all \xFF\x01", 22));
  WriteFile(dir / "damaged.pdf", "%PDF-1.4\nno objects, no table, no trailer\n");
  const std::string source = ReadFile(TwoPages());
  const struct {
    const char* name;
    std::function<void(TgtPDFDocument&)> add;
    bool atAdd;
    const char* message;
  } cases[] = {
      {"wrong password", [](TgtPDFDocument& d) { d.AddSignature(U(Pfx()), "wrong", u"", u"", u"", 1, u"", true); },
       false, "Invalid password!"},
      {"random pfx",
       [&](TgtPDFDocument& d) { d.AddSignature(U(dir / "random.pfx"), kPw, u"", u"", u"", 1, u"", true); }, false,
       "Invalid password!"},
      {"visible, wrong password",
       [](TgtPDFDocument& d) {
         d.SetMeasurementUnit(muPoints);
         d.AddSignature(U(Pfx()), "wrong", u"", u"", u"", 1, u"Vis", {10, 10, 110, 60}, DisplayTextOption(dtoName), -1,
                        nullptr, true);
       },
       true, "Invalid password!"},
      {"certificate not in the store",
       [](TgtPDFDocument& d) { d.AddSignatureUsingCertStore(u"MY", u"Nobody Here", u"", u"", u"", 1, u"", true); },
       false, "Invalid certificate name!"},
      {"page 9 of 2", [](TgtPDFDocument& d) { d.AddSignature(U(Pfx()), kPw, u"", u"", u"", 9, u"", true); }, true,
       "Invalid page number (9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / (std::string(c.name) + ".pdf");
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(TwoPages()), u""));
    std::string message = "no error";
    bool atAdd = true;
    try {
      c.add(doc);
      atAdd = false;
      doc.SaveToFile(U(out), false, false);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(atAdd, c.atAdd);
    EXPECT_FALSE(fs::exists(out));
    if (c.atAdd && std::string(c.name).starts_with("visible")) {
      // Neither listed nor flagged: the document saves plain.
      EXPECT_FALSE(doc.PDDoc()->BaseDoc()->GetSignDoc());
      EXPECT_EQ(doc.PDDoc()->GetFormField(1, u"Vis"), nullptr);
      doc.SaveToFile(U(out), false, false);
      EXPECT_TRUE(QpdfChecks(out));
      EXPECT_EQ(RunProgram({"qpdf", "--json", "--json-key=acroform", out.string()}, 60).out.find("\"Vis\""),
                std::string::npos);
    }
  }
  TgtPDFDocument damaged;
  std::string message;
  try {
    damaged.LoadFromFile(U(dir / "damaged.pdf"), u"");
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "Invalid PDF Document");
  EXPECT_EQ(ReadFile(TwoPages()), source);
}

size_t Length(TgtPDBaseObject* o) { return o && o->IsArray() ? static_cast<TgtPDArray*>(o)->GetLength() : 0; }

// What a signature field touches: the form's entries, page 1's annotations
// and resources, and the highest object number.
std::string Footprint(TgtPDFDocument& doc) {
  TgtPDDocument& core = *doc.PDDoc();
  std::string out = "last " + std::to_string(core.LastObjectNumber());
  TgtPDBaseObject* form = core.BaseDoc()->GetDocRoot()->LookUp("AcroForm");
  if (form && form->IsDict()) {
    auto* f = static_cast<TgtPDDictionary*>(form);
    out += "; form";
    for (const char* key : {"SigFlags", "NeedAppearances", "DR"}) {
      TgtPDBaseObject* v = f->LookUp(key);
      out += std::string(" ") + key + "=" + (v ? (SimpleText(*v).empty() ? "set" : SimpleText(*v)) : "none");
    }
    out += " fields=" + std::to_string(Length(f->LookUp("Fields")));
  }
  TgtPDDictionary* page = core.GetPageBaseObject(1);
  out += "; annots=" + std::to_string(Length(page->LookUp("Annots")));
  TgtPDBaseObject* resources = page->LookUp("Resources");
  TgtPDBaseObject* fonts = resources && resources->IsDict() ? static_cast<TgtPDDictionary*>(resources)->LookUp("Font")
                                                             : nullptr;
  out += std::string("; resources=") + (resources ? "yes" : "no") + " fonts=" +
         std::to_string(fonts && fonts->IsDict() ? static_cast<TgtPDDictionary*>(fonts)->GetLength() : 0);
  return out;
}

// A visible signature whose certificate does not open adds nothing: no form,
// flags, field, annotation, font or object, in a file without a form and in
// one with unsigned fields; the document saves as it was.
TEST(ComponentSigning, AFailedVisibleAddLeavesTheDocumentAsItWas) {
  const fs::path dir = testsupport::MakeTempDir("sign");
  for (const fs::path& source : {TwoPages(), UnsignedFields()}) {
    SCOPED_TRACE(source.filename().string());
    TgtPDFDocument doc;
    ASSERT_TRUE(doc.LoadFromFile(U(source), u""));
    doc.SetMeasurementUnit(muPoints);
    const std::string before = Footprint(doc);
    for (const char* password : {"wrong", ""}) {
      std::string message = "no error";
      try {
        doc.AddSignature(U(Pfx()), password, u"", u"", u"", 1, u"Vis", {10, 10, 110, 60}, kAllOptions, 0xFFFFFF,
                         nullptr, true);
      } catch (const std::exception& e) {
        message = e.what();
      }
      EXPECT_EQ(message, "Invalid password!");
      EXPECT_EQ(Footprint(doc), before) << password;
    }
    EXPECT_FALSE(doc.PDDoc()->BaseDoc()->GetSignDoc());
    const fs::path out = dir / source.filename();
    doc.SaveToFile(U(out), false, false);
    EXPECT_TRUE(QpdfChecks(out));
    TgtPDFDocument back;
    ASSERT_TRUE(back.LoadFromFile(U(out), u""));
    const std::string saved = Footprint(back);
    EXPECT_EQ(saved.substr(saved.find(';')), before.substr(before.find(';')));
  }
}

}  // namespace
