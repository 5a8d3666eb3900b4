#pragma once
// The sRGB colour profile that PDF/A files embed (Debian's icc-profiles-free
// sRGB.icc, zlib licence: ICC 2.x display class, RGB data, XYZ connection
// space), compiled into the program, and the stream object that carries it.
#include <cstdint>
#include <string_view>

#include "pdfwriter/common/patterns.h"

namespace pdfwriter {

class ObjectWriter;

// The profile's bytes as installed when the program was built.
std::string_view SRGBProfile();

// Object `number`: "<</Range[ 0 1 0 1 0 1]/Alternate/DeviceRGB/Length n/N 3>>"
// with the profile as its uncompressed data (encrypted for the object when
// an encryptor is given).
void WriteProfileStream(ObjectWriter& writer, int32_t number, const StreamEncryptor& encrypt);

}  // namespace pdfwriter
