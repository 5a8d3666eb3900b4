#include "pdf/core/reader.h"

#include "pdf/core/exceptions.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"

namespace pdf {

TgtPDReader::~TgtPDReader() {
  FXRef.reset();
  FStream.reset();
}

void TgtPDReader::LoadFromFile(const std::u16string& Filename) {
  if (!rtl::FileExists(Filename)) throw ExFileNotFound();
  std::unique_ptr<rtl::Stream> file;
  try {
    file = std::make_unique<rtl::FileStream>(Filename, rtl::fmOpenRead | rtl::fmShareExclusive);
  } catch (const rtl::Exception&) {
    throw ExFileOpenError();
  }
  // Kept before the load: on a failure the table's stream still reads it.
  FOwnedFile = std::move(file);
  LoadFromStream(FOwnedFile.get());
}

void TgtPDReader::LoadFromStream(rtl::Stream* Stream) {
  FXRef.reset();
  FFile = Stream;
  FStream.reset(new TgtFileStream(*Stream, 0, Stream->Size(), false));
  FXRef = std::make_unique<TgtPDXRef>(FParentDoc, static_cast<TgtBaseStream*>(FStream.get()));
  FXRef->GenerateTable();
}

TgtPDObjectPtr TgtPDReader::Fetch(int32_t ObjectNumber) {
  if (!FXRef) return nullptr;
  TgtPDObjectPtr o = FXRef->Fetch(ObjectNumber);
  if (!o || o->IsError()) return nullptr;
  o->SetIsWritten(false);
  return o;
}

std::unique_ptr<TgtPDDictionary> TgtPDReader::GetTrailer() const {
  if (!FXRef || !FXRef->GetTrailorDict()) return nullptr;
  return FXRef->GetTrailorDict()->CopyInOrder();
}

}  // namespace pdf
