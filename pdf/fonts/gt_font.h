#pragma once
// The plain description of a font that callers hand to the PDF font
// constructors and to page text drawing: name, size, style, colour, an
// optional font program as a file or a stream, the simple-font encoding and
// an auto-size switch.
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/core/object.h"
#include "platform/graphics/font.h"
#include "platform/rtl/streams.h"

namespace pdf {

// The simple-font encoding of a description.
enum : uint8_t { feWinAnsi = 0, feMacRoman = 1, feMacExpert = 2, feStandard = 3, fePDFDoc = 4 };

class TgtFont : public TgtObject {
 public:
  // "Arial", 8 pt, no style, colour 0, no program, WinAnsi, no auto size.
  TgtFont() = default;
  TgtFont(std::string Name, int32_t Size, graphics::FontStyles Style, graphics::Color Color)
      : FName(std::move(Name)), FSize(Size), FStyle(Style), FColor(Color) {}

  // A program file, with size and colour.
  void SetFont(const std::string& FileName, int32_t Size, graphics::Color Color);
  // A program in a stream, which the description takes over.
  void SetFont(std::unique_ptr<rtl::MemoryStream> Stream, int32_t Size, graphics::Color Color);

  const std::string& Name() const { return FName; }
  void SetName(std::string Value) { FName = std::move(Value); }
  int32_t Size() const { return FSize; }
  void SetSize(int32_t Value) { FSize = Value; }
  graphics::FontStyles Style() const { return FStyle; }
  void SetStyle(graphics::FontStyles Value) { FStyle = Value; }
  graphics::Color Color() const { return FColor; }
  void SetColor(graphics::Color Value) { FColor = Value; }
  // The program stream, or nullptr.
  rtl::MemoryStream* Stream() const { return FStream.get(); }
  // Copies the whole stream (from its start) into the description's own
  // memory stream and rewinds that.
  void SetStream(rtl::Stream& Value);
  const std::string& FileName() const { return FFileName; }
  void SetFileName(std::string Value) { FFileName = std::move(Value); }
  uint8_t Encoding() const { return FEncoding; }
  void SetEncoding(uint8_t Value) { FEncoding = Value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value) { FAutoSize = Value; }

  // The framework font of the same name, size (points at 96 pixels per
  // inch), style and colour.
  graphics::Font ToGraphicsFont() const;

 private:
  std::string FName = "Arial";
  int32_t FSize = 8;
  graphics::FontStyles FStyle;
  graphics::Color FColor = 0;
  std::unique_ptr<rtl::MemoryStream> FStream;
  std::string FFileName;
  uint8_t FEncoding = feWinAnsi;
  bool FAutoSize = false;
};

}  // namespace pdf
