#include "pdf/core/writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf/core/base_doc.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_stream.h"
#include "pdf/filters/security/crypt_stream.h"
#include "platform/rtl/deflate.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

// The header with its version raised to Source ("2.0") where Source is the
// higher: readers take the header's version as the features to expect, so
// a file is never saved as older than it was opened. A header that states no
// version of the "%PDF-M.m" form stays as it is.
std::string HeaderAtLeast(const std::string& Header, const std::string& Source) {
  auto version = [](const std::string& s, size_t at) {
    return s.size() >= at + 3 && std::isdigit(static_cast<uint8_t>(s[at])) && s[at + 1] == '.' &&
           std::isdigit(static_cast<uint8_t>(s[at + 2]));
  };
  if (Header.rfind("%PDF-", 0) != 0 || !version(Header, 5) || !version(Source, 0)) return Header;
  if (Source.compare(0, 3, Header, 5, 3) <= 0) return Header;
  std::string raised = Header;
  raised.replace(5, 3, Source, 0, 3);
  return raised;
}

bool OutputEncrypted(const TgtPDBaseDoc* doc) { return doc && doc->OutputEncrypted(); }

// The raw text of the information dictionary's /CreationDate, from which
// the output's file identifier and keys are derived; empty without one.
// Looked up without making an information dictionary.
std::string CreationDateOf(TgtPDBaseDoc* doc) {
  const TgtPDDictionary* trailer = doc ? doc->GetTrailer() : nullptr;
  const TgtPDBaseObject* info = trailer ? trailer->LookUp("Info") : nullptr;
  if (!info || !info->IsDict()) return {};
  const TgtPDBaseObject* date = static_cast<const TgtPDDictionary*>(info)->LookUp("CreationDate");
  if (!date || !date->IsString()) return {};
  return static_cast<const TgtPDString*>(date)->GetHexToString();
}

// The encryptor of a full save: made from the output settings; the keys it
// derives are kept in those settings, so every encryptor of one save (and
// the Encrypt dictionary) has the same ones.
std::unique_ptr<TgtEncrypt> OutputEncryptor(TgtPDBaseDoc* doc) {
  if (!OutputEncrypted(doc)) return nullptr;
  return std::make_unique<TgtEncrypt>(std::string(), CreationDateOf(doc), doc->UserEncryptionSettings(), cryptRC4, 0,
                                      0, 0);
}

bool IsNameValue(const TgtPDBaseObject* o, std::string_view name);

// How a save encrypts. A full save uses the output settings. An update of
// an encrypted file uses the file's own key and crypt filters, and leaves
// its Encrypt dictionary and /ID alone: the objects it does not rewrite stay
// encrypted with them. So does a full save whose output settings are still
// those of the open: the file keeps its protection as it was.
class OutputCrypt {
 public:
  // nullptr when the output is not encrypted. An update cannot bring
  // encryption to a plain file (its old objects would read as encrypted),
  // and a file whose password check failed is not written.
  static std::unique_ptr<OutputCrypt> For(TgtPDBaseDoc* doc, bool update) {
    if (!doc) return nullptr;
    if (doc->GetIsEncrypted() && !doc->UserEncryptionSettings()) throw ExInvalidPassword();
    if (!OutputEncrypted(doc)) return nullptr;
    auto crypt = std::make_unique<OutputCrypt>();
    if (update || doc->KeepsFileEncryption()) {
      if (!doc->GetIsEncrypted())
        throw EPDFProcessor(std::u16string(u"An update cannot encrypt a file that is not encrypted"));
      crypt->doc_ = doc;
    } else {
      crypt->encryptor_ = OutputEncryptor(doc);
    }
    return crypt;
  }

  bool Strings() const { return !doc_ || doc_->FileEncryptsStrings(); }
  bool Stream(const TgtPDDictionary& dict) const {
    if (doc_) return doc_->FileEncryptsStream(dict);
    return !IsNameValue(dict.LookUp("Type"), "XRef") && !HasIdentityCryptFilter(dict);
  }
  std::string Encrypt(std::string_view plain, int32_t num, int32_t gen) const {
    if (doc_) return doc_->EncryptWithFileKey(plain, num, gen);
    std::string out;
    encryptor_->EncryptBuffer(plain, out, gen, num);
    return out;
  }

 private:
  TgtPDBaseDoc* doc_ = nullptr;
  std::unique_ptr<TgtEncrypt> encryptor_;
};

// A signature's /Contents stays in clear: the signed bytes are the file's.
bool IsSignatureDict(const TgtPDDictionary& d) {
  const TgtPDBaseObject* type = d.LookupRefObj("Type");
  return (type && (type->IsName("Sig") || type->IsName("DocTimeStamp"))) || d.LookupRefObj("ByteRange");
}

bool IsContainer(const TgtPDBaseObject* o) { return o->IsDict() || o->IsArray() || o->IsStream(); }

TgtPDBaseDoc* DocOf(const TgtPDBaseObject* o) {
  if (o->IsDict()) return static_cast<const TgtPDDictionary*>(o)->GetParentDoc();
  if (o->IsArray()) return static_cast<const TgtPDArray*>(o)->GetParentDoc();
  if (o->IsStream()) {
    const TgtPDDictionary* d = static_cast<const TgtPDStream*>(o)->GetDict();
    return d ? d->GetParentDoc() : nullptr;
  }
  return nullptr;
}

std::string Num(int64_t v) { return gtMethods::IntToStrSafe(v); }

void Put(TgtStream* s, std::string_view text) {
  if (!text.empty()) s->Write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

// All bytes a stream yields from where it stands, read straight into the
// result in growing blocks: most objects are small, and a fixed 64 KiB
// buffer per stream cost more than the data.
std::string ReadAll(TgtStream* s) {
  // Read through one block per thread that is never cleared: most streams
  // of a save are a few hundred bytes, and a string grown to take a read
  // would zero a whole block for each of them.
  constexpr uint32_t kBlock = 64 * 1024;
  thread_local const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
  // A decrypted stream is already whole in its decryptor: taken over, it is
  // neither copied nor held twice while the copy grows.
  if (s->GetType() == stCrypt) return static_cast<TgtCryptStream*>(s)->Decryptor().TakeRest();
  std::string out;
  while (const uint32_t n = s->Read(block.get(), kBlock)) out.append(reinterpret_cast<const char*>(block.get()), n);
  return out;
}

bool IsNameValue(const TgtPDBaseObject* o, std::string_view name) { return o && o->IsName() && o->IsName(name); }

// /Length as a direct integer in place (the other entries keep their
// order), added when missing.
void SetLength(TgtPDDictionary* dict, int64_t length) {
  for (int32_t i = dict->GetLength() - 1; i >= 0; --i) {
    if (dict->GetKey(i) != "Length") continue;
    const TgtPDBaseObject* v = dict->GetValueRefObj(i);
    if (v && v->IsInteger() && static_cast<const TgtPDInteger*>(v)->GetValue() == length) return;
    dict->SetValue(i, std::make_unique<TgtPDInteger>(length));
    return;
  }
  const bool changed = dict->IsChanged();
  dict->Add("Length", std::make_unique<TgtPDInteger>(length));
  dict->SetIsChanged(changed);
}

void RemoveKey(TgtPDDictionary* dict, std::string_view key) {
  if (dict->LookupRefObj(key)) dict->Remove(key);
}

// One save's traversal: every object on the work stack has been numbered
// and marked written (pre-order); it is written once all the objects it
// references are (post-order).
class GraphWriter {
 public:
  GraphWriter(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef, bool WriteDirectRoot = true)
      : FStream(Stream), FOnlyChanged(OnlyChanged), FXRef(XRef), FWriteDirectRoot(WriteDirectRoot) {}
  // Strings and streams written are encrypted through this (the caller's).
  void SetCrypt(const OutputCrypt* Crypt) { FCrypt = Crypt; }

  int64_t Run(TgtPDBaseObject* Root);
  // The text of a value inside a container being written.
  void Inline(const TgtPDBaseObject* v, TgtPDBaseDoc* doc, std::string& out) const;

 private:
  struct Frame {
    TgtPDBaseObject* obj;
    TgtPDBaseDoc* doc;
    std::vector<TgtPDIndirectRef*> refs;
    size_t next = 0;
    TgtPDBaseObject* child = nullptr;  // the target being written on the frame above
  };

  Frame Begin(TgtPDBaseObject* o);
  int64_t Finish(Frame& f);
  int64_t FinishStream(Frame& f);
  static void MarkChanged(TgtPDBaseObject* o);
  static bool Changed(const TgtPDBaseObject* o);
  void Header(const TgtPDBaseObject* o, std::string& out) const;
  // The key numbers of what o's text holds: its own, or for a direct object
  // those of the object it was reached from.
  void KeyOf(const TgtPDBaseObject* o) const;
  std::string Encrypted(std::string_view plain) const;
  void WriteIndirectString(TgtPDString* s);

  TgtStream* FStream;
  bool FOnlyChanged;
  TgtPDXRef* FXRef;
  bool FWriteDirectRoot;
  const OutputCrypt* FCrypt = nullptr;
  mutable int32_t FKeyNum = 0, FKeyGen = 0;
  mutable bool FPlainContents = false;
};

void GraphWriter::KeyOf(const TgtPDBaseObject* o) const {
  if (o->IsDirect()) {
    FKeyNum = static_cast<int32_t>(o->ValidObjNumber());
    FKeyGen = 0;
  } else {
    FKeyNum = o->GetObjNumber();
    FKeyGen = std::max(o->GetGenNumber(), 0);
  }
}

std::string GraphWriter::Encrypted(std::string_view plain) const { return FCrypt->Encrypt(plain, FKeyNum, FKeyGen); }

void GraphWriter::WriteIndirectString(TgtPDString* s) {
  if (FOnlyChanged && !s->IsChanged()) return;
  if (!FOnlyChanged) {
    const int32_t number = FXRef->GetLastObjectNumber() + 1;
    FXRef->SetLastObjectNumber(number);
    s->SetObjNumber(number);
    s->SetGenNumber(0);
  }
  s->SetIsWritten(true);
  std::string text;
  Header(s, text);
  KeyOf(s);
  text += "<" + gtMethods::TextToHex(Encrypted(s->Bytes())) + ">\r\nendobj\r\n";
  Put(FStream, text);
}

void GraphWriter::MarkChanged(TgtPDBaseObject* o) {
  o->SetIsChanged(true);
  if (o->IsStream())
    if (TgtPDDictionary* d = static_cast<TgtPDStream*>(o)->GetDict()) d->SetIsChanged(true);
}

bool GraphWriter::Changed(const TgtPDBaseObject* o) {
  if (o->IsChanged()) return true;
  if (!o->IsStream()) return false;
  const TgtPDDictionary* d = static_cast<const TgtPDStream*>(o)->GetDict();
  return d && d->IsChanged();
}

GraphWriter::Frame GraphWriter::Begin(TgtPDBaseObject* o) {
  Frame f{o, DocOf(o), {}};
  // An update writes a page-tree node only when something below it changed.
  if (FOnlyChanged && o->IsDict() && o->IsDict("Pages")) o->SetIsChanged(false);
  if (!o->IsDirect()) {
    o->SetIsWritten(true);
    // A full save numbers in the order the objects are reached; an update
    // keeps every number.
    if (!FOnlyChanged) {
      const int32_t number = FXRef->GetLastObjectNumber() + 1;
      FXRef->SetLastObjectNumber(number);
      o->SetObjNumber(number);
      o->SetGenNumber(0);
    }
  }
  if (o->IsDict()) {
    static_cast<TgtPDDictionary*>(o)->GetIndirectRefs(f.refs);
  } else if (o->IsArray()) {
    static_cast<TgtPDArray*>(o)->GetIndirectRefs(f.refs);
  } else if (o->IsStream()) {
    if (const TgtPDDictionary* d = static_cast<TgtPDStream*>(o)->GetDict()) d->GetIndirectRefs(f.refs);
  }
  return f;
}

int64_t GraphWriter::Run(TgtPDBaseObject* Root) {
  if (!FStream) throw ExInvalidStream();
  if (!IsContainer(Root)) return Root->SaveToStream(FStream, FOnlyChanged, FXRef);
  if (!Root->IsDirect() && Root->IsWritten()) return 0;  // reached from an earlier root
  if (!Root->IsDirect() && !FXRef) throw ExInvalidObject();
  std::vector<Frame> stack;
  stack.push_back(Begin(Root));
  int64_t rootBytes = 0;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.child) {
      if (Changed(f.child)) MarkChanged(f.obj);
      f.child = nullptr;
    }
    TgtPDBaseObject* next = nullptr;
    while (f.doc && f.next < f.refs.size()) {
      const int32_t number = f.refs[f.next++]->GetObjNumber();
      if (f.doc->IsObjectWritten(number)) continue;
      // An update writes changed objects only, and only objects in memory
      // can have changed: it never reads the rest of the file.
      TgtPDBaseObject* target = FOnlyChanged ? f.doc->FindLoaded(number) : f.doc->GetObject(number);
      if (!target) continue;
      target->SetValidObjNumber(static_cast<uint32_t>(f.obj->IsDirect() ? static_cast<int64_t>(f.obj->ValidObjNumber())
                                                                         : f.obj->GetObjNumber()));
      if (IsContainer(target)) {
        next = target;
        break;
      }
      if (FCrypt && FCrypt->Strings() && target->IsString())
        WriteIndirectString(static_cast<TgtPDString*>(target));
      else
        target->SaveToStream(FStream, FOnlyChanged, FXRef);
      if (target->IsChanged()) MarkChanged(f.obj);
    }
    if (next) {
      f.child = next;
      stack.push_back(Begin(next));  // f is not used past this point
      continue;
    }
    // A direct root outside any container (a trailer's direct /Info) has
    // its targets written but no place of its own in the body.
    const bool skipText = stack.size() == 1 && f.obj->IsDirect() && !FWriteDirectRoot;
    const int64_t n = skipText ? 0 : Finish(f);
    if (stack.size() == 1) rootBytes = n;
    stack.pop_back();
  }
  return rootBytes;
}

void GraphWriter::Inline(const TgtPDBaseObject* v, TgtPDBaseDoc* doc, std::string& out) const {
  if (!v) return;
  switch (v->GetType()) {
    case otIndirectRef: {
      int32_t number = v->GetObjNumber(), gen = v->GetGenNumber();
      if (doc && doc->IsObjectWritten(number)) {
        if (const TgtPDBaseObject* target = doc->FindLoaded(number)) {
          number = target->GetObjNumber();
          gen = target->GetGenNumber();
        }
      } else if (doc && !FOnlyChanged) {
        // The target could not be loaded: its old number would name another
        // object of the new file.
        out += "null";
        return;
      }
      out += Num(number);
      out += ' ';
      out += Num(std::max(gen, 0));
      out += " R";
      return;
    }
    case otArray: {
      const auto* a = static_cast<const TgtPDArray*>(v);
      TgtPDBaseDoc* d = a->GetParentDoc() ? a->GetParentDoc() : doc;
      out += "[ ";
      for (const auto& e : a->Store()->Elements()) {
        if (!e) continue;
        Inline(e.get(), d, out);
        out += ' ';
      }
      out += ']';
      return;
    }
    case otDict: {
      const auto* dict = static_cast<const TgtPDDictionary*>(v);
      TgtPDBaseDoc* d = dict->GetParentDoc() ? dict->GetParentDoc() : doc;
      const bool signature = FCrypt && IsSignatureDict(*dict);
      out += "<<";
      for (const auto& [key, value] : dict->Store().Entries()) {
        out += '/';
        out += EncodeName(key);
        out += ' ';
        if (!value) {
          out += "null ";
          continue;
        }
        FPlainContents = signature && key == "Contents";
        Inline(value.get(), d, out);
        FPlainContents = false;
        out += ' ';
      }
      out += ">>";
      return;
    }
    case otStream: {
      // No stream lives inside another object; its dictionary stands in.
      if (const TgtPDDictionary* d = static_cast<const TgtPDStream*>(v)->GetDict()) Inline(d, doc, out);
      return;
    }
    case otString:
      if (FCrypt && FCrypt->Strings() && !FPlainContents) {
        // An empty string is encrypted as it is (RC4 keeps it empty).
        const auto* str = static_cast<const TgtPDString*>(v);
        out += '<';
        out += gtMethods::TextToHex(Encrypted(str->Bytes()));
        out += '>';
        return;
      }
      out += SimpleText(*v);
      return;
    default: {
      // What a damaged file's repair kept in a value's place (an operator
      // token, an error) has no text: a key written without its value
      // would take the next key as its value.
      const std::string text = SimpleText(*v);
      out += text.empty() ? "null" : text;
    }
  }
}

void GraphWriter::Header(const TgtPDBaseObject* o, std::string& out) const {
  const int32_t gen = std::max(o->GetGenNumber(), 0);
  FXRef->SetEntry(o->GetObjNumber(),
                  TgtPDXRefEntry(static_cast<uint32_t>(FStream->GetPosition()), static_cast<uint32_t>(gen), xeUnCompressed));
  out += Num(o->GetObjNumber());
  out += ' ';
  out += Num(gen);
  out += " obj\r\n";
}

int64_t GraphWriter::Finish(Frame& f) {
  TgtPDBaseObject* o = f.obj;
  if (o->IsStream()) return FinishStream(f);
  if (FOnlyChanged && !o->IsChanged()) return 0;
  std::string text;
  if (!o->IsDirect()) Header(o, text);
  if (FCrypt) KeyOf(o);
  Inline(o, f.doc, text);
  if (!o->IsDirect()) text += "\r\nendobj\r\n";
  Put(FStream, text);
  return static_cast<int64_t>(text.size());
}

int64_t GraphWriter::FinishStream(Frame& f) {
  auto* s = static_cast<TgtPDStream*>(f.obj);
  if (!s->GetDict()) s->SetDict(std::make_unique<TgtPDDictionary>(f.doc));
  TgtPDDictionary* dict = s->GetDict();
  const bool changed = Changed(s);
  s->SetIsChanged(changed);
  if (FOnlyChanged && !changed) return 0;

  TgtStream* source = s->GetStream();
  const TgtPDBaseObject* filter = dict->LookUp("Filter");
  std::string data;
  if (!changed && filter) {
    // Unchanged encoded data: the bytes as loaded, decrypted when the file
    // is encrypted (and encrypted again below when the output is).
    TgtStream* stored = !source ? nullptr : OutputEncrypted(f.doc) ? source->GetUndecodedStream() : source->GetBaseStream();
    if (stored) {
      stored->Reset();
      data = ReadAll(stored);
    }
  } else if (source) {
    bool keepEncoded = false;
    if (filter && filter->IsArray()) {
      const auto* a = static_cast<const TgtPDArray*>(filter);
      for (int32_t i = 0; i < a->GetLength() && !keepEncoded; ++i) {
        const TgtPDBaseObject* e = a->Get(i);
        keepEncoded = IsNameValue(e, "JBIG2Decode") || IsNameValue(e, "JPXDecode") || IsNameValue(e, "JBIG2Globals");
      }
    } else {
      keepEncoded = IsNameValue(filter, "JBIG2Decode") || IsNameValue(filter, "JPXDecode") ||
                    IsNameValue(filter, "JBIG2Globals") || IsNameValue(filter, "CCITTFaxDecode");
    }
    const TgtStreamType type = source->GetType();
    if (type == stDCT || type == stJBIG2 || type == stJPX || IsNameValue(filter, "CCITTFaxDecode") ||
        IsNameValue(filter, "FlateDecode")) {
      TgtStream* undecoded = source->GetUndecodedStream();
      undecoded->Reset();
      data = ReadAll(undecoded);
    } else {
      s->Reset();
      const bool decodedOut = IsNameValue(dict->LookUp("Type"), "Metadata");
      data = ReadAll(source);
      if (decodedOut || !keepEncoded) {
        // The filters no longer describe the data.
        if (decodedOut) RemoveKey(dict, "Filter");
        RemoveKey(dict, "DecodeParms");
        RemoveKey(dict, "DP");
      }
      if (!decodedOut && !keepEncoded) {
        try {
          data = rtl::DeflateBytes(data, 1, rtl::DeflateMemory::FitInput);
        } catch (const rtl::DeflateError& e) {
          throw ExCompressionError(e.Message());
        }
        dict->SetKeyValue("Filter", std::make_unique<TgtPDName>("FlateDecode"));
      }
    }
    s->SetIsChanged(true);
  }
  if (FCrypt && FCrypt->Stream(*dict)) {
    KeyOf(s);
    data = Encrypted(data);
  }
  SetLength(dict, static_cast<int64_t>(data.size()));

  std::string text;
  const bool indirect = !s->IsDirect();
  if (FCrypt) KeyOf(s);
  if (indirect) Header(s, text);
  Inline(dict, f.doc, text);
  text += "\r\nstream\r\n";
  const int64_t counted = static_cast<int64_t>(text.size());
  Put(FStream, text);
  Put(FStream, data);
  const std::string_view tail = indirect ? "\r\nendstream\r\nendobj\r\n" : "\r\nendstream";
  Put(FStream, tail);
  return counted + static_cast<int64_t>(data.size() + tail.size());
}

}  // namespace

int64_t SaveObjectGraph(TgtPDBaseObject* Root, TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  GraphWriter writer(Stream, OnlyChanged, XRef);
  const std::unique_ptr<OutputCrypt> crypt = OutputCrypt::For(IsContainer(Root) ? DocOf(Root) : nullptr, OnlyChanged);
  writer.SetCrypt(crypt.get());
  return writer.Run(Root);
}

int64_t TgtPDArray::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveObjectGraph(this, Stream, OnlyChanged, XRef);
}

int64_t TgtPDDictionary::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveObjectGraph(this, Stream, OnlyChanged, XRef);
}

int64_t TgtPDStream::SaveToStream(TgtStream* Stream, bool OnlyChanged, TgtPDXRef* XRef) {
  return SaveObjectGraph(this, Stream, OnlyChanged, XRef);
}

// ---- the cross-reference table of the output -----------------------------------

std::vector<int32_t> TgtPDXRef::WrittenNumbers() const {
  std::vector<int32_t> out;
  for (size_t i = 1; i < FEntries.size(); ++i)
    if (FEntries[i].IsFilled()) out.push_back(static_cast<int32_t>(i));
  return out;
}

void TgtPDXRef::SaveToStream(TgtStream* Stream, int32_t Size) {
  if (!Stream) throw ExInvalidStream();
  TgtPDBaseDoc* doc = FParentDoc;
  const TgtPDSaveOptions options = doc ? doc->GetSaveOptions() : TgtPDSaveOptions{};
  const TgtPDXRef* reader = doc && doc->GetReader() ? doc->GetReader()->GetXRef() : nullptr;
  if (reader && reader->WriteAsStream()) FWriteAsStream = true;
  FStartXref = Stream->GetPosition();
  SetEntry(0, TgtPDXRefEntry(0, 65535, xeFree));
  const auto row = [&](int32_t n) {
    const TgtPDXRefEntry& e = FEntries[static_cast<size_t>(n)];
    return rtl::FormatXRefEntry(e.GetOffset(), static_cast<int32_t>(e.GetGenNum()),
                                e.GetEntryType() == xeFree ? 'f' : 'n') +
           "\r\n";
  };

  if (!options.Incremental) {
    const int32_t last = std::max(FLastObjectNumber, FStartObjectNumber);
    AddDefaultEntries(last + 1);
    std::string text = "xref\r\n" + Num(FStartObjectNumber) + " " + Num(last - FStartObjectNumber + 1) + "\r\n";
    text.reserve(text.size() + static_cast<size_t>(last - FStartObjectNumber + 1) * 20);
    for (int32_t n = FStartObjectNumber; n <= last; ++n) text += row(n);
    Put(Stream, text);
    return;
  }

  // An update: entry 0 and the written objects, a subsection per run.
  std::vector<int32_t> listed = {0};
  for (int32_t n : WrittenNumbers()) listed.push_back(n);
  const bool asStream = FWriteAsStream && doc && doc->GetSignDoc();
  if (!asStream) {
    std::string text = "xref\r\n";
    for (size_t i = 0; i < listed.size();) {
      size_t j = i + 1;
      while (j < listed.size() && listed[j] == listed[j - 1] + 1) ++j;
      text += Num(listed[i]) + " " + Num(static_cast<int64_t>(j - i)) + "\r\n";
      for (size_t k = i; k < j; ++k) text += row(listed[k]);
      i = j;
    }
    Put(Stream, text);
    return;
  }

  // The signing form: a cross-reference stream numbered Size - 1, listed
  // in itself, carrying the trailer's entries too.
  const int32_t self = Size - 1;
  SetEntry(self, TgtPDXRefEntry(static_cast<uint32_t>(FStartXref), 0, xeUnCompressed));
  listed.push_back(self);
  std::string index, data;
  for (size_t i = 0; i < listed.size();) {
    size_t j = i + 1;
    while (j < listed.size() && listed[j] == listed[j - 1] + 1) ++j;
    index += Num(listed[i]) + " " + Num(static_cast<int64_t>(j - i)) + " ";
    i = j;
  }
  for (int32_t n : listed) {
    const TgtPDXRefEntry& e = FEntries[static_cast<size_t>(n)];
    const uint32_t offset = e.GetOffset();
    data += static_cast<char>(e.GetEntryType() == xeFree ? 0 : 1);
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((offset >> shift) & 0xFF);
    data += static_cast<char>(e.GetGenNum() & 0xFF);
  }
  GraphWriter inline_(Stream, true, this);
  std::string text = Num(self) + " 0 obj\r\n<</Type /XRef ";
  TgtPDDictionary* trailer = doc->GetTrailer();
  for (const char* key : {"Root", "Info", "Encrypt", "ID"}) {
    const TgtPDBaseObject* v =
        !trailer ? nullptr : std::string_view(key) == "ID" ? trailer->LookUp(key) : trailer->LookupRefObj(key);
    if (!v || v->IsNull()) continue;
    text += "/" + std::string(key) + " ";
    inline_.Inline(v, doc, text);
    text += " ";
  }
  text += "/Prev " + Num(reader ? const_cast<TgtPDXRef*>(reader)->GetStartXref() : 0) + " /Index [ " + index +
          "] /Size " + Num(Size) + " /W [ 1 4 1 ] /Length " + Num(static_cast<int64_t>(data.size())) +
          " >>\r\nstream\r\n";
  text += data;
  text += "\r\nendstream\r\nendobj\r\n";
  Put(Stream, text);
}

// ---- the writer ----------------------------------------------------------------

TgtPDWriter::~TgtPDWriter() {
  FXRef.reset();
  FStream.reset();
}

void TgtPDWriter::SaveDocument(const std::u16string& Filename) {
  if (Filename.empty()) throw ExInvalidFileName();
  const std::string path = rtl::ToUtf8(Filename);
  // Creating the target truncates it: never the file the document reads.
  if (FParentDoc && FParentDoc->ReadsFile(path)) throw ExFileCreateError(rtl::FromUtf8(std::strerror(EBUSY)));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw ExFileCreateError(rtl::FromUtf8(std::strerror(errno)));
  ::close(fd);
  std::unique_ptr<rtl::FileStream> file;
  try {
    file = std::make_unique<rtl::FileStream>(Filename, rtl::fmCreate);
  } catch (const rtl::Exception& e) {
    throw ExFileCreateError(e.Message());
  }
  // The byte stream over the file goes before the file does.
  try {
    SaveDocument(file.get());
  } catch (...) {
    FStream.reset();
    throw;
  }
  FStream.reset();
  FFile = nullptr;
}

void TgtPDWriter::SaveDocument(rtl::Stream* Stream) {
  if (!Stream) throw ExInvalidStream();
  TgtPDBaseDoc* doc = FParentDoc;
  TgtPDSaveOptions options = doc->GetSaveOptions();
  if (doc->GetSignDoc()) {
    // A signature goes into a complete file, or into an update when the
    // document already holds one.
    const bool update = doc->GetIsSigned();
    doc->SetSaveOptions("%PDF-1.5", update, !update, false, false, true, false, true, true);
    options = doc->GetSaveOptions();
  }
  // Decided before anything is written: a save that cannot encrypt as asked
  // leaves the target untouched.
  const std::unique_ptr<OutputCrypt> crypt = OutputCrypt::For(doc, options.Incremental);

  FFile = Stream;
  FStream = std::make_unique<TgtFileStream>(*Stream, 0, 0, false);
  FXRef = std::make_unique<TgtPDXRef>(doc, FStream.get());
  TgtPDXRef* reader = doc->GetReader() ? doc->GetReader()->GetXRef() : nullptr;
  if (reader) FXRef->AddDefaultEntries(reader->GetSize());

  if (options.Incremental)
    CopySourceFile();
  else if (options.Full)
    WriteHeader(HeaderAtLeast(options.Header, doc->SourceVersion()));

  const bool onlyChanged = options.Incremental;
  {
    GraphWriter writer(FStream.get(), onlyChanged, FXRef.get());
    writer.SetCrypt(crypt.get());
    writer.Run(doc->GetDocRoot());
  }
  if (TgtPDDictionary* info = doc->GetDocInfo()) {
    GraphWriter writer(FStream.get(), onlyChanged, FXRef.get(), false);
    writer.SetCrypt(crypt.get());
    writer.Run(info);
  }
  // The Encrypt dictionary in clear, after every object it protects; an
  // update keeps the file's.
  if (TgtPDDictionary* encrypt = onlyChanged ? nullptr : BuildEncryptDictionary()) {
    GraphWriter(FStream.get(), onlyChanged, FXRef.get()).Run(encrypt);
  } else if (TgtPDDictionary* existing = doc->GetEncrypt()) {
    GraphWriter(FStream.get(), onlyChanged, FXRef.get()).Run(existing);
  }

  // /Size: one above the highest number; an update also covers the source's.
  int32_t size = FXRef->GetLastObjectNumber() + 1;
  if (options.Incremental) {
    const std::vector<int32_t> written = FXRef->WrittenNumbers();
    if (!written.empty()) size = std::max(size, written.back() + 1);
    if (reader) size = std::max(size, reader->GetLastObjectNumber() + 1);
    const TgtPDBaseObject* old = doc->GetTrailer() ? doc->GetTrailer()->LookUp("Size") : nullptr;
    if (old && old->IsInteger())
      size = std::max<int64_t>(size, std::min<int64_t>(static_cast<const TgtPDInteger*>(old)->GetValue(), 8388607));
    if (reader && reader->WriteAsStream() && doc->GetSignDoc()) ++size;  // the cross-reference stream's own
  }
  FXRef->SaveToStream(FStream.get(), size);
  const bool asStream = options.Incremental && FXRef->WriteAsStream() && doc->GetSignDoc();
  if (!asStream) WriteTrailer(options.Incremental, size);
  Put(FStream.get(), "startxref\r\n" + Num(FXRef->GetStartXref()) + "\r\n" + FEOFBytes);
  FStream->Flush();
  if (doc->GetSignDoc()) {
    StringEncryptor encrypt;
    if (crypt && crypt->Strings())
      encrypt = [&crypt](std::string_view plain, int32_t num, int32_t gen) { return crypt->Encrypt(plain, num, gen); };
    WriteSignatureDictionary(encrypt);
  }
}

TgtPDDictionary* TgtPDWriter::BuildEncryptDictionary() {
  TgtPDBaseDoc* doc = FParentDoc;
  // The file's own dictionary is written as it stands.
  if (doc->KeepsFileEncryption()) return nullptr;
  const std::unique_ptr<TgtEncrypt> encrypt = OutputEncryptor(doc);
  if (!encrypt) return nullptr;
  const TgtPDFEncryptionLevel level = doc->UserEncryptionSettings()->Level();
  const std::string id = gtMethods::TextToHex(encrypt->FileID());
  doc->SetDocID(id, id);

  TgtPDDictionary* dict = doc->GetEncrypt();
  const bool existing = dict != nullptr;
  if (!existing) {
    TgtPDXRef* xref = doc->GetReader() ? doc->GetReader()->GetXRef() : nullptr;
    const int32_t number = (xref ? xref->GetLastObjectNumber() : 0) + 1;
    if (xref) xref->SetLastObjectNumber(number);
    auto created = std::make_unique<TgtPDDictionary>(number, 0, doc);
    dict = created.get();
    doc->AddToCollection(std::move(created));
    doc->GetTrailer()->SetKeyValue("Encrypt", std::make_unique<TgtPDIndirectRef>(number, 0));
    dict->Add("Filter", std::make_unique<TgtPDName>("Standard"));
  }
  const auto set = [&](std::string_view key, TgtPDObjectPtr value) {
    if (!existing || dict->LookupRefObj(key)) dict->SetKeyValue(std::string(key), std::move(value));
  };
  const std::string& user = encrypt->UserKey();
  const std::string& owner = encrypt->OwnerKey();
  set("U", std::make_unique<TgtPDString>(gtMethods::TextToHex(user), true));
  set("O", std::make_unique<TgtPDString>(gtMethods::TextToHex(owner), true));
  set("P", std::make_unique<TgtPDInteger>(encrypt->PermissionValue()));
  const int v = level == elRC4_40Bit ? 1 : level == elRC4_128Bit ? 2 : 4;
  const int r = level == elRC4_40Bit ? 2 : level == elRC4_128Bit ? 3 : 4;
  dict->SetKeyValue("V", std::make_unique<TgtPDInteger>(v));
  dict->SetKeyValue("R", std::make_unique<TgtPDInteger>(r));
  if (level == elAES_128Bit) {
    auto stdcf = std::make_unique<TgtPDDictionary>(doc);
    stdcf->Add("Length", std::make_unique<TgtPDInteger>(16));
    stdcf->Add("AuthEvent", std::make_unique<TgtPDName>("DocOpen"));
    stdcf->Add("CFM", std::make_unique<TgtPDName>("AESV2"));
    auto cf = std::make_unique<TgtPDDictionary>(doc);
    cf->Add("StdCF", std::move(stdcf));
    dict->SetKeyValue("CF", std::move(cf));
    dict->SetKeyValue("StmF", std::make_unique<TgtPDName>("StdCF"));
    dict->SetKeyValue("StrF", std::make_unique<TgtPDName>("StdCF"));
  } else {
    // Crypt filters belong to version 4: below it they would only mislead.
    RemoveKey(dict, "CF");
    RemoveKey(dict, "StmF");
    RemoveKey(dict, "StrF");
  }
  set("Length", std::make_unique<TgtPDInteger>(KeyLengthOf(level) * 8));
  // The keys are derived with the metadata encrypted, and the metadata is
  // written encrypted: a kept "false" would make readers derive other keys.
  RemoveKey(dict, "EncryptMetadata");
  dict->SetIsChanged(true);
  return dict;
}

void TgtPDWriter::WriteHeader(const std::string& Header) {
  Put(FStream.get(), Header);
  Put(FStream.get(), "%\xE2\xE3\xCF\xD3\r\n");
  FXRef->SetStartObjectNumber(0);
  if (FEOFBytes.find("\r\n") == std::string::npos) {
    Put(FStream.get(), "\r\n");
    FEOFBytes = "%%EOF\r\n";
  }
}

void TgtPDWriter::CopySourceFile() {
  TgtPDReader* reader = FParentDoc->GetReader();
  rtl::Stream* source = reader ? reader->GetFileStream() : nullptr;
  if (!source) throw ExInvalidStream();
  const int64_t saved = source->Position();
  const int64_t size = source->Size();
  source->Seek(0, rtl::SeekOrigin::Beginning);
  std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(size, 1), 4 << 20)));
  for (int64_t done = 0; done < size;) {
    const int64_t n = source->Read(block.data(), std::min<int64_t>(static_cast<int64_t>(block.size()), size - done));
    if (n <= 0) break;
    FStream->Write(block.data(), static_cast<uint32_t>(n));
    done += n;
  }
  // The update ends the way the source ended when that end held CR LF.
  const int64_t tailLength = std::min<int64_t>(size, 24);
  std::string tail(static_cast<size_t>(tailLength), '\0');
  source->Seek(size - tailLength, rtl::SeekOrigin::Beginning);
  tail.resize(static_cast<size_t>(std::max<int64_t>(source->Read(tail.data(), tailLength), 0)));
  source->Seek(saved, rtl::SeekOrigin::Beginning);
  const size_t eof = tail.find("%%EOF");
  FEOFBytes = eof == std::string::npos || eof == 0 ? "%%EOF" : tail.substr(eof);
  if (FEOFBytes.find("\r\n") == std::string::npos) {
    Put(FStream.get(), "\r\n");
    FEOFBytes = "%%EOF\r\n";
  }
  const int32_t last = reader->GetXRef() ? reader->GetXRef()->GetLastObjectNumber() : 0;
  FXRef->SetStartObjectNumber(last + 1);
  FXRef->SetLastObjectNumber(last);
}

void TgtPDWriter::WriteTrailer(bool Incremental, int32_t Size) {
  TgtPDBaseDoc* doc = FParentDoc;
  TgtPDDictionary* trailer = doc->GetTrailer();
  std::string text = "trailer\r\n<</Size " + Num(Size) + " ";
  if (Incremental)
    text += "/Prev " + Num(doc->GetReader() && doc->GetReader()->GetXRef() ? doc->GetReader()->GetXRef()->GetStartXref() : 0) + " ";
  GraphWriter inline_(FStream.get(), Incremental, FXRef.get());
  for (const char* key : {"Root", "Info", "Encrypt", "ID"}) {
    const TgtPDBaseObject* v =
        !trailer ? nullptr : std::string_view(key) == "ID" ? trailer->LookUp(key) : trailer->LookupRefObj(key);
    if (!v || v->IsNull()) continue;
    text += "/" + std::string(key) + " ";
    inline_.Inline(v, doc, text);
    text += " ";
  }
  text += ">>\r\n";
  Put(FStream.get(), text);
}

}  // namespace pdf
