#include "pdf/core/objects.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/streams.h"
#include "pdf/core/xref.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

constexpr const char* kTypeNames[] = {"boolean", "integer", "real",  "AnsiString",   "name",   "command", "null",
                                      "eof",     "error",   "array", "dict",         "indirect ref", "stream", "none"};

int UpperHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsNameEscaped(unsigned char c) {
  switch (c) {
    case 0: case 7: case 9: case 10: case 12: case 13: case 32:
    case '#': case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

void WriteText(TgtStream* Stream, std::string_view text) { Stream->Write(text); }

template <class T>
const T& Same(const TgtPDBaseObject& source) {
  const T* s = dynamic_cast<const T*>(&source);
  if (!s) throw ExInvalidObject();
  return *s;
}

}  // namespace

// ---- names -----------------------------------------------------------------

std::string DecodeName(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    const char c = Text[i];
    if (c != '#') {
      out += c;
      ++i;
      continue;
    }
    if (i + 2 >= Text.size()) {  // "#" among the last two: dropped, the rest kept
      out.append(Text.substr(i + 1));
      break;
    }
    const int high = UpperHexValue(Text[i + 1]), low = UpperHexValue(Text[i + 2]);
    if (high < 0 || low < 0) {
      out.append(Text.substr(i));
      break;
    }
    out += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return out;
}

std::string EncodeName(std::string_view Text) {
  bool blank = true;
  for (unsigned char c : Text)
    if (c > 32) blank = false;
  if (blank) return std::string(Text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(Text.size() + 8);
  for (unsigned char c : Text) {
    if (IsNameEscaped(c)) {
      out += '#';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// ---- the base --------------------------------------------------------------

bool TgtPDBaseObject::IsName(std::string_view) const { return false; }
bool TgtPDBaseObject::IsCommand(std::string_view) const { return false; }
bool TgtPDBaseObject::IsDict(std::string_view) const { return false; }

void TgtPDBaseObject::Assign(const TgtPDBaseObject& ASourceObj) {
  FObjNumber = ASourceObj.FObjNumber;
  FGenNumber = ASourceObj.FGenNumber;
}

int64_t TgtPDBaseObject::SaveToStream(TgtStream*, bool, TgtPDXRef*) { return 0; }

std::string SimpleText(const TgtPDBaseObject& o) {
  switch (o.GetType()) {
    case otNull: return "null";
    case otBoolean: return static_cast<const TgtPDBoolean&>(o).GetValue() ? "true" : "false";
    case otInteger: return gtMethods::IntToStrSafe(static_cast<const TgtPDInteger&>(o).GetValue());
    case otReal: return gtMethods::FloatToPDFStr(static_cast<double>(static_cast<const TgtPDReal&>(o).GetValue()));
    case otName: return "/" + EncodeName(static_cast<const TgtPDName&>(o).GetValue());
    case otIndirectRef: return gtMethods::IntToStrSafe(o.GetObjNumber()) + " 0 R";
    case otString: break;
    default: return {};
  }
  const auto& str = static_cast<const TgtPDString&>(o);
  const std::string& value = str.GetString();
  std::string body;
  if (str.IsHexString()) {
    body = "<" + value + ">";
  } else {
    body.reserve(value.size() + 8);
    body += '(';
    for (char c : value) {
      switch (c) {
        case '\b': body += "\\b"; break;
        case '\t': body += "\\t"; break;
        case '\n': body += "\\n"; break;
        case '\f': body += "\\f"; break;
        case '\r': body += "\\r"; break;
        case '(': body += "\\("; break;
        case ')': body += "\\)"; break;
        case '\\': body += "\\\\"; break;
        default: body += c;
      }
    }
    body += ')';
  }
  return body;
}

const char* TgtPDBaseObject::GetTypeName() const { return kTypeNames[kind_ <= otNone ? kind_ : otNone]; }

int64_t TgtPDBaseObject::SaveSimple(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef, std::string_view body) {
  if (!Stream) throw ExInvalidStream();
  if (OnlyChanged && !FIsChanged) return 0;
  const bool indirect = !IsDirect();
  if (indirect && !XRef) throw ExInvalidObject();
  int64_t written = 0;
  if (indirect) {
    // A full save numbers the objects anew; an update keeps every number,
    // so that the objects it does not write stay where they are.
    if (!OnlyChanged) {
      FObjNumber = XRef->GetLastObjectNumber() + 1;
      XRef->SetLastObjectNumber(FObjNumber);
      FGenNumber = 0;
    }
    const int32_t number = FObjNumber;
    XRef->SetEntry(number, TgtPDXRefEntry(static_cast<uint32_t>(Stream->GetPosition()),
                                          static_cast<uint32_t>(std::max(FGenNumber, 0)), xeUnCompressed));
    const std::string head =
        gtMethods::IntToStrSafe(number) + " " + gtMethods::IntToStrSafe(std::max(FGenNumber, 0)) + " obj\r\n";
    WriteText(Stream, head);
    written += static_cast<int64_t>(head.size());
  }
  FIsWritten = true;
  WriteText(Stream, body);
  written += static_cast<int64_t>(body.size());
  if (indirect) {
    static constexpr std::string_view kTail = "\r\nendobj\r\n";
    WriteText(Stream, kTail);
    written += static_cast<int64_t>(kTail.size());
  }
  return written;
}

// ---- simple kinds ----------------------------------------------------------

int64_t TgtPDNull::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveSimple(Stream, OnlyChanged, XRef, "null");
}

std::unique_ptr<TgtPDBaseObject> TgtPDBoolean::Clone() const {
  return std::make_unique<TgtPDBoolean>(FValue, FObjNumber, FGenNumber);
}

void TgtPDBoolean::Assign(const TgtPDBaseObject& ASourceObj) { FValue = Same<TgtPDBoolean>(ASourceObj).FValue; }

int64_t TgtPDBoolean::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveSimple(Stream, OnlyChanged, XRef, FValue ? "true" : "false");
}

std::unique_ptr<TgtPDBaseObject> TgtPDInteger::Clone() const {
  return std::make_unique<TgtPDInteger>(FValue, FObjNumber, FGenNumber);
}

void TgtPDInteger::Assign(const TgtPDBaseObject& ASourceObj) {
  FValue = Same<TgtPDInteger>(ASourceObj).FValue;
  TgtPDBaseObject::Assign(ASourceObj);
}

int64_t TgtPDInteger::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveSimple(Stream, OnlyChanged, XRef, gtMethods::IntToStrSafe(FValue));
}

std::unique_ptr<TgtPDBaseObject> TgtPDReal::Clone() const {
  return std::make_unique<TgtPDReal>(FValue, FObjNumber, FGenNumber);
}

void TgtPDReal::Assign(const TgtPDBaseObject& ASourceObj) {
  FValue = Same<TgtPDReal>(ASourceObj).FValue;
  TgtPDBaseObject::Assign(ASourceObj);
}

int64_t TgtPDReal::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveSimple(Stream, OnlyChanged, XRef, gtMethods::FloatToPDFStr(static_cast<double>(FValue)));
}

TgtPDName::TgtPDName(std::string_view AValue, int32_t AObjNumber, int32_t AGenNumber)
    : TgtPDBaseObject(otName, AObjNumber, AGenNumber), FValue(DecodeName(AValue)) {}

bool TgtPDName::IsName(std::string_view AName) const {
  return AName.find('#') == std::string_view::npos ? FValue == AName : FValue == std::string_view(DecodeName(AName));
}

std::unique_ptr<TgtPDBaseObject> TgtPDName::Clone() const {
  auto c = std::make_unique<TgtPDName>(std::string_view(), FObjNumber, FGenNumber);
  c->FValue = FValue;  // not decoded again
  c->FIsChanged = FIsChanged;
  return c;
}

void TgtPDName::Assign(const TgtPDBaseObject& ASourceObj) {
  FValue = Same<TgtPDName>(ASourceObj).FValue;
  TgtPDBaseObject::Assign(ASourceObj);
}

int64_t TgtPDName::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveSimple(Stream, OnlyChanged, XRef, "/" + EncodeName(FValue.Str()));
}

std::unique_ptr<TgtPDString> TgtPDString::CreateForHex(std::string_view AStringForHex) {
  return std::make_unique<TgtPDString>(gtMethods::TextToUTF16BEHex(rtl::AnsiToWide(AStringForHex)), true);
}

std::string TgtPDString::GetHexToString() const {
  if (FIsHex && gtMethods::IsHexDigitText(FValue)) return gtMethods::HexToText(FValue);
  return FValue;
}

void TgtPDString::SetHexToString(std::string_view Value) {
  FValue = FIsHex ? gtMethods::TextToUTF16BEHex(rtl::AnsiToWide(Value)) : std::string(Value);
}

std::string TgtPDString::Bytes() const { return FIsHex ? gtMethods::HexDigitsToBytes(FValue) : FValue; }

std::u16string TgtPDString::Text() const { return gtMethods::TextStringText(Bytes()); }

void TgtPDString::SetText(std::u16string_view Text) {
  const std::string bytes = gtMethods::TextStringBytes(Text);
  FValue = FIsHex ? gtMethods::TextToHex(bytes) : bytes;
  SetIsChanged(true);
}

std::unique_ptr<TgtPDString> TgtPDString::NewText(std::u16string_view Text, bool IsHex) {
  const std::string bytes = gtMethods::TextStringBytes(Text);
  return std::make_unique<TgtPDString>(IsHex ? gtMethods::TextToHex(bytes) : bytes, IsHex);
}

std::unique_ptr<TgtPDBaseObject> TgtPDString::Clone() const {
  auto c = std::make_unique<TgtPDString>(FValue, FIsHex, FObjNumber, FGenNumber);
  c->FIsChanged = FIsChanged;
  c->FIsWritten = FIsWritten;
  return c;
}

void TgtPDString::Assign(const TgtPDBaseObject& ASourceObj) {
  const TgtPDString& s = Same<TgtPDString>(ASourceObj);
  FValue = s.FValue;
  FIsHex = s.FIsHex;
  TgtPDBaseObject::Assign(ASourceObj);
}

int64_t TgtPDString::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveSimple(Stream, OnlyChanged, XRef, SimpleText(*this));
}

std::unique_ptr<TgtPDBaseObject> TgtPDIndirectRef::Clone() const {
  return std::make_unique<TgtPDIndirectRef>(FObjNumber, FGenNumber);
}

int64_t TgtPDIndirectRef::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef*) {
  if (!Stream) throw ExInvalidStream();
  if (OnlyChanged && !FIsChanged) return 0;
  FGenNumber = 0;
  const std::string text = gtMethods::IntToStrSafe(FObjNumber) + " 0 R";
  Stream->Write(text);
  return static_cast<int64_t>(text.size());
}

}  // namespace pdf
