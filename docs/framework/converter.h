#pragma once
// The document converter: files, streams or lists of either, of any
// registered class, into output documents of the class registered for an
// output extension (".pdf"), written to files or memory streams, with an
// event for every step. Also the password prompt the converter falls back
// on when an input asks for a password and no handler answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "docs/framework/documents.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/lists.h"

namespace rtl {
class Stream;
}

namespace framework {

class TgtDocumentManager;

// Asks the user for a password. The program installs one over its input
// box; with none installed the answer is Cancel, so nothing ever waits.
class PasswordPrompt {
 public:
  virtual ~PasswordPrompt();
  // The password given, or nothing for Cancel.
  virtual std::optional<std::u16string> Ask(const std::u16string& Caption) = 0;
};
// Installs the process-wide prompt (borrowed; nullptr removes it) and
// returns the one it replaces.
PasswordPrompt* InstallPasswordPrompt(PasswordPrompt* APrompt);
PasswordPrompt* InstalledPasswordPrompt();

// Streams a job wrote. The list frees the memory streams it made; a stream
// an OnOutputReady handler supplied stays the handler's.
class TgtStreamList {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  rtl::Stream* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)); }
  void Add(rtl::Stream* ABorrowed) { FItems.push_back(ABorrowed); }
  void Add(std::unique_ptr<rtl::Stream> AOwned);

 private:
  std::vector<rtl::Stream*> FItems;
  std::vector<std::unique_ptr<rtl::Stream>> FOwned;
};

using TgtOutputFileList = std::shared_ptr<rtl::StringList>;
using TgtOutputStreamList = std::shared_ptr<TgtStreamList>;

class TgtConverterPreferences : public rtl::Persistent {
 public:
  // ShowDialog true, AllowedAttempts 3, ForceFullPermission false.
  TgtPasswordOptions& Password() { return FPassword; }

 private:
  TgtPasswordOptions FPassword;
};

// The running job. The input lists are borrowed: the caller's own list in a
// list conversion, the converter's one-entry list otherwise.
struct TgtConverterJobInfo {
  int32_t InputDocumentCount = 0;
  const rtl::StringList* InputFilePathList = nullptr;
  const std::vector<rtl::Stream*>* InputStreamList = nullptr;
  bool IsStreamInput = false;
  bool IsStreamOutput = false;
  int32_t OutputDocumentCount = 0;
  TgtOutputFileList OutputFilePathList;
  TgtOutputStreamList OutputStreamList;
};

// The input being converted; FileName is empty for a stream.
struct TgtConverterDocumentInfo {
  std::u16string FileName;
  int32_t InputIndex = 0;
  int32_t PageCount = 0;
  std::u16string PageRange;
};

// What every event carries; a handler that sets Cancel makes the converter
// stop at its next check (see TgtDocumentConverter).
class TgtConverterEventArgs {
 public:
  bool Cancel = false;
  TgtConverterJobInfo* JobInfo = nullptr;
};
class TgtBeginJobEventArgs : public TgtConverterEventArgs {};
class TgtEndJobEventArgs : public TgtConverterEventArgs {};
class TgtBeginInputDocumentEventArgs : public TgtConverterEventArgs {
 public:
  TgtConverterDocumentInfo* InputDocument = nullptr;
};
class TgtEndInputDocumentEventArgs : public TgtBeginInputDocumentEventArgs {
 public:
  int32_t OutputPageCount = 0;
};
class TgtBeginpageEventArgs : public TgtBeginInputDocumentEventArgs {
 public:
  int32_t InputPageNumber = 0;
};
class TgtEndPageEventArgs : public TgtBeginpageEventArgs {
 public:
  int32_t OutputPageNumber = 0;
};
// Its Cancel answers the password request only; it does not cancel the job.
class TgtNeedPasswordConverterEventArgs {
 public:
  bool Cancel = false;
  TgtConverterDocumentInfo* DocumentInfo = nullptr;
  bool ForceFullPermission = false;
  TgtDocumentOperation Operation = doOpen;
  std::u16string Password;
  int32_t AttemptCount = 0;
};
// Only OutputItem and PageNumber are filled in; a handler may answer with
// a FileName (file output) or a Stream (stream output, borrowed). Document
// is left empty.
class TgtOutputReadyEventArgs : public TgtConverterEventArgs {
 public:
  TgtBaseDocument* Document = nullptr;
  std::u16string FileName;
  TgtOutputItem OutputItem = oiDocument;
  int32_t PageNumber = 0;
  rtl::Stream* Stream = nullptr;
};

using TgtBeginJobEvent = std::function<void(rtl::Object* Sender, TgtBeginJobEventArgs&)>;
using TgtEndJobEvent = std::function<void(rtl::Object* Sender, TgtEndJobEventArgs&)>;
using TgtBeginInputDocumentEvent = std::function<void(rtl::Object* Sender, TgtBeginInputDocumentEventArgs&)>;
using TgtEndInputDocumentEvent = std::function<void(rtl::Object* Sender, TgtEndInputDocumentEventArgs&)>;
using TgtBeginPageEvent = std::function<void(rtl::Object* Sender, TgtBeginpageEventArgs&)>;
using TgtEndPageEvent = std::function<void(rtl::Object* Sender, TgtEndPageEventArgs&)>;
using TgtNeedPasswordConverterEvent = std::function<void(rtl::Object* Sender, TgtNeedPasswordConverterEventArgs&)>;
using TgtOutputReadyEvent = std::function<void(rtl::Object* Sender, TgtOutputReadyEventArgs&)>;

// Converts with the document classes of the process-wide registry.
//
// Inputs whose extension (or, for streams, whose first bytes) no class is
// registered for are skipped without an error; an output extension without
// a class writes nothing. Load errors, "Invalid page range" and output
// errors propagate; the documents of the call are freed on every path. Files
// are written under a temporary name beside the final one and renamed when
// the output document has saved, so a failed save leaves no file behind;
// an output file that cannot be made is named by its final name in the
// error.
//
// A Cancel set by any event handler is kept for the converter's life: every
// later call returns at its first check. The program makes a converter per
// conversion.
class TgtDocumentConverter : public rtl::Component {
 public:
  explicit TgtDocumentConverter(rtl::Component* Owner = nullptr);
  ~TgtDocumentConverter() override;

  // The files written: a list of its own per call, which the caller keeps
  // (empty when nothing was written); nullptr when the user cancelled a
  // password request. An empty OutputDir means the current folder, an empty
  // BaseFileName the input's name without its extension; a missing folder
  // is made with its parents.
  TgtOutputFileList ConvertToFile(const std::u16string& InputDocument, const std::u16string& OutputFileFormat,
                                  const std::u16string& OutputDir, const std::u16string& BaseFileName,
                                  const std::u16string& PageRange, const TgtEncoderParams* EncoderParams = nullptr);
  // Every input with all its pages; with SingleFileOutput all of them in
  // one file, in list order.
  TgtOutputFileList ConvertToFile(const rtl::StringList& InputDocuments, const std::u16string& OutputFileFormat,
                                  const std::u16string& OutputDir, const std::u16string& BaseFileName,
                                  bool SingleFileOutput, const TgtEncoderParams* EncoderParams = nullptr);
  // Streams are borrowed and read from their start; the class is the one of
  // their predicted format, and the default base name "conversion_" and the
  // time of day as HH-MM-SS.
  TgtOutputFileList ConvertToFile(rtl::Stream& InputDocument, const std::u16string& OutputFileFormat,
                                  const std::u16string& OutputDir, const std::u16string& BaseFileName,
                                  const std::u16string& PageRange, const TgtEncoderParams* EncoderParams = nullptr);
  TgtOutputFileList ConvertToFile(const std::vector<rtl::Stream*>& InputDocuments,
                                  const std::u16string& OutputFileFormat, const std::u16string& OutputDir,
                                  const std::u16string& BaseFileName, bool SingleFileOutput,
                                  const TgtEncoderParams* EncoderParams = nullptr);

  // The same into memory streams (or streams an OnOutputReady handler
  // supplies); nullptr when a password request was cancelled.
  TgtOutputStreamList ConvertToStream(const std::u16string& InputDocument, const std::u16string& OutputFileFormat,
                                      const std::u16string& PageRange, const TgtEncoderParams* EncoderParams = nullptr);
  TgtOutputStreamList ConvertToStream(const rtl::StringList& InputDocuments, const std::u16string& OutputFileFormat,
                                      bool SingleFileOutput, const TgtEncoderParams* EncoderParams = nullptr);
  TgtOutputStreamList ConvertToStream(rtl::Stream& InputDocument, const std::u16string& OutputFileFormat,
                                      const std::u16string& PageRange, const TgtEncoderParams* EncoderParams = nullptr);
  TgtOutputStreamList ConvertToStream(const std::vector<rtl::Stream*>& InputDocuments,
                                      const std::u16string& OutputFileFormat, bool SingleFileOutput,
                                      const TgtEncoderParams* EncoderParams = nullptr);

  TgtConverterPreferences& Preferences() { return *FPreferences; }

  TgtBeginJobEvent OnBeginJob;
  TgtBeginInputDocumentEvent OnBeginInputDocument;
  TgtBeginPageEvent OnBeginPage;
  TgtEndPageEvent OnEndPage;
  TgtEndInputDocumentEvent OnEndInputDocument;
  TgtEndJobEvent OnEndJob;
  TgtNeedPasswordConverterEvent OnNeedPassword;
  TgtOutputReadyEvent OnOutputReady;

 private:
  // One input, file or stream.
  struct Input {
    const std::u16string* file = nullptr;
    rtl::Stream* stream = nullptr;
  };
  struct Output {
    bool toStream = false;
    std::u16string format, dir, base;
  };
  // A file the output document writes under a temporary name.
  struct PendingFile {
    std::u16string temporary, final;
  };

  // The single-input conversion; false when a password request was cancelled.
  bool ConvertOne(const Input& input, const Output& output, const std::u16string& PageRange);
  // The list conversion, with the job its form began to fill in.
  void ConvertList(TgtConverterJobInfo& job, const std::vector<Input>& inputs, const Output& output,
                   bool SingleFileOutput);
  // False when OnBeginJob cancelled.
  bool BeginJob();
  // The written count and list into the job (a copy of the list, or the
  // list itself), then OnEndJob.
  void EndJob(bool copyFileList);
  template <class Args>
  void Fire(const std::function<void(rtl::Object*, Args&)>& handler, Args& args);
  // Saves the output document and settles the files it wrote.
  void SaveOutput(TgtBaseDocument& document);

  void BeginPageHandler(rtl::Object* Sender, TgtBeginCopyPageEventArgs& Args);
  void EndPageHandler(rtl::Object* Sender, TgtEndCopyPageEventArgs& Args);
  void OutputNameHandler(rtl::Object* Sender, TgtNeedOutputFileNameEventArgs& Args);
  void OutputStreamHandler(rtl::Object* Sender, TgtNeedOutputStreamEventArgs& Args);
  void PasswordHandler(rtl::Object* Sender, TgtNeedPasswordEventArgs& Args);

  std::u16string FBaseFileName;
  bool FBatchConversion = false;
  bool FCancel = false;
  TgtConverterDocumentInfo* FCurrentDocInfo = nullptr;
  std::u16string FCurrentFileName;
  int32_t FCurrentInputIndex = 0;
  TgtConverterJobInfo* FCurrentJobInfo = nullptr;
  std::unique_ptr<TgtDocumentManager> FDocumentManager;
  bool FIsSingleFileOutput = false;
  bool FLoadingCanceled = false;
  std::u16string FOutputDir;
  std::u16string FOutputExtn;
  TgtOutputFileList FOutputFileList;
  TgtOutputStreamList FOutputStreamList;
  std::unique_ptr<TgtConverterPreferences> FPreferences;
  std::unique_ptr<TgtBaseDocument> FSingleFileOutputDoc;
  std::vector<PendingFile> FPendingFiles;
};

}  // namespace framework
