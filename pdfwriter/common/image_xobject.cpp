#include "pdfwriter/common/image_xobject.h"

#include "pdfwriter/common/syntax.h"

namespace pdfwriter {

std::string ImageNameSuffix(int index, int position) {
  std::string suffix = std::to_string(index);
  if (position > 9) suffix += '_';
  return suffix + std::to_string(position);
}

std::string ImageDictionaryHead(int32_t objNo, std::string_view nameSuffix, int width, int height,
                                int bitsPerComponent) {
  std::string text = ObjectHeader(objNo);
  text += kCRLF;
  text += "<< /Type/XObject/Subtype/Image/Name/Img";
  text += nameSuffix;
  text += "/Width " + std::to_string(width) + "/Height " + std::to_string(height) + "/BitsPerComponent " +
          std::to_string(bitsPerComponent);
  return text;
}

std::string ImageDictionaryTail(int64_t length) { return "/Length " + std::to_string(length) + ">>\r\nstream\r\n"; }

std::string ImageObjectEnd() { return "\r\nendstream\r\nendobj\r\n"; }

bool ReadJpegHeader(std::string_view data, JpegHeaderInfo& info) {
  info = JpegHeaderInfo();
  auto byte = [&](size_t i) { return static_cast<uint8_t>(data[i]); };
  if (data.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  size_t pos = 2;
  while (pos + 4 <= data.size()) {
    if (byte(pos) != 0xFF) return false;
    const uint8_t marker = byte(pos + 1);
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
    const size_t length = (static_cast<size_t>(byte(pos + 2)) << 8) | byte(pos + 3);
    if (length < 2 || pos + 2 + length > data.size()) return false;
    const size_t body = pos + 4;
    // Frame headers are C0..CF except DHT (C4), JPG (C8) and DAC (CC).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 8) return false;
      info.Frame = marker;
      info.Precision = byte(body);
      info.Height = (byte(body + 1) << 8) | byte(body + 2);
      info.Width = (byte(body + 3) << 8) | byte(body + 4);
      info.Components = byte(body + 5);
      return info.Width > 0 && info.Components > 0;
    }
    if (marker == 0xEE && length >= 7 && data.substr(body, 5) == "Adobe") info.Adobe = true;
    pos += 2 + length;
  }
  return false;
}

std::string JpegColorSpace(const JpegHeaderInfo& info) {
  if (info.Components == 1) return "DeviceGray";
  if (info.Components == 4) return "DeviceCMYK";
  return "DeviceRGB";
}

std::string JpegDecodeEntry(const JpegHeaderInfo& info) {
  return info.Components == 4 && info.Adobe ? "/Decode [1 0 1 0 1 0 1 0]" : std::string();
}

bool JpegPassesThrough(const JpegHeaderInfo& info) {
  const bool huffman = info.Frame == 0xC0 || info.Frame == 0xC1 || info.Frame == 0xC2;
  const bool components = info.Components == 1 || info.Components == 3 || info.Components == 4;
  return huffman && components && info.Precision == 8 && info.Width > 0 && info.Height > 0;
}

}  // namespace pdfwriter
