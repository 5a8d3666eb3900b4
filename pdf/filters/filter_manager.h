#pragma once
// Builds a stream's chain of filter streams from its dictionary's /Filter
// (or /F) and /DecodeParms (or /DP): the first filter named is applied
// first to the raw data.
#include <memory>
#include <string_view>

#include "pdf/core/containers.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/filter_stream.h"

namespace pdf {

class TgtPDFilterManager {
 public:
  // A stream object over the top of the chain, or nullptr when /Filter is
  // neither a name nor an array (an absent /Filter with parameters
  // included). On success the answer takes over ADict and the caller's
  // reference to AStream; on nullptr both stay with the caller. A missing
  // dictionary raises ExInvalidObject, a missing stream ExInvalidStream.
  // A /Crypt filter at the head of the chain adds nothing: the object's
  // reader has decrypted the data (or left it as stored) beneath it.
  static std::unique_ptr<TgtPDStream> GetFilter(std::unique_ptr<TgtPDDictionary>& ADict, TgtStream* AStream);

  // One filter stream (one reference, the caller's) for one filter name over
  // ASource, which it takes over. AParams counts only when it is a
  // dictionary; ADict is the stream dictionary. Unknown names, and JBIG2
  // (not decoded yet), give an end-of-data stream.
  static TgtFilterStream* MakeFilter(std::string_view AName, const TgtPDBaseObject* AParams, TgtStream* ASource,
                                     const TgtPDDictionary* ADict);
};

// The CCITT fax parameters, read with the typed-parameter rule.
struct TgtCCITTParams {
  int64_t K = 0;
  bool EndOfLine = false;
  bool EncodedByteAlign = false;
  int64_t Columns = 1728;
  int64_t Rows = 0;
  bool EndOfBlock = true;
  bool BlackIs1 = false;
};
TgtCCITTParams ReadCCITTParams(const TgtPDBaseObject* AParams);

// /JBIG2Globals of the stream dictionary's /DecodeParms (or of its first
// element when it is an array starting with a dictionary), when that is a
// stream object: its data stream (borrowed), else nullptr.
TgtStream* FindJBIG2Globals(const TgtPDDictionary& ADict);

// Whether the stream dictionary's /Filter names an image coding (DCT, JPX,
// JBIG2 or CCITT fax): such data decodes to image samples, never to
// operators, so a content stream that claims one is not decoded at all.
bool DecodesToImage(const TgtPDDictionary* ADict);

}  // namespace pdf
