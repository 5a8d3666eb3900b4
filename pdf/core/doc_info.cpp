#include "pdf/core/doc_info.h"

#include <string>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

std::u16string Decimal(unsigned Value) {
  const std::string s = std::to_string(Value);
  return std::u16string(s.begin(), s.end());
}

}  // namespace

TgtPDDocInfo::TgtPDDocInfo(TgtPDDocument* AParentDoc, TgtPDCatalog* ACatalog)
    : FParentDoc(AParentDoc), FCatalog(ACatalog) {
  if (FParentDoc->BaseDoc()) FPDFInfoObj = FParentDoc->BaseDoc()->GetDocInfo();
  Producer();
}

std::u16string TgtPDDocInfo::Read(const char* Key, std::u16string& Cache, Kind kind) {
  if (!Cache.empty() || !FPDFInfoObj) return Cache;
  const TgtPDBaseObject* value = FPDFInfoObj->LookUp(Key);
  if (!value || !value->IsString()) return Cache;
  Cache = static_cast<const TgtPDString*>(value)->Text();
  if (kind == kDate && !Cache.empty()) {
    gtMethods::TgtDateTimeRec date;
    gtMethods::ParsePDFDate(rtl::WideToAnsi(Cache), date);
    Cache = Decimal(date.Day) + u"/" + Decimal(date.Month) + u"/" + Decimal(date.Year) + u" " + Decimal(date.Hour) +
            u":" + Decimal(date.Minute) + u":" + Decimal(date.Second);
  }
  return Cache;
}

// The text behind the "FEFF..." digits is stored as any text string is,
// in hex; a value that is not hex digits is taken as the text itself.
void TgtPDDocInfo::WriteHex(const char* Key, std::u16string& Cache, const std::u16string& Value) {
  if (!FPDFInfoObj) return;
  const std::string digits = rtl::WideToAnsi(Value);
  const std::u16string text = gtMethods::IsHexDigitText(digits) ? gtMethods::TextStringText(gtMethods::HexDigitsToBytes(digits)) : Value;
  FPDFInfoObj->SetKeyValue(Key, TgtPDString::NewText(text, true));
  Cache = text;
}

void TgtPDDocInfo::WriteLiteral(const char* Key, std::u16string& Cache, const std::u16string& Value) {
  if (!FPDFInfoObj) return;
  FPDFInfoObj->SetKeyValue(Key, TgtPDString::NewText(Value));
  Cache = Value;
}

void TgtPDDocInfo::WriteDate(const char* Key, std::u16string& Cache, const std::u16string& Value) {
  if (!FPDFInfoObj) return;
  if (!Value.empty()) {
    WriteLiteral(Key, Cache, Value);
    return;
  }
  FPDFInfoObj->Remove(Key);
  Cache.clear();
}

std::u16string TgtPDDocInfo::StoredText(const char* Key) const {
  const TgtPDBaseObject* value = FPDFInfoObj ? FPDFInfoObj->LookUp(Key) : nullptr;
  return value && value->IsString() ? static_cast<const TgtPDString*>(value)->Text() : std::u16string();
}

std::u16string TgtPDDocInfo::Title() { return Read("Title", FTitle, kText); }
std::u16string TgtPDDocInfo::Author() { return Read("Author", FAuthor, kText); }
std::u16string TgtPDDocInfo::Subject() { return Read("Subject", FSubject, kText); }
std::u16string TgtPDDocInfo::Keyword() { return Read("Keywords", FKeyword, kText); }
std::u16string TgtPDDocInfo::Creator() { return Read("Creator", FCreator, kText); }
std::u16string TgtPDDocInfo::Producer() { return Read("Producer", FProducer, kText); }
std::u16string TgtPDDocInfo::CreateDate() { return Read("CreationDate", FCreateDate, kDate); }
std::u16string TgtPDDocInfo::ModeDate() { return Read("ModDate", FModDate, kDate); }

void TgtPDDocInfo::SetTitle(const std::u16string& Value) { WriteHex("Title", FTitle, Value); }
void TgtPDDocInfo::SetAuthor(const std::u16string& Value) { WriteHex("Author", FAuthor, Value); }
void TgtPDDocInfo::SetSubject(const std::u16string& Value) { WriteHex("Subject", FSubject, Value); }
void TgtPDDocInfo::SetKeyword(const std::u16string& Value) { WriteHex("Keywords", FKeyword, Value); }
void TgtPDDocInfo::SetCreator(const std::u16string& Value) { WriteHex("Creator", FCreator, Value); }
void TgtPDDocInfo::SetProducer(const std::u16string& Value) { WriteLiteral("Producer", FProducer, Value); }
void TgtPDDocInfo::SetCreateDate(const std::u16string& Value) { WriteDate("CreationDate", FCreateDate, Value); }
void TgtPDDocInfo::SetModeDate(const std::u16string& Value) { WriteDate("ModDate", FModDate, Value); }

void TgtPDDocInfo::GetInfo(const std::u16string& InfoKey, std::u16string& Value) {
  if (InfoKey == u"Author") Value = Author();
  else if (InfoKey == u"Subject") Value = Subject();
  else if (InfoKey == u"Producer") Value = Producer();
  else if (InfoKey == u"Title") Value = Title();
  else if (InfoKey == u"Creator") Value = Creator();
  else if (InfoKey == u"Keywords") Value = Keyword();
  else if (InfoKey == u"ModDate") Value = ModeDate();
  else if (InfoKey == u"CreationDate") Value = CreateDate();
}

void TgtPDDocInfo::SetDocInfo(const std::u16string& InfoKey, const std::u16string& Value) {
  if (InfoKey == u"Author") SetAuthor(Value);
  else if (InfoKey == u"Subject") SetSubject(Value);
  else if (InfoKey == u"Producer") SetProducer(Value);
  else if (InfoKey == u"Title") SetTitle(Value);
  else if (InfoKey == u"Creator") SetCreator(Value);
  else if (InfoKey == u"Keywords") SetKeyword(Value);
  else if (InfoKey == u"ModDate") SetModeDate(Value);
  else if (InfoKey == u"CreationDate") SetCreateDate(Value);
}

std::u16string TgtPDDocInfo::GetXMLMetaData() { return rtl::AnsiToWide(FParentDoc->GetXMPMetadata()); }

// ---- viewer preferences ------------------------------------------------------------

TgtPDViewerPref::TgtPDViewerPref(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                                 TgtPDBaseObject* ABaseObject) {
  FParentDoc = AParentDoc;
  FParentElement = AParentElement;
  FBaseObject = ABaseObject;
}

bool TgtPDViewerPref::Get(int32_t& Field, const char* Key) {
  if (Field == -1) {
    Field = 0;
    if (FBaseObject && FBaseObject->IsDict()) {
      const TgtPDBaseObject* value = static_cast<TgtPDDictionary*>(FBaseObject)->LookUp(Key);
      if (value && value->IsBoolean() && static_cast<const TgtPDBoolean*>(value)->GetValue()) Field = 1;
    }
  }
  return Field == 1;
}

void TgtPDViewerPref::Set(int32_t& Field, const char* Key, bool Value) {
  if (!FBaseObject || !FBaseObject->IsDict()) return;
  auto* dict = static_cast<TgtPDDictionary*>(FBaseObject);
  TgtPDBaseObject* value = dict->LookUp(Key);
  if (value && value->IsBoolean()) {
    static_cast<TgtPDBoolean*>(value)->SetBool(Value);
    value->SetIsChanged(true);
    dict->SetIsChanged(true);
  } else {
    // Also over a value of another kind, which a reader would not take as a
    // boolean either.
    dict->SetKeyValue(Key, std::make_unique<TgtPDBoolean>(Value));
  }
  Field = Value ? 1 : 0;
}

}  // namespace pdf
