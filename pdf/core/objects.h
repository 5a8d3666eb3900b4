#pragma once
// PDF objects: the root TgtPDBaseObject with its kind codes and kind tests,
// the simple kinds (null, boolean, integer, real, name, string, indirect
// reference) with the exact bytes each writes, and the lexer's tokens
// (command, end of data, error). Containers and streams are in
// containers.h and pd_stream.h.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pdf/core/name_text.h"
#include "pdf/core/object.h"

namespace pdf {

class TgtStream;
class TgtPDXRef;

enum TgtPDObjTypes : uint8_t {
  otBoolean,
  otInteger,
  otReal,
  otString,
  otName,
  otCommand,
  otNull,
  otEOF,
  otError,
  otArray,
  otDict,
  otIndirectRef,
  otStream,
  otNone,
};

// Object and generation numbers are -1 for a direct object.
class TgtPDBaseObject : public TgtObject {
 public:
  ~TgtPDBaseObject() override = default;

  virtual void SetIsChanged(bool Value) { FIsChanged = Value; }
  // Each class answers true for its own kind only; inline, as every reader
  // asks them all the time.
  bool IsBoolean() const { return kind_ == otBoolean; }
  bool IsInteger() const { return kind_ == otInteger; }
  bool IsReal() const { return kind_ == otReal; }
  bool IsString() const { return kind_ == otString; }
  bool IsName() const { return kind_ == otName; }
  bool IsNull() const { return kind_ == otNull; }
  bool IsArray() const { return kind_ == otArray; }
  bool IsDict() const { return kind_ == otDict; }
  bool IsStream() const { return kind_ == otStream; }
  bool IsIndirectRef() const { return kind_ == otIndirectRef; }
  bool IsCommand() const { return kind_ == otCommand; }
  bool IsError() const { return kind_ == otError; }
  bool IsEOF() const { return kind_ == otEOF; }
  // A name whose text equals AName after AName's "#xx" escapes are decoded.
  virtual bool IsName(std::string_view AName) const;
  virtual bool IsCommand(std::string_view ACommand) const;
  // A dictionary whose /Type (else /Types) is that name.
  virtual bool IsDict(std::string_view ADictType) const;
  // A new object the caller owns.
  virtual std::unique_ptr<TgtPDBaseObject> Clone() const = 0;
  // Copies from an object of the same kind; the base copies the numbers.
  virtual void Assign(const TgtPDBaseObject& ASourceObj);
  // Writes the object and returns the bytes written; the base writes nothing.
  virtual int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef);

  TgtPDObjTypes GetType() const { return kind_; }
  const char* GetTypeName() const;
  bool IsNumber() const { return IsInteger() || IsReal(); }

  int32_t GetObjNumber() const { return FObjNumber; }
  void SetObjNumber(int32_t Value) { FObjNumber = Value; }
  int32_t GetGenNumber() const { return FGenNumber; }
  void SetGenNumber(int32_t Value) { FGenNumber = Value; }
  uint32_t ValidObjNumber() const { return FValidObjectNumber; }
  void SetValidObjNumber(uint32_t Value) { FValidObjectNumber = Value; }
  bool IsWritten() const { return FIsWritten; }
  void SetIsWritten(bool Value) { FIsWritten = Value; }
  bool IsChanged() const { return FIsChanged; }
  bool IsDirect() const { return FObjNumber == -1; }

  // Objects come from per-thread free lists by size (platform/rtl/block_pool.h).
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

 protected:
  TgtPDBaseObject(TgtPDObjTypes kind, int32_t objNumber, int32_t genNumber)
      : FObjNumber(objNumber), FGenNumber(genNumber), kind_(kind) {}
  TgtPDBaseObject(const TgtPDBaseObject&) = delete;
  TgtPDBaseObject& operator=(const TgtPDBaseObject&) = delete;

  // The frame every simple kind writes in: renumbering of an indirect object,
  // "n 0 obj" ... "endobj", the written flag.
  int64_t SaveSimple(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef, std::string_view body);

  uint32_t FValidObjectNumber = 0;
  int32_t FObjNumber;
  int32_t FGenNumber;
  bool FIsWritten = false;
  bool FIsChanged = false;

 private:
  TgtPDObjTypes kind_;
};

using TgtPDObjectPtr = std::unique_ptr<TgtPDBaseObject>;

class TgtPDNull : public TgtPDBaseObject {
 public:
  TgtPDNull(int32_t AObjNumber = -1, int32_t AGenNumber = -1) : TgtPDBaseObject(otNull, AObjNumber, AGenNumber) {}
  // A clone is always a direct null.
  std::unique_ptr<TgtPDBaseObject> Clone() const override { return std::make_unique<TgtPDNull>(); }
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;
};

class TgtPDBoolean : public TgtPDBaseObject {
 public:
  explicit TgtPDBoolean(bool AValue, int32_t AObjNumber = -1, int32_t AGenNumber = -1)
      : TgtPDBaseObject(otBoolean, AObjNumber, AGenNumber), FValue(AValue) {}
  bool GetValue() const { return FValue; }
  void SetBool(bool ABoolValue) { FValue = ABoolValue; }
  std::unique_ptr<TgtPDBaseObject> Clone() const override;
  // Copies the value only.
  void Assign(const TgtPDBaseObject& ASourceObj) override;
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

 private:
  bool FValue;
};

class TgtPDInteger : public TgtPDBaseObject {
 public:
  explicit TgtPDInteger(int64_t AValue, int32_t AObjNumber = -1, int32_t AGenNumber = -1)
      : TgtPDBaseObject(otInteger, AObjNumber, AGenNumber), FValue(AValue) {}
  int64_t GetValue() const { return FValue; }
  void SetValue(int64_t Value) { FValue = Value; }
  std::unique_ptr<TgtPDBaseObject> Clone() const override;
  void Assign(const TgtPDBaseObject& ASourceObj) override;
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

 private:
  int64_t FValue;
};

// Written rounded to double, as "0.######". Held as a double: every real
// is read or made from one, and a long double would make the object half
// as large again.
class TgtPDReal : public TgtPDBaseObject {
 public:
  explicit TgtPDReal(long double AValue, int32_t AObjNumber = -1, int32_t AGenNumber = -1)
      : TgtPDBaseObject(otReal, AObjNumber, AGenNumber), FValue(static_cast<double>(AValue)) {}
  long double GetValue() const { return FValue; }
  void SetValue(long double Value) { FValue = static_cast<double>(Value); }
  std::unique_ptr<TgtPDBaseObject> Clone() const override;
  void Assign(const TgtPDBaseObject& ASourceObj) override;
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

 private:
  double FValue;
};

// The text without the slash, as bytes. The constructors decode "#xx" escapes
// (upper-case digits only) to the raw byte. The text is shared (name_text.h).
class TgtPDName : public TgtPDBaseObject {
 public:
  explicit TgtPDName(std::string_view AValue, int32_t AObjNumber = -1, int32_t AGenNumber = -1);
  const std::string& GetValue() const { return FValue.Str(); }
  // Stored as it is, without decoding.
  void SetName(std::string_view AName) { FValue = AName; }
  bool IsName(std::string_view AName) const override;
  using TgtPDBaseObject::IsName;
  std::unique_ptr<TgtPDBaseObject> Clone() const override;
  void Assign(const TgtPDBaseObject& ASourceObj) override;
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

 private:
  TgtNameText FValue;
};

// A literal string holds its bytes; a hex string holds its hex digits as
// they came (white space removed, letter case kept).
class TgtPDString : public TgtPDBaseObject {
 public:
  TgtPDString(std::string_view AValue, bool IsHex, int32_t AObjNumber = -1, int32_t AGenNumber = -1)
      : TgtPDBaseObject(otString, AObjNumber, AGenNumber), FValue(AValue), FIsHex(IsHex) {}
  // A hex text string "FEFF..." of the ANSI text.
  static std::unique_ptr<TgtPDString> CreateForHex(std::string_view AStringForHex);

  const std::string& GetString() const { return FValue; }
  void SetString(std::string_view AString) { FValue = AString; }
  bool IsHexString() const { return FIsHex; }
  void SetIsHex(bool Value) { FIsHex = Value; }
  // The decoded bytes of a hex string of hex digits; else the stored text.
  std::string GetHexToString() const;
  // A hex string stores the "FEFF..." form of Value, a literal Value itself.
  void SetHexToString(std::string_view Value);

  // The bytes the string holds: a hex string's digits decoded, a literal's
  // bytes as stored.
  std::string Bytes() const;
  // Those bytes read as a text string (gtMethods::TextStringText).
  std::u16string Text() const;
  // Takes Text's text-string bytes (gtMethods::TextStringBytes): a hex
  // string as their digits, a literal as the bytes; marks it changed.
  void SetText(std::u16string_view Text);
  // A new string holding Text's text-string bytes.
  static std::unique_ptr<TgtPDString> NewText(std::u16string_view Text, bool IsHex = false);

  std::unique_ptr<TgtPDBaseObject> Clone() const override;
  void Assign(const TgtPDBaseObject& ASourceObj) override;
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;

 private:
  std::string FValue;
  bool FIsHex;
};

// The referenced object's numbers are this object's own.
class TgtPDIndirectRef : public TgtPDBaseObject {
 public:
  TgtPDIndirectRef(int32_t AObjNumber, int32_t AGenNumber) : TgtPDBaseObject(otIndirectRef, AObjNumber, AGenNumber) {}
  std::unique_ptr<TgtPDBaseObject> Clone() const override;
  // "n 0 R"; the generation becomes 0.
  int64_t SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) override;
};

// Lexer tokens: numbers 0, they write nothing.
class TgtPDCommand : public TgtPDBaseObject {
 public:
  explicit TgtPDCommand(std::string_view AValue) : TgtPDBaseObject(otCommand, 0, 0), FValue(AValue) {}
  const std::string& Value() const { return FValue; }
  void SetValue(std::string_view AValue) { FValue = AValue; }
  bool IsCommand(std::string_view ACommand) const override { return FValue == ACommand; }
  using TgtPDBaseObject::IsCommand;
  std::unique_ptr<TgtPDBaseObject> Clone() const override { return std::make_unique<TgtPDCommand>(FValue); }

 private:
  std::string FValue;
};

class TgtPDEOF : public TgtPDBaseObject {
 public:
  TgtPDEOF() : TgtPDBaseObject(otEOF, 0, 0) {}
  std::unique_ptr<TgtPDBaseObject> Clone() const override { return std::make_unique<TgtPDEOF>(); }
};

class TgtPDError : public TgtPDBaseObject {
 public:
  TgtPDError() : TgtPDBaseObject(otError, 0, 0) {}
  std::unique_ptr<TgtPDBaseObject> Clone() const override { return std::make_unique<TgtPDError>(); }
};

// The text a simple kind writes (null, boolean, number, name, string, a
// reference as "n 0 R"); empty for every other kind.
std::string SimpleText(const TgtPDBaseObject& o);

// Name texts: "#" with two upper-case hex digits becomes that byte; a "#" among
// the last two characters is dropped; any other "#" ends decoding.
std::string DecodeName(std::string_view Text);
// An empty or all-blank (bytes 0 to 32) text stays as it is; otherwise the
// delimiters, "#", white space, 7 and 0 become "#xx".
std::string EncodeName(std::string_view Text);

}  // namespace pdf
