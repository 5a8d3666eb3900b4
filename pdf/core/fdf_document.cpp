#include "pdf/core/fdf_document.h"

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/form_field.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// The object syntax of the dictionary writer for the direct objects an
// export builds. Written here rather than through the writer: its string
// encryption would follow an encrypted source document, and its references
// name the source's objects, while the FDF's one reference is its own root.
void Inline(const TgtPDBaseObject& v, std::string& out) {
  if (v.IsDict()) {
    const auto& d = static_cast<const TgtPDDictionary&>(v);
    out += "<<";
    for (int32_t i = 0; i < d.GetLength(); ++i) {
      out += SimpleText(TgtPDName(d.GetKey(i)));
      out += ' ';
      if (const TgtPDBaseObject* value = d.GetValueRefObj(i)) Inline(*value, out);
      out += ' ';
    }
    out += ">>";
  } else if (v.IsArray()) {
    const auto& a = static_cast<const TgtPDArray&>(v);
    out += "[ ";
    for (int32_t i = 0; i < a.GetLength(); ++i) {
      if (const TgtPDBaseObject* e = a.Get(i)) {
        Inline(*e, out);
        out += ' ';
      }
    }
    out += ']';
  } else {
    out += SimpleText(v);
  }
}

std::unique_ptr<TgtPDString> Literal(const std::string& Bytes) { return std::make_unique<TgtPDString>(Bytes, false); }

std::string VersionText(TgtPDVersion Version) {
  if (Version < v12 || Version > v17) return {};
  return std::string("1.") + static_cast<char>('0' + Version);
}

}  // namespace

TgtPDFDFDocument::TgtPDFDFDocument(TgtPDDocument* AParentDoc, rtl::Stream* AStream, bool AIsOwned)
    : FIsOwned(AIsOwned), FStream(AStream) {
  FParentDoc = AParentDoc;
}

TgtPDFDFDocument::TgtPDFDFDocument(TgtPDDocument* AParentDoc, const std::string& FDFDocumentPath)
    : FFileName(FDFDocumentPath) {
  FParentDoc = AParentDoc;
}

TgtPDFDFDocument::~TgtPDFDFDocument() {
  if (FIsOwned && !FFile) delete FStream;
}

TgtPDDocument* TgtPDFDFDocument::Doc() const { return static_cast<TgtPDDocument*>(FParentDoc); }

TgtPDBaseDoc* TgtPDFDFDocument::Base() const { return Doc() ? Doc()->BaseDoc() : nullptr; }

void TgtPDFDFDocument::Write(const std::string& Text) {
  if (!Text.empty()) FStream->WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

bool TgtPDFDFDocument::ExportToFDFDocument() {
  WriteFDFHeader();
  WriteFDFBody();
  WriteFDFTrailer();
  WriteFDFEnd();
  return true;
}

void TgtPDFDFDocument::WriteFDFHeader() {
  if (!FStream) {
    try {
      FFile = std::make_unique<rtl::FileStream>(FFileName, rtl::fmCreate);
    } catch (const rtl::Exception&) {
      throw PDModelException::ExFileCreateError();
    }
    FStream = FFile.get();
  }
  FHeader = "%FDF-" + gtMethods::FloatToPDFStr(1.2) + "\r\n";
  Write(FHeader);
}

std::unique_ptr<TgtPDArray> TgtPDFDFDocument::BuildFDFFields() {
  auto fields = std::make_unique<TgtPDArray>(Base());
  TgtPDDocument* doc = Doc();
  const int64_t count = doc ? doc->PageCount() : 0;
  for (int64_t p = 1; p <= count; ++p) {
    for (TgtPDFormField* field : doc->PageFormFields(p)) {
      const TgtFormFieldType kind = field->FormFieldType();
      if (kind == ftButton) continue;
      auto entry = std::make_unique<TgtPDDictionary>(Base());
      entry->Add("T", TgtPDString::NewText(field->FieldName()));
      // A signature has no value of this kind: its entry names it only.
      switch (kind) {
        case ftText:
        case ftListBox:
        case ftComboBox:
          entry->Add("V", TgtPDString::NewText(field->Value()));
          break;
        case ftCheckBox:
        case ftRadio:
          entry->Add("V", std::make_unique<TgtPDName>(rtl::WideToAnsi(field->Value())));
          break;
        default:
          break;
      }
      fields->Add(std::move(entry));
    }
  }
  return fields;
}

void TgtPDFDFDocument::WriteFDFBody() {
  FRoot = std::make_unique<TgtPDDictionary>(Base());
  auto body = std::make_unique<TgtPDDictionary>(Base());
  FBody = body.get();
  FBody->Add("Fields", BuildFDFFields());
  FRoot->Add("FDF", std::move(body));
  FBody->Add("Version", Literal(VersionText(Doc() ? Doc()->Version() : v10)));
  // The PDF's name alone when it lies in the FDF's folder, else its path.
  const std::u16string pdf = Doc() ? Doc()->GetFileName() : std::u16string();
  const std::u16string fdf = rtl::FromUtf8(FFileName);
  std::u16string name = pdf;
  if (rtl::WideToAnsi(rtl::ExtractFilePath(pdf)) == rtl::WideToAnsi(rtl::ExtractFilePath(fdf)))
    name = rtl::ExtractFileName(pdf);
  FBody->Add("F", Literal(rtl::WideToAnsi(name)));
  FBody->Add("UF", TgtPDString::NewText(name));
  std::string text = "1 0 obj\r\n";
  Inline(*FRoot, text);
  text += "\r\nendobj\r\n";
  Write(text);
}

void TgtPDFDFDocument::WriteFDFTrailer() {
  FTrailer = std::make_unique<TgtPDDictionary>(Base());
  FTrailer->Add("Root", std::make_unique<TgtPDIndirectRef>(1, 0));
  std::string first, second;
  if (Base()) Base()->GetDocID(first, second);
  if (!first.empty()) {
    auto id = std::make_unique<TgtPDArray>(Base());
    id->Add(Literal(first));
    id->Add(Literal(second));
    FTrailer->Add("ID", std::move(id));
  }
  std::string text = "trailer\r\n";
  Inline(*FTrailer, text);
  text += "\r\n";
  Write(text);
}

void TgtPDFDFDocument::WriteFDFEnd() {
  Write("%%EOF");
  FBody = nullptr;
  FRoot.reset();
}

}  // namespace pdf
