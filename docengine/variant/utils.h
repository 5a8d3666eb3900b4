#pragma once
// The second engine's utilities: the main engine's helpers under this
// namespace, plus what only this engine has (hexadecimal byte texts, the
// table of installed font names by blank-free name, the ANSI CR LF trim and
// the MD5 / RC4 toolbox).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docengine/document_engine.h"
#include "docengine/engine_base.h"
#include "docengine/ext_mem_stream.h"
#include "docengine/md5.h"
#include "docengine/utils.h"
#include "docengine/wide_strings.h"
#include "platform/rtl/hex.h"
#include "platform/rtl/md5.h"
#include "platform/rtl/rc4.h"

namespace rtl {
class StringList;
}

namespace variant {

using docengine::EFileCreateError;
using docengine::EInvalidEngineState;
using docengine::EInvalidPageNumber;
using docengine::EUnsupportedGraphics;
using docengine::ExInvalidImageFormat;
using docengine::TgtBaseComponent;
using docengine::TgtExtMemStream;
using docengine::TgtMD5;
using docengine::TgtMD5Digest;
using docengine::TgtPoint;
using docengine::TgtRect;
using docengine::TgtUnitType;
using docengine::TSize;
using docengine::TWideStrings;

// The screen values: the fixed reference screen's, so they read 96 and
// 96 / 72 before any engine exists as well as after.
using docengine::PixelsPerPoint;
using docengine::PixelsToPoints;
using docengine::PointsToPixels;
using docengine::ScreenDpi;

using docengine::AnsiToHex;
using docengine::ColorToHexRGB;
using docengine::ColorToPDFRGB;
using docengine::DegToRadian;
using docengine::EscapePDFString;
using docengine::FindPathEnd;
using docengine::FloatToTextDot;
using docengine::FloatToTextFDot;
using docengine::FreeAndNilObject;
using docengine::GetFontCharsets;
using docengine::GetTextExtent;
using docengine::HexToColorComponent;
using docengine::IfThenInt;
using docengine::JustifyText;
using docengine::MakeGtRect;
using docengine::MidText;
using docengine::PixelsPerUnit;
using docengine::PosFrom;
using docengine::RadianToDeg;
using docengine::ReplaceAllText;
using docengine::ReverseText;
using docengine::RightText;
using docengine::ScaleGtRect;
using docengine::SysColorToRGB;
using docengine::UnicodeToHex;

// True when every character is a hexadecimal digit; the empty text is.
using rtl::IsHexText;
// 0 with value = the number the last two digits make (0 for the empty
// text); -1 with value 0 for a text that is not hexadecimal.
inline int HexTextToByte(std::u16string_view text, uint8_t& value) { return rtl::HexToByte(text, value); }

// Drops one final CR LF of an ANSI (byte) text; any other text is kept.
std::string TrimTrailingCRLF(std::string_view text);

// Installed families as name=value entries, the name being the family with
// every blank removed: a later family with the same blank-free name replaces
// the earlier one. Built on the first call from the platform's font
// enumeration and kept for the life of the process.
const rtl::StringList& GetFontNameList();
// The same table for a list of families, in their order.
void FillFontNameList(rtl::StringList& list, const std::vector<std::u16string>& families);

// MD5 and RC4 on buffers the caller owns, over the program's one MD5 and one
// RC4. The class holds nothing.
class TgtCryptStream {
 public:
  using MD5Context = rtl::Md5Context;
  using MD5Digest = rtl::Md5Digest;
  using RC4State = rtl::Rc4State;

  static void MD5Init(MD5Context& context) { rtl::Md5Init(context); }
  static void MD5Update(MD5Context& context, const void* bytes, size_t count) {
    rtl::Md5Update(context, bytes, count);
  }
  // Writes the digest and wipes the context.
  static void MD5Final(MD5Context& context, MD5Digest& digest) { rtl::Md5Final(context, digest); }
  // A key length outside 1..256 leaves the state as it was and reports nothing.
  static void RC4Init(RC4State& state, const void* key, size_t length);
  // Both indices start at 0 at every call; the working table stays as the
  // call leaves it, the copy after the key schedule lets a caller restore it.
  static void RC4Crypt(RC4State& state, const void* in, size_t count, void* out) {
    rtl::Rc4Crypt(state, in, count, out);
  }
  // 32-bit rotation to the left by count modulo 32.
  static uint32_t Rot(uint32_t value, int count);
  static int64_t GetSize() { return 0; }
};

}  // namespace variant
