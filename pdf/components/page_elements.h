#pragma once
// The texts and images found on a page, as the rendering component reports
// them, and the list that owns them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/rtl/streams.h"

namespace pdf {

enum TgtPDFElementType : uint8_t { etText, etImage, etPath, etFormField };

class TgtPDFPageElement {
 public:
  virtual ~TgtPDFPageElement() = default;

  double X() const { return FX; }
  void SetX(double Value) { FX = Value; }
  double Y() const { return FY; }
  void SetY(double Value) { FY = Value; }
  int32_t PageNum() const { return FPageNum; }
  void SetPageNum(int32_t Value) { FPageNum = Value; }
  const gdi::Rect& Rect() const { return FRect; }
  void SetRect(const gdi::Rect& Value) { FRect = Value; }
  TgtPDFElementType ElementType() const { return FElementType; }

 protected:
  explicit TgtPDFPageElement(TgtPDFElementType Type) : FElementType(Type) {}

 private:
  double FX = 0, FY = 0;
  int32_t FPageNum = 0;
  gdi::Rect FRect;
  TgtPDFElementType FElementType;
};

class TgtPDFTextElement : public TgtPDFPageElement {
 public:
  TgtPDFTextElement() : TgtPDFPageElement(etText) {}
  const std::u16string& Text() const { return FText; }
  void SetText(const std::u16string& Value) { FText = Value; }
  int32_t LineNum() const { return FLineNum; }
  void SetLineNum(int32_t Value) { FLineNum = Value; }

 private:
  std::u16string FText;
  int32_t FLineNum = 0;
};

class TgtPDFImageElement : public TgtPDFPageElement {
 public:
  TgtPDFImageElement() : TgtPDFPageElement(etImage) {}
  // The image data: JPEG when isJPEG, bitmap data otherwise.
  rtl::MemoryStream& Image() { return FImage; }
  double Width() const { return FWidth; }
  void SetWidth(double Value) { FWidth = Value; }
  double Height() const { return FHeight; }
  void SetHeight(double Value) { FHeight = Value; }
  double ScaledWidth() const { return FScaledWidth; }
  void SetScaledWidth(double Value) { FScaledWidth = Value; }
  double ScaledHeight() const { return FScaledHeight; }
  void SetScaledHeight(double Value) { FScaledHeight = Value; }
  bool isJPEG() const { return FIsJPEG; }
  void SetIsJPEG(bool Value) { FIsJPEG = Value; }

 private:
  rtl::MemoryStream FImage;
  double FWidth = 0, FHeight = 0, FScaledHeight = 0, FScaledWidth = 0;
  bool FIsJPEG = false;
};

// An image of the page that could not be converted: the others still are.
struct TgtPDFElementFailure {
  int32_t PageNum = 0;
  int32_t ImageNum = 0;  // the image's place among the page's images, from 1
  int32_t ObjNum = -1;   // its stream's object number; -1 for an inline image
  std::string Message;
  // "page 3, image 2 (object 45): " followed by the message, UTF-8.
  std::string Describe() const;
};

// Owns its elements: one deleted, extracted or cleared is freed.
class TgtPDFPageElementList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // rtl::ListError for an index outside the list.
  TgtPDFPageElement* GetItem(int32_t Index) const;
  int32_t Add(std::unique_ptr<TgtPDFPageElement> Element);
  void Delete(int32_t Index);
  // Takes the element out of the list and frees it; nothing for an element
  // the list does not hold.
  void Extract(TgtPDFPageElement* Element);
  void Clear() { FItems.clear(), FFailures.clear(); }
  // The images that gave no element, in page order.
  const std::vector<TgtPDFElementFailure>& Failures() const { return FFailures; }
  void AddFailure(TgtPDFElementFailure Failure) { FFailures.push_back(std::move(Failure)); }

 private:
  std::vector<std::unique_ptr<TgtPDFPageElement>> FItems;
  std::vector<TgtPDFElementFailure> FFailures;
};

}  // namespace pdf
