#include "pdf/filters/filter_manager.h"

#include <algorithm>

#include "pdf/core/exceptions.h"
#include "pdf/filters/ascii.h"
#include "pdf/filters/ccitt.h"
#include "pdf/filters/dct.h"
#include "pdf/filters/flate.h"
#include "pdf/filters/jbig2/jbig2_stream.h"
#include "pdf/filters/jpx.h"
#include "pdf/filters/lzw.h"
#include "pdf/filters/run_length.h"

namespace pdf {

namespace {

const TgtPDDictionary* AsDict(const TgtPDBaseObject* AObject) {
  return AObject && AObject->IsDict() ? static_cast<const TgtPDDictionary*>(AObject) : nullptr;
}

// An integer parameter only from an integer object, else the default.
int64_t IntParam(const TgtPDDictionary* AParams, std::string_view AKey, int64_t ADefault) {
  const TgtPDBaseObject* value = AParams ? AParams->LookUp(AKey) : nullptr;
  return value && value->IsInteger() ? static_cast<const TgtPDInteger*>(value)->GetValue() : ADefault;
}

// A boolean parameter only from a boolean object, else the default.
bool BoolParam(const TgtPDDictionary* AParams, std::string_view AKey, bool ADefault) {
  const TgtPDBaseObject* value = AParams ? AParams->LookUp(AKey) : nullptr;
  return value && value->IsBoolean() ? static_cast<const TgtPDBoolean*>(value)->GetValue() : ADefault;
}

// Parameters beyond 32 bits cannot describe real rows: they count as not
// given, which the predictor then rejects.
int32_t Int32Param(const TgtPDDictionary* AParams, std::string_view AKey, int32_t ADefault) {
  const int64_t v = IntParam(AParams, AKey, ADefault);
  return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

bool Named(std::string_view AName, std::string_view AFull, std::string_view AShort) {
  return AName == AFull || (!AShort.empty() && AName == AShort);
}

}  // namespace

TgtCCITTParams ReadCCITTParams(const TgtPDBaseObject* AParams) {
  const TgtPDDictionary* p = AsDict(AParams);
  TgtCCITTParams r;
  r.K = IntParam(p, "K", r.K);
  r.EndOfLine = BoolParam(p, "EndOfLine", r.EndOfLine);
  r.EncodedByteAlign = BoolParam(p, "EncodedByteAlign", r.EncodedByteAlign);
  r.Columns = IntParam(p, "Columns", r.Columns);
  r.Rows = IntParam(p, "Rows", r.Rows);
  r.EndOfBlock = BoolParam(p, "EndOfBlock", r.EndOfBlock);
  r.BlackIs1 = BoolParam(p, "BlackIs1", r.BlackIs1);
  return r;
}

TgtStream* FindJBIG2Globals(const TgtPDDictionary& ADict) {
  // The full key only: an exact match, not the dictionary's folded lookup.
  const TgtPDBaseObject* parms = nullptr;
  for (int32_t i = ADict.GetLength() - 1; i >= 0; --i)
    if (ADict.GetKey(i) == "DecodeParms") {
      parms = ADict.GetValue(i);
      break;
    }
  if (parms && parms->IsArray()) {
    const TgtPDBaseObject* first = static_cast<const TgtPDArray*>(parms)->Get(0);
    parms = first && first->IsDict() ? first : nullptr;
  }
  const TgtPDDictionary* dict = AsDict(parms);
  const TgtPDBaseObject* globals = dict ? dict->LookUp("JBIG2Globals") : nullptr;
  return globals && globals->IsStream() ? static_cast<const TgtPDStream*>(globals)->GetStream() : nullptr;
}

bool DecodesToImage(const TgtPDDictionary* ADict) {
  const TgtPDBaseObject* filter = ADict ? ADict->LookUp("Filter") : nullptr;
  const auto image = [](const TgtPDBaseObject* name) {
    if (!name || !name->IsName()) return false;
    const std::string_view n = static_cast<const TgtPDName*>(name)->GetValue();
    return Named(n, "DCTDecode", "DCT") || Named(n, "JPXDecode", "") || Named(n, "JBIG2Decode", "") ||
           Named(n, "CCITTFaxDecode", "CCF");
  };
  if (filter && filter->IsArray()) {
    const auto* names = static_cast<const TgtPDArray*>(filter);
    for (int32_t i = 0; i < names->GetLength(); ++i)
      if (image(names->Get(i))) return true;
    return false;
  }
  return image(filter);
}

TgtFilterStream* TgtPDFilterManager::MakeFilter(std::string_view AName, const TgtPDBaseObject* AParams,
                                                TgtStream* ASource, const TgtPDDictionary* ADict) {
  const TgtPDDictionary* p = AsDict(AParams);
  if (Named(AName, "FlateDecode", "Fl"))
    return new TgtFlateStream(ASource, Int32Param(p, "Predictor", 1), Int32Param(p, "Columns", 1),
                              Int32Param(p, "Colors", 1), Int32Param(p, "BitsPerComponent", 8), true);
  if (Named(AName, "ASCIIHexDecode", "AHx")) return new TgtASCIIHexStream(ASource);
  if (Named(AName, "ASCII85Decode", "A85")) return new TgtASCII85Stream(ASource, true);
  if (Named(AName, "LZWDecode", "LZW"))
    return new TgtLZWStream(ASource, true, Int32Param(p, "Predictor", 1), Int32Param(p, "Columns", 1),
                            Int32Param(p, "Colors", 1), Int32Param(p, "BitsPerComponent", 8),
                            Int32Param(p, "EarlyChange", 1));
  if (Named(AName, "RunLengthDecode", "RL")) return new TgtRunLengthStream(ASource, true);
  if (Named(AName, "CCITTFaxDecode", "CCF")) {
    const TgtCCITTParams c = ReadCCITTParams(p);
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return new TgtCCITTStream(ASource, true, c.BlackIs1, c.EndOfBlock, clamp(c.Rows), clamp(c.Columns),
                              c.EncodedByteAlign, c.EndOfLine, clamp(c.K));
  }
  if (Named(AName, "DCTDecode", "DCT")) {
    // A value beyond 32 bits counts as not given.
    const int64_t transform = IntParam(p, "ColorTransform", -1);
    return new TgtDCTStream(ASource, transform < INT32_MIN || transform > INT32_MAX ? -1 : static_cast<int32_t>(transform),
                            true);
  }
  if (Named(AName, "JPXDecode", "")) return new TgtJPXStream(ASource, true);
  if (Named(AName, "JBIG2Decode", "")) {
    TgtStream* globals = ADict ? FindJBIG2Globals(*ADict) : nullptr;
    return new TgtJBIG2Stream(ASource, globals, true, true);
  }
  return TgtEOFStream::Over(ASource);
}

std::unique_ptr<TgtPDStream> TgtPDFilterManager::GetFilter(std::unique_ptr<TgtPDDictionary>& ADict,
                                                           TgtStream* AStream) {
  if (!ADict) throw ExInvalidObject();
  if (!AStream) throw ExInvalidStream();
  TgtPDObjectPtr filter = ADict->LookUpClone("Filter");
  if (filter->IsNull()) filter = ADict->LookUpClone("F");
  TgtPDObjectPtr params = ADict->LookUpClone("DecodeParms");
  if (params->IsNull()) params = ADict->LookUpClone("DP");
  if (params->IsArray()) {
    // An empty array, or one that starts with an empty dictionary, is dropped
    // whole.
    auto* array = static_cast<TgtPDArray*>(params.get());
    const TgtPDBaseObject* first = array->Get(0);
    if (array->GetLength() == 0 || (first && first->IsDict() && static_cast<const TgtPDDictionary*>(first)->GetLength() == 0))
      params = std::make_unique<TgtPDNull>();
  }

  TgtStream* top = nullptr;
  if (filter->IsNull() && params->IsNull()) {
    top = AStream;
  } else if (filter->IsName("Crypt")) {
    top = AStream;  // decrypted (or left as it is) by the object's reader
  } else if (filter->IsName()) {
    top = MakeFilter(static_cast<TgtPDName*>(filter.get())->GetValue(), params.get(), AStream, ADict.get());
  } else if (filter->IsArray()) {
    auto* names = static_cast<TgtPDArray*>(filter.get());
    auto* paramArray = params->IsArray() ? static_cast<TgtPDArray*>(params.get()) : nullptr;
    top = AStream;
    for (int32_t i = 0; i < names->GetLength(); ++i) {
      TgtPDObjectPtr name = names->GetClone(i);
      if (!name->IsName()) {
        top = TgtEOFStream::Over(top);
        break;
      }
      if (i == 0 && name->IsName("Crypt")) continue;
      TgtPDObjectPtr param = paramArray ? paramArray->GetClone(i) : nullptr;
      top = MakeFilter(static_cast<TgtPDName*>(name.get())->GetValue(), param.get(), top, ADict.get());
    }
  } else {
    return nullptr;
  }
  return std::make_unique<TgtPDStream>(TgtStreamRef(top), std::move(ADict));
}

}  // namespace pdf
