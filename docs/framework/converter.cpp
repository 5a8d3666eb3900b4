#include "docs/framework/converter.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "docs/framework/registry.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

namespace framework {

namespace {

std::atomic<PasswordPrompt*> gPrompt{nullptr};

std::filesystem::path FsPath(const std::u16string& path) { return std::filesystem::path(rtl::ToUtf8(path)); }

std::u16string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? u"." : rtl::FromUtf8(here.string());
}

// "conversion_" and the time of day: a name without ":" or "/" in any locale.
std::u16string StreamBaseName() {
  int hour = 0, minute = 0, second = 0, msec = 0;
  rtl::DecodeTime(rtl::Now(), hour, minute, second, msec);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", hour, minute, second);
  return u"conversion_" + rtl::FromUtf8(text);
}

// A hidden name in the final name's folder that still ends with the output
// extension, so that the writer keeps it as it is.
std::u16string TemporaryBeside(const std::u16string& final, const std::u16string& extension) {
  static std::atomic<int> counter{0};
  const std::string tag = "." + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".part";
  return rtl::ExtractFilePath(final) + u"." + rtl::ExtractFileName(final) + rtl::FromUtf8(tag) +
         rtl::Lower(extension);
}

void RemoveQuietly(const std::u16string& path) {
  std::error_code ec;
  std::filesystem::remove(FsPath(path), ec);
}

// Restores a value when the scope ends, on a throw too.
template <class T>
struct Restore {
  Restore(T& place, T value) : place(place), value(std::move(value)) {}
  ~Restore() { place = std::move(value); }
  T& place;
  T value;
};

}  // namespace

PasswordPrompt::~PasswordPrompt() = default;

PasswordPrompt* InstallPasswordPrompt(PasswordPrompt* APrompt) { return gPrompt.exchange(APrompt); }
PasswordPrompt* InstalledPasswordPrompt() { return gPrompt.load(); }

void TgtStreamList::Add(std::unique_ptr<rtl::Stream> AOwned) {
  FItems.push_back(AOwned.get());
  FOwned.push_back(std::move(AOwned));
}

TgtDocumentConverter::TgtDocumentConverter(rtl::Component* Owner)
    : rtl::Component(Owner),
      FDocumentManager(std::make_unique<TgtDocumentManager>()),
      FPreferences(std::make_unique<TgtConverterPreferences>()) {}

TgtDocumentConverter::~TgtDocumentConverter() = default;

// --- the eight forms ---------------------------------------------------------------------------

TgtOutputFileList TgtDocumentConverter::ConvertToFile(const std::u16string& InputDocument,
                                                      const std::u16string& OutputFileFormat,
                                                      const std::u16string& OutputDir,
                                                      const std::u16string& BaseFileName,
                                                      const std::u16string& PageRange, const TgtEncoderParams*) {
  if (!ConvertOne({&InputDocument, nullptr}, {false, OutputFileFormat, OutputDir, BaseFileName}, PageRange))
    return nullptr;
  return FOutputFileList;
}

TgtOutputFileList TgtDocumentConverter::ConvertToFile(const rtl::StringList& InputDocuments,
                                                      const std::u16string& OutputFileFormat,
                                                      const std::u16string& OutputDir,
                                                      const std::u16string& BaseFileName, bool SingleFileOutput,
                                                      const TgtEncoderParams*) {
  std::vector<Input> inputs;
  for (int i = 0; i < InputDocuments.Count(); ++i) inputs.push_back({&InputDocuments.Strings(i), nullptr});
  TgtConverterJobInfo job;
  job.InputFilePathList = &InputDocuments;
  ConvertList(job, inputs, {false, OutputFileFormat, OutputDir, BaseFileName}, SingleFileOutput);
  return FOutputFileList;
}

TgtOutputFileList TgtDocumentConverter::ConvertToFile(rtl::Stream& InputDocument,
                                                      const std::u16string& OutputFileFormat,
                                                      const std::u16string& OutputDir,
                                                      const std::u16string& BaseFileName,
                                                      const std::u16string& PageRange, const TgtEncoderParams*) {
  if (!ConvertOne({nullptr, &InputDocument}, {false, OutputFileFormat, OutputDir, BaseFileName}, PageRange))
    return nullptr;
  return FOutputFileList;
}

TgtOutputFileList TgtDocumentConverter::ConvertToFile(const std::vector<rtl::Stream*>& InputDocuments,
                                                      const std::u16string& OutputFileFormat,
                                                      const std::u16string& OutputDir,
                                                      const std::u16string& BaseFileName, bool SingleFileOutput,
                                                      const TgtEncoderParams*) {
  std::vector<Input> inputs;
  for (rtl::Stream* s : InputDocuments) inputs.push_back({nullptr, s});
  TgtConverterJobInfo job;
  job.InputStreamList = &InputDocuments;
  job.IsStreamInput = true;
  ConvertList(job, inputs, {false, OutputFileFormat, OutputDir, BaseFileName}, SingleFileOutput);
  return FOutputFileList;
}

TgtOutputStreamList TgtDocumentConverter::ConvertToStream(const std::u16string& InputDocument,
                                                          const std::u16string& OutputFileFormat,
                                                          const std::u16string& PageRange, const TgtEncoderParams*) {
  if (!ConvertOne({&InputDocument, nullptr}, {true, OutputFileFormat, u"", u""}, PageRange)) return nullptr;
  return FOutputStreamList;
}

TgtOutputStreamList TgtDocumentConverter::ConvertToStream(const rtl::StringList& InputDocuments,
                                                          const std::u16string& OutputFileFormat,
                                                          bool SingleFileOutput, const TgtEncoderParams*) {
  std::vector<Input> inputs;
  for (int i = 0; i < InputDocuments.Count(); ++i) inputs.push_back({&InputDocuments.Strings(i), nullptr});
  TgtConverterJobInfo job;
  job.InputFilePathList = &InputDocuments;
  job.IsStreamOutput = true;
  ConvertList(job, inputs, {true, OutputFileFormat, u"", u""}, SingleFileOutput);
  return FOutputStreamList;
}

TgtOutputStreamList TgtDocumentConverter::ConvertToStream(rtl::Stream& InputDocument,
                                                          const std::u16string& OutputFileFormat,
                                                          const std::u16string& PageRange, const TgtEncoderParams*) {
  if (!ConvertOne({nullptr, &InputDocument}, {true, OutputFileFormat, u"", u""}, PageRange)) return nullptr;
  return FOutputStreamList;
}

TgtOutputStreamList TgtDocumentConverter::ConvertToStream(const std::vector<rtl::Stream*>& InputDocuments,
                                                          const std::u16string& OutputFileFormat,
                                                          bool SingleFileOutput, const TgtEncoderParams*) {
  std::vector<Input> inputs;
  for (rtl::Stream* s : InputDocuments) inputs.push_back({nullptr, s});
  TgtConverterJobInfo job;
  job.InputStreamList = &InputDocuments;
  job.IsStreamInput = true;
  job.IsStreamOutput = true;
  ConvertList(job, inputs, {true, OutputFileFormat, u"", u""}, SingleFileOutput);
  return FOutputStreamList;
}

// --- the conversions ---------------------------------------------------------------------------

template <class Args>
void TgtDocumentConverter::Fire(const std::function<void(rtl::Object*, Args&)>& handler, Args& args) {
  if (!handler) return;
  args.JobInfo = FCurrentJobInfo;
  handler(this, args);
  FCancel = args.Cancel;
}

bool TgtDocumentConverter::BeginJob() {
  // Lists handed out before stay with whoever holds them.
  FOutputFileList = std::make_shared<rtl::StringList>();
  FOutputStreamList = std::make_shared<TgtStreamList>();
  TgtBeginJobEventArgs args;
  Fire(OnBeginJob, args);
  return !FCancel;
}

void TgtDocumentConverter::EndJob(bool copyFileList) {
  TgtConverterJobInfo& job = *FCurrentJobInfo;
  if (job.IsStreamOutput) {
    job.OutputDocumentCount = FOutputStreamList ? FOutputStreamList->Count() : 0;
    job.OutputStreamList = FOutputStreamList;
  } else {
    job.OutputDocumentCount = FOutputFileList ? FOutputFileList->Count() : 0;
    if (FOutputFileList)
      job.OutputFilePathList = copyFileList ? std::make_shared<rtl::StringList>(*FOutputFileList) : FOutputFileList;
  }
  TgtEndJobEventArgs args;
  Fire(OnEndJob, args);
}

bool TgtDocumentConverter::ConvertOne(const Input& input, const Output& output, const std::u16string& PageRange) {
  TgtConverterJobInfo job;
  rtl::StringList paths;
  std::vector<rtl::Stream*> streams;
  Restore<TgtConverterJobInfo*> jobScope(FCurrentJobInfo, FCurrentJobInfo);
  if (!FBatchConversion) {
    job.InputDocumentCount = 1;
    if (input.file) {
      paths.Add(*input.file);
      job.InputFilePathList = &paths;
    } else {
      streams.push_back(input.stream);
      job.InputStreamList = &streams;
    }
    job.IsStreamInput = input.file == nullptr;
    job.IsStreamOutput = output.toStream;
    FCurrentJobInfo = &job;
    if (!BeginJob()) return true;
  }

  FCurrentFileName = input.file ? *input.file : u"";
  FOutputExtn = output.format;
  FOutputDir = output.dir.empty() ? CurrentFolder() : output.dir;
  if (!output.base.empty()) FBaseFileName = output.base;
  else if (input.file) FBaseFileName = rtl::ChangeFileExt(rtl::ExtractFileName(*input.file), u"");
  else FBaseFileName = StreamBaseName();

  TgtXDOCFramework& registry = XDOCFramework();
  const TgtDocumentClass* inputClass =
      input.file ? registry.LookupDocument(*input.file) : registry.LookupDocument(input.stream);
  std::unique_ptr<TgtBaseDocument> inputDocument = inputClass ? inputClass->Create() : nullptr;
  std::unique_ptr<TgtConverterDocumentInfo> info;
  Restore<TgtConverterDocumentInfo*> infoScope(FCurrentDocInfo, nullptr);
  if (inputDocument) {
    inputDocument->OnNeedPassword = [this](rtl::Object* s, TgtNeedPasswordEventArgs& a) { PasswordHandler(s, a); };
    info = std::make_unique<TgtConverterDocumentInfo>();
    info->FileName = FCurrentFileName;
    FCurrentDocInfo = info.get();
    if (input.file) inputDocument->LoadFromFile(*input.file, u"");
    else inputDocument->LoadFromStream(*input.stream, u"");
    if (FLoadingCanceled) {
      FLoadingCanceled = false;
      return false;
    }
    info->PageCount = inputDocument->GetPageCount();
    info->InputIndex = FCurrentInputIndex;
    info->PageRange = PageRange;
    TgtBeginInputDocumentEventArgs args;
    args.InputDocument = info.get();
    Fire(OnBeginInputDocument, args);
    if (FCancel) return true;
  }

  // A single-file list shares one output document; any other conversion
  // has one of its own, freed when this call ends.
  const bool shared = FBatchConversion && FIsSingleFileOutput;
  std::unique_ptr<TgtBaseDocument> ownOutput;
  TgtBaseDocument* outputDocument = shared ? FSingleFileOutputDoc.get() : nullptr;
  if (!outputDocument) {
    const TgtDocumentClass* outputClass = registry.LookupDocument(u"TempFileName" + output.format);
    ownOutput = outputClass ? outputClass->Create() : nullptr;
    outputDocument = ownOutput.get();
    if (shared) FSingleFileOutputDoc = std::move(ownOutput);
  }

  if (inputDocument && outputDocument) {
    outputDocument->BeginAssignPage = [this](rtl::Object* s, TgtBeginCopyPageEventArgs& a) { BeginPageHandler(s, a); };
    outputDocument->EndAssignPage = [this](rtl::Object* s, TgtEndCopyPageEventArgs& a) { EndPageHandler(s, a); };
    if (output.toStream) {
      outputDocument->OnNeedOutputFileName = nullptr;
      outputDocument->OnNeedOutputStream = [this](rtl::Object* s, TgtNeedOutputStreamEventArgs& a) {
        OutputStreamHandler(s, a);
      };
    } else {
      outputDocument->OnNeedOutputFileName = [this](rtl::Object* s, TgtNeedOutputFileNameEventArgs& a) {
        OutputNameHandler(s, a);
      };
    }
    outputDocument->Assign(*inputDocument, PageRange);
    if (!shared) SaveOutput(*outputDocument);
  }
  inputDocument.reset();
  // Only an input that began gets its end.
  if (outputDocument && info) {
    TgtEndInputDocumentEventArgs args;
    args.InputDocument = info.get();
    args.OutputPageCount = outputDocument->GetPageCount();
    Fire(OnEndInputDocument, args);
  }
  info.reset();
  FCurrentDocInfo = nullptr;
  if (!FCancel && !FBatchConversion) EndJob(true);
  return true;
}

void TgtDocumentConverter::ConvertList(TgtConverterJobInfo& job, const std::vector<Input>& inputs,
                                       const Output& output, bool SingleFileOutput) {
  job.InputDocumentCount = static_cast<int32_t>(inputs.size());
  job.IsStreamOutput = output.toStream;
  Restore<TgtConverterJobInfo*> jobScope(FCurrentJobInfo, FCurrentJobInfo);
  FCurrentJobInfo = &job;
  if (!BeginJob()) return;

  Restore<bool> batchScope(FBatchConversion, false);
  Restore<bool> singleScope(FIsSingleFileOutput, false);
  Restore<int32_t> indexScope(FCurrentInputIndex, 0);
  FBatchConversion = true;
  FSingleFileOutputDoc.reset();
  FIsSingleFileOutput = SingleFileOutput;
  for (size_t i = 0; i < inputs.size(); ++i) {
    FCurrentInputIndex = static_cast<int32_t>(i);
    // A cancelled password skips that input only.
    ConvertOne(inputs[i], output, u"");
  }
  FCurrentInputIndex = 0;
  if (SingleFileOutput && FSingleFileOutputDoc) SaveOutput(*FSingleFileOutputDoc);
  FIsSingleFileOutput = false;
  FBatchConversion = false;
  EndJob(false);
}

void TgtDocumentConverter::SaveOutput(TgtBaseDocument& document) {
  FPendingFiles.clear();
  // The names the document asked for are final names; it wrote temporary
  // ones beside them, which take the final names only once it has saved.
  auto drop = [this](const PendingFile& p) {
    RemoveQuietly(p.temporary);
    if (!FOutputFileList) return;
    // The last listing of the name is this save's.
    for (int i = FOutputFileList->Count() - 1; i >= 0; --i)
      if (FOutputFileList->Strings(i) == p.final) {
        FOutputFileList->Delete(i);
        break;
      }
  };
  try {
    document.Save();
  } catch (const rtl::FileCreateError& e) {
    // The caller knows the file by its final name, not by the temporary one.
    std::u16string message = e.Message();
    for (const PendingFile& p : FPendingFiles) {
      for (size_t at = message.find(p.temporary); at != std::u16string::npos;
           at = message.find(p.temporary, at + p.final.size()))
        message.replace(at, p.temporary.size(), p.final);
      drop(p);
    }
    FPendingFiles.clear();
    throw rtl::FileCreateError(message);
  } catch (...) {
    for (const PendingFile& p : FPendingFiles) drop(p);
    FPendingFiles.clear();
    throw;
  }
  std::vector<PendingFile> pending = std::move(FPendingFiles);
  FPendingFiles.clear();
  for (size_t i = 0; i < pending.size(); ++i) {
    const PendingFile& p = pending[i];
    std::error_code ec;
    if (!std::filesystem::exists(FsPath(p.temporary), ec)) {
      drop(p);  // nothing was written under it
      continue;
    }
    std::filesystem::rename(FsPath(p.temporary), FsPath(p.final), ec);
    if (ec) {
      for (size_t j = i; j < pending.size(); ++j) drop(pending[j]);
      throw rtl::FileCreateError(u"Cannot create file \"" + p.final + u"\". " + rtl::FromUtf8(ec.message()));
    }
  }
}

// --- handlers ------------------------------------------------------------------------------------

void TgtDocumentConverter::BeginPageHandler(rtl::Object*, TgtBeginCopyPageEventArgs& Args) {
  TgtBeginpageEventArgs args;
  args.InputDocument = FCurrentDocInfo;
  args.InputPageNumber = Args.InputPageNumber;
  Fire(OnBeginPage, args);
}

void TgtDocumentConverter::EndPageHandler(rtl::Object*, TgtEndCopyPageEventArgs& Args) {
  TgtEndPageEventArgs args;
  args.InputDocument = FCurrentDocInfo;
  args.InputPageNumber = Args.InputPageNumber;
  args.OutputPageNumber = Args.OutputPageNumber;
  Fire(OnEndPage, args);
}

void TgtDocumentConverter::OutputNameHandler(rtl::Object*, TgtNeedOutputFileNameEventArgs& Args) {
  if (!FOutputFileList) FOutputFileList = std::make_shared<rtl::StringList>();
  std::u16string name;
  if (OnOutputReady) {
    TgtOutputReadyEventArgs ready;
    ready.OutputItem = Args.OutputItem();
    ready.PageNumber = Args.PageNumber();
    Fire(OnOutputReady, ready);
    name = ready.FileName;
  }
  if (name.empty()) {
    if (!rtl::DirectoryExists(FOutputDir)) rtl::ForceDirectories(FOutputDir);
    const std::u16string stem = rtl::IncludeTrailingPathDelimiter(FOutputDir) + FBaseFileName;
    switch (Args.OutputItem()) {
      case oiPage: name = stem + u"_" + rtl::FromUtf8(std::to_string(Args.PageNumber())) + FOutputExtn; break;
      case oiDocument: name = stem + FOutputExtn; break;
      case oiElement: Args.FileName.clear(); return;
    }
  }
  FOutputFileList->Add(name);
  const std::u16string temporary = TemporaryBeside(name, FOutputExtn);
  FPendingFiles.push_back({temporary, name});
  Args.FileName = temporary;
}

void TgtDocumentConverter::OutputStreamHandler(rtl::Object*, TgtNeedOutputStreamEventArgs& Args) {
  if (!FOutputStreamList) FOutputStreamList = std::make_shared<TgtStreamList>();
  if (OnOutputReady) {
    TgtOutputReadyEventArgs ready;
    ready.OutputItem = Args.OutputItem();
    ready.PageNumber = Args.PageNumber();
    Fire(OnOutputReady, ready);
    if (ready.Stream) {
      Args.OutputStream = ready.Stream;
      FOutputStreamList->Add(ready.Stream);
      return;
    }
  }
  auto stream = std::make_unique<rtl::MemoryStream>();
  Args.OutputStream = stream.get();
  FOutputStreamList->Add(std::move(stream));
}

void TgtDocumentConverter::PasswordHandler(rtl::Object* Sender, TgtNeedPasswordEventArgs& Args) {
  TgtPasswordOptions& options = FPreferences->Password();
  if (OnNeedPassword) {
    TgtNeedPasswordConverterEventArgs ask;
    ask.AttemptCount = Args.AttemptCount();
    ask.DocumentInfo = FCurrentDocInfo;
    ask.ForceFullPermission = options.ForceFullPermission;
    ask.Operation = Args.Operation();
    OnNeedPassword(Sender, ask);
    Args.Password = ask.Password;
    Args.Cancel = ask.Cancel;
    options.ForceFullPermission = ask.ForceFullPermission;
    return;
  }
  if (!options.ShowDialog) {
    Args.Cancel = true;
    return;
  }
  PasswordPrompt* prompt = InstalledPasswordPrompt();
  const std::optional<std::u16string> answer =
      prompt ? prompt->Ask(u"Password for - " + FCurrentFileName) : std::nullopt;
  if (!answer) {
    Args.Cancel = true;
    FLoadingCanceled = true;
    return;
  }
  // The answer that reaches the allowed attempts ends them: the document
  // stops asking and stays unloaded.
  if (options.AllowedAttempts != 0 && Args.AttemptCount() >= options.AllowedAttempts) Args.Cancel = true;
  Args.ForceFullPermission = options.ForceFullPermission;
  Args.Password = *answer;
}

}  // namespace framework
