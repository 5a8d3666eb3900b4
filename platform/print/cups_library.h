#pragma once
// Internal to the print library: libcups, opened on the first printer
// question rather than when the program starts. Linking it brings in some
// twenty libraries (Kerberos, GnuTLS, Avahi, D-Bus...) whose loading cost
// every start about 25 ms, while most runs never print.
#include <cups/cups.h>

namespace print {

#define QUIRELLE_CUPS_FUNCTIONS(X)                                                                            \
  X(cupsAddOption) X(cupsCancelDestJob) X(cupsCopyDestInfo) X(cupsCreateDestJob) X(cupsEncryption)         \
  X(cupsFindDestDefault) X(cupsFindDestSupported) X(cupsFinishDestDocument) X(cupsFreeDestInfo)            \
  X(cupsFreeDests) X(cupsFreeOptions) X(cupsGetDestMediaByIndex) X(cupsGetDestMediaCount)                  \
  X(cupsGetDestMediaDefault) X(cupsGetDests2) X(cupsGetNamedDest) X(cupsServer) X(cupsStartDestDocument)   \
  X(cupsWriteRequestData) X(httpClose) X(httpConnect2) X(httpSetTimeout) X(ippContainsString)              \
  X(ippGetCount) X(ippGetInteger) X(ippGetResolution) X(ippGetString) X(ippPort)

struct CupsLibrary {
#define QUIRELLE_CUPS_FIELD(name) decltype(&::name) name = nullptr;
  QUIRELLE_CUPS_FUNCTIONS(QUIRELLE_CUPS_FIELD)
#undef QUIRELLE_CUPS_FIELD
};

// The library's functions, or null when libcups (or one of its functions)
// cannot be found: then there is no CUPS server to talk to.
const CupsLibrary* FindCups();

// The library's functions once FindCups() has found them (a connection has
// been made); calling it before is a programming error.
const CupsLibrary& Cups();

}  // namespace print
