#include "platform/raster/status.h"

#include <array>

namespace raster {

std::string_view StatusName(Status status) {
  static constexpr std::array<std::string_view, 22> kNames = {
      "Ok",          "GenericError",       "InvalidParameter",  "OutOfMemory",
      "ObjectBusy",  "InsufficientBuffer", "NotImplemented",    "Win32Error",
      "WrongState",  "Aborted",            "FileNotFound",      "ValueOverflow",
      "AccessDenied", "UnknownImageFormat", "FontFamilyNotFound", "FontStyleNotFound",
      "NotTrueTypeFont", "UnsupportedGdiplusVersion", "GdiplusNotInitialized", "PropertyNotFound",
      "PropertyNotSupported", "ProfileNotFound"};
  const auto i = static_cast<size_t>(status);
  return i < kNames.size() ? kNames[i] : std::string_view("Unknown");
}

GdipError::GdipError(Status status) : rtl::Exception(StatusName(status)), status_(status) {}

void Check(Status status) {
  if (status != Status::Ok) throw GdipError(status);
}

void Fail(Status status) { throw GdipError(status); }

}  // namespace raster
