#include "pdf/fonts/gt_font.h"

#include "platform/rtl/codepage.h"

namespace pdf {

void TgtFont::SetFont(const std::string& FileName, int32_t Size, graphics::Color Color) {
  FFileName = FileName;
  FSize = Size;
  FColor = Color;
}

void TgtFont::SetFont(std::unique_ptr<rtl::MemoryStream> Stream, int32_t Size, graphics::Color Color) {
  FStream = std::move(Stream);
  FSize = Size;
  FColor = Color;
}

void TgtFont::SetStream(rtl::Stream& Value) {
  auto copy = std::make_unique<rtl::MemoryStream>();
  copy->CopyFrom(Value, 0);
  copy->SetPosition(0);
  FStream = std::move(copy);
}

graphics::Font TgtFont::ToGraphicsFont() const {
  graphics::Font f;
  f.SetName(rtl::MultiByteToWide(rtl::CP_ACP, FName));
  f.SetSize(FSize);
  f.SetStyle(FStyle);
  f.SetColor(FColor);
  return f;
}

}  // namespace pdf
