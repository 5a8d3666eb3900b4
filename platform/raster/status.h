#pragma once
// Results of the drawing layer. Every failed call raises GdipError, whose
// message is the status's name ("InvalidParameter", "OutOfMemory", ...), so
// callers and users see the same words the platform's own layer gives.
#include <string_view>

#include "platform/rtl/exceptions.h"

namespace raster {

enum class Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21,
};

// The status's name; "Unknown" for values outside the list.
std::string_view StatusName(Status status);

class GdipError : public rtl::Exception {
 public:
  explicit GdipError(Status status);
  Status GetStatus() const { return status_; }

 private:
  Status status_;
};

// Raises GdipError unless status is Ok.
void Check(Status status);
[[noreturn]] void Fail(Status status);

}  // namespace raster
