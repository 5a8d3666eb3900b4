// Test fixture: a top-level document that answers the root operations with
// the program's settings (a shared style sheet, no host control), and
// records the item actions it is told about.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/streams.h"
#include "richtext/import/rtf_import.h"
#include "richtext/model/rv_data.h"

namespace richtext::test {

class TestDocument : public TCustomRVData {
 public:
  explicit TestDocument(bool withSheet = true) : sheet_(withSheet ? MakeSharedStyleSheet() : nullptr) {}
  ~TestDocument() override { Clear(); }
  TRVStyle* GetRVStyle() override { return sheet_.get(); }
  TRVOptions GetOptions() override { return options; }
  void SetOptions(TRVOptions v) override { options = v; }
  TRVFlags GetFlags() override { return flags; }
  void SetFlags(TRVFlags v) override { flags = v; }
  TRVBiDiMode GetBiDiMode() override { return rvbdUnspecified; }
  void ItemAction(TRVItemAction a, TCustomRVItemInfo*, std::string&, TCustomRVData*) override {
    actions.push_back(a);
  }
  bool IsAssignedOnProgress() override { return wantsProgress; }
  void DoProgress(TRVLongOperation, TRVProgressStage stage, int percent) override {
    progress.push_back({stage, percent});
  }
  TRVStyle& Sheet() { return *sheet_; }
  // The program's RTF settings: styles added as needed for both kinds.
  TRVRTFReaderProperties* GetRTFReadProperties() override {
    if (!withRtf) return nullptr;
    if (!rtf_) {
      rtf_ = std::make_unique<TRVRTFReaderProperties>();
      rtf_->SetTextStyleMode(rvrsAddIfNeeded);
      rtf_->SetParaStyleMode(rvrsAddIfNeeded);
    }
    return rtf_.get();
  }
  void AfterAddStyle(TCustomRVInfo&) override { ++stylesAdded; }
  bool UseStyleTemplates() override { return useTemplates; }
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override { return insertMode; }

  bool useTemplates = false;
  TRVStyleTemplateInsertMode insertMode = rvstimUseTargetFormatting;

  bool withRtf = true;
  int stylesAdded = 0;

  bool wantsProgress = false;
  std::vector<std::pair<TRVProgressStage, int>> progress;

  TRVOptions options = 0;
  TRVFlags flags = FlagBit(rvflRoot);
  std::vector<TRVItemAction> actions;

 private:
  std::unique_ptr<TRVStyle> sheet_;
  std::unique_ptr<TRVRTFReaderProperties> rtf_;
};

// Time limits in tests are for an optimised build; the sanitised one takes
// about twenty times as long. Quadratic work would take minutes either way.
#ifdef __SANITIZE_ADDRESS__
inline constexpr double kSlowdown = 30;
#else
inline constexpr double kSlowdown = 1;
#endif

// Loads a whole RTF text into the document.
inline TRVRTFErrorCode LoadRtfText(TestDocument& doc, const std::string& rtf) {
  rtl::MemoryStream s(rtf);
  return doc.LoadRTFFromStream(s);
}

}  // namespace richtext::test
