// Signature fields added to a page: the placeholder and the record the
// signing save reads, the visible signature's lines and fitting, and a
// signed save that pdfsig accepts.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/core/base_doc.h"
#include "pdf/pages/interactive/page_fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "tests/pdf/core/support/signing.h"
#include "tests/pdf/pages/interactive/form_fixture.h"
#include "tests/support/spawn.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace pdf;
using namespace formfixture;

const std::string kPassword = "sign (me)";

const fs::path& Pfx() {
  static const fs::path p = signtest::MakePfx("page-signer.pfx", kPassword);
  return p;
}

TgtPDDictionary* LastField(FormDoc& d) {
  return D(d.Obj(LastRef(D(d.Root()->LookUp("AcroForm"))->LookUp("Fields"))));
}

TgtPDSignature& Named(TgtPDSignatureField& f) {
  TgtPDSignature& s = *f.Signature();
  s.SetPFXFileName(rtl::FromUtf8(Pfx().string()));
  s.SetPFXPassword(kPassword);
  s.SetReason(u"Approval");
  s.SetLocation(u"Lyon");
  return s;
}

TEST(PageSignatureFields, InvisibleFieldHoldsOnlyThePlaceholder) {
  FormDoc d(TwoPages());
  TgtPDSignatureField field(true);
  field.SetFieldName(u"Sig1");
  Named(field).SetSubFilter(sfPkcs7Detached);
  d.Page(1).AddFormField(field);
  TgtPDDictionary* form = D(d.Root()->LookUp("AcroForm"));
  EXPECT_EQ(IntOf(form->LookUp("SigFlags")), 3);
  EXPECT_FALSE(static_cast<TgtPDBoolean*>(form->LookUp("NeedAppearances"))->GetValue());
  TgtPDDictionary* sig = LastField(d);
  EXPECT_EQ(sig->LookUp("AP"), nullptr);
  EXPECT_EQ(sig->LookUp("MK"), nullptr);
  EXPECT_EQ(NameOf(sig->LookUp("FT")), "Sig");
  EXPECT_EQ(sig->LookupRefObj("P")->GetObjNumber(), d.Page(1).Dictionary()->GetObjNumber());
  TgtPDBaseObject* v = sig->LookupRefObj("V");
  ASSERT_NE(v, nullptr);
  TgtPDDictionary* value = D(sig->LookUp("V"));
  ASSERT_EQ(value->GetLength(), 1);
  EXPECT_EQ(value->GetKey(0), "Dodidevi");
  EXPECT_EQ(NameOf(value->GetValue(0)), std::string(15500, ' '));
  EXPECT_EQ(d.doc.BaseDoc()->GetSignatureObjNum(), v->GetObjNumber());
  const TgtSignature& record = d.doc.BaseDoc()->GetSignature();
  EXPECT_EQ(record.Subfilter, "adbe.pkcs7.detached");
  EXPECT_EQ(record.Filter, "Adobe.PPKLite");
  EXPECT_EQ(record.Reason, "Approval");
  EXPECT_EQ(record.PFXPassword, kPassword);

  // A second one keeps /SigFlags; a field naming no certificate has no /V.
  form->SetKeyValue("SigFlags", std::make_unique<TgtPDInteger>(1));
  TgtPDSignatureField unnamed(true);
  d.Page(1).AddFormField(unnamed);
  EXPECT_EQ(IntOf(form->LookUp("SigFlags")), 1);
  EXPECT_EQ(LastField(d)->LookUp("V"), nullptr);
}

TEST(PageSignatureFields, VisibleSignatureListsItsLinesAndShrinksToFit) {
  FormDoc d(TwoPages());
  TgtPDSignatureField field(true);
  field.SetVisible(true);
  Filled(field, 50, 50, 230, 110, u"Visible");  // 180 x 60
  field.Font()->SetSize(20);
  TgtPDSignature& s = Named(field);
  s.SetReason(u"I have read and approve every page of this rather long agreement (v2)");
  s.SetDateTime(rtl::EncodeDate(2026, 12, 15) + rtl::EncodeTime(13, 45, 30, 0));
  d.Page(1).AddFormField(field);
  const int32_t size = field.Font()->Size();
  EXPECT_LT(size, 20);
  EXPECT_GE(size, 2);
  EXPECT_EQ((20 - size) % 2, 0);
  TgtPDDictionary* sig = LastField(d);
  ASSERT_NE(sig->LookUp("MK"), nullptr);
  const std::string content = Content(D(sig->LookUp("AP"))->LookUp("N"));
  EXPECT_EQ(content.rfind("q 1 1 0.5 rg 0 0 180 60 re f 0 0 1 RG  BT /", 0), 0u) << content;
  EXPECT_TRUE(content.ends_with("ET Q")) << content;
  EXPECT_NE(content.find("Quirelle Test Signer"), std::string::npos) << content;
  EXPECT_NE(content.find("(Location: Lyon) Tj"), std::string::npos) << content;
  EXPECT_NE(content.find("(Date: 2026.12.15 13:45:30) Tj"), std::string::npos) << content;
  EXPECT_NE(content.find("(v2\\)) Tj"), std::string::npos) << content;  // the split's last word, escaped
}

TEST(PageSignatureFields, LinesFollowTheDisplayOptions) {
  TgtPDSignatureField field(true);
  TgtPDSignature& s = Named(field);
  TgtSigDisplayOptions options;
  options.Include(sdoDate);
  options.Include(sdoLabels);
  options.Include(sdoLocation);
  s.SetSigDispOptions(options);
  EXPECT_EQ(BuildSignatureLines(s), (std::vector<std::u16string>{u"Location: Lyon", u"Date: "}));
  options = {};
  options.Include(sdoReason);
  s.SetSigDispOptions(options);
  EXPECT_EQ(BuildSignatureLines(s), (std::vector<std::u16string>{u"Approval"}));
  s.SetPFXFileName(u"");
  EXPECT_TRUE(BuildSignatureLines(s).empty());
  EXPECT_EQ(SignatureDateText("D:20261215134530"), "2026.12.15 13:45:30");
}

TEST(PageSignatureFields, NoBackgroundEndsTheFramePath) {
  FormDoc d(TwoPages());
  TgtPDSignatureField field(true);
  field.SetVisible(true);
  Filled(field, 50, 50, 150, 90, u"Plain");
  field.SetBackGroundColor({DeviceRGB, {-1, -1, -1, 0}});
  d.Page(1).AddFormField(field);
  const std::string content = Content(D(LastField(d)->LookUp("AP"))->LookUp("N"));
  EXPECT_EQ(content, "q 0 0 100 40 re n 0 0 1 RG  BT /" + content.substr(content.find("BT /") + 4));
  EXPECT_TRUE(content.ends_with(" TD ET Q")) << content;  // no certificate: no lines
}

TEST(PageSignatureFields, SignedSavePassesPdfsig) {
  const fs::path out = testsupport::TempDir() / "page-signed.pdf";
  {
    FormDoc d(TwoPages());
    TgtPDSignatureField field(true);
    field.SetVisible(true);
    Filled(field, 50, 50, 250, 110, u"Signer");
    Named(field).SetSubFilter(sfPkcs7Detached);
    d.Page(1).AddFormField(field);
    d.doc.BaseDoc()->SetSignDoc(true);
    TgtPDSaveFlags flags;
    flags.Full = true;
    d.doc.SaveDocument(rtl::FromUtf8(out.string()), flags);
  }
  const signtest::PdfsigCount count = signtest::Pdfsig(out);
  EXPECT_EQ(count.listed, 1) << count.output;
  EXPECT_EQ(count.valid, 1) << count.output;
  EXPECT_NE(count.output.find("Signature is Valid."), std::string::npos) << count.output;
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", out.string()}, 30).code, 0);
}

}  // namespace
