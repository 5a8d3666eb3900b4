#pragma once
// Text strings, dates and the file identifier of generated files.
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/datetime.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/md5.h"

namespace pdfwriter {

// Two upper-case hexadecimal digits per byte.
using rtl::BytesToHex;

// "FEFF" and four upper-case hexadecimal digits per UTF-16 code unit: the
// body of a hex string, never encrypted.
std::string EncodeHexTextString(std::u16string_view text);

// Encrypts the bytes of a string for the object that holds it.
using StringEncryptor = std::function<std::string(std::string_view bytes)>;
// The body of a hex text string: EncodeHexTextString without an encryptor;
// with one, the same FE FF and UTF-16BE bytes encrypted, as hex, so that
// text outside the ANSI code page survives encryption.
std::string EncodeTextString(std::u16string_view text, const StringEncryptor& encrypt = {});

// The zone part of a date, "+05'30'" or "-03'30'", from the standard bias
// (minutes to add to local time to get UTC, rtl::StandardBiasMinutes()).
std::string ZoneOffsetText(int biasMinutes);
// "D:" + local time as yyyymmddhhnnss + ZoneOffsetText.
std::string CreationDateText(rtl::TDateTime localTime, int biasMinutes);
// CreationDateText of now in the system's zone.
std::string CurrentCreationDateText();

// MD5 of the file name's bytes followed directly by the time text's bytes:
// the same name and time always give the same identifier.
rtl::Md5Digest FileIdentifier(std::string_view fileNameBytes, std::string_view timeBytes);
// "/ID [<hex><hex>]" with the identifier twice.
std::string IdEntry(const rtl::Md5Digest& id);
// IdEntry of the identifier of the texts in the ANSI code page.
std::string GetIdASstring(std::u16string_view fileName, std::u16string_view timeText);

}  // namespace pdfwriter
