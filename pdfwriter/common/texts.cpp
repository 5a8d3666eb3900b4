#include "pdfwriter/common/texts.h"

#include <cstdlib>

#include "platform/rtl/codepage.h"

namespace pdfwriter {

namespace {
std::string TwoDigits(int value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}
}  // namespace

std::string EncodeHexTextString(std::u16string_view text) { return "FEFF" + rtl::CodeUnitsToHex(text); }

std::string EncodeTextString(std::u16string_view text, const StringEncryptor& encrypt) {
  if (!encrypt) return EncodeHexTextString(text);
  std::string bytes = "\xFE\xFF";
  for (char16_t c : text) {
    bytes += static_cast<char>(c >> 8);
    bytes += static_cast<char>(c & 0xFF);
  }
  return BytesToHex(encrypt(bytes));
}

std::string ZoneOffsetText(int biasMinutes) {
  // The sign comes from the bias itself, so a zone less than an hour west of
  // UTC still reads "-00'30'" rather than a sign inside the minutes.
  const int east = -biasMinutes;
  const int magnitude = std::abs(east);
  return std::string(east < 0 ? "-" : "+") + TwoDigits(magnitude / 60) + "'" + TwoDigits(magnitude % 60) + "'";
}

std::string CreationDateText(rtl::TDateTime localTime, int biasMinutes) {
  return "D:" + rtl::FormatDateTime(std::string_view("yyyymmddhhnnss"), localTime) + ZoneOffsetText(biasMinutes);
}

std::string CurrentCreationDateText() { return CreationDateText(rtl::Now(), rtl::StandardBiasMinutes()); }

rtl::Md5Digest FileIdentifier(std::string_view fileNameBytes, std::string_view timeBytes) {
  std::string joined(fileNameBytes);
  joined += timeBytes;
  return rtl::Md5(joined);
}

std::string IdEntry(const rtl::Md5Digest& id) {
  const std::string hex = BytesToHex(std::string_view(reinterpret_cast<const char*>(id.data()), id.size()));
  return "/ID [<" + hex + "><" + hex + ">]";
}

std::string GetIdASstring(std::u16string_view fileName, std::u16string_view timeText) {
  return IdEntry(FileIdentifier(rtl::WideToAnsi(fileName), rtl::WideToAnsi(timeText)));
}

}  // namespace pdfwriter
