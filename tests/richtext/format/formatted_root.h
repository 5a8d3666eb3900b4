// Test fixture: a root formatted document standing in for the document
// control: a 634 x 1056 client on a 96-dpi screen canvas, margins of 5,
// word wrap on, spaces trimmed at wrapped line ends, the program's style
// sheet and RTF settings.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/streams.h"
#include "richtext/format/formatted_data.h"
#include "richtext/format/graphic_interface.h"
#include "richtext/import/rtf_import.h"

namespace richtext::test {

class FormattedRoot : public TCustomRVFormattedData {
 public:
  FormattedRoot() : sheet_(MakeSharedStyleSheet()), canvas_(sheet_->GraphicInterface().CreateScreenCanvas()) {
    rtf_.SetTextStyleMode(rvrsAddIfNeeded);
    rtf_.SetParaStyleMode(rvrsAddIfNeeded);
  }
  ~FormattedRoot() override { Clear(); }

  TRVStyle* GetRVStyle() override { return sheet_.get(); }
  TRVOptions GetOptions() override { return options; }
  void SetOptions(TRVOptions v) override { options = v; }
  TRVFlags GetFlags() override { return flags; }
  void SetFlags(TRVFlags v) override { flags = v; }
  TRVBiDiMode GetBiDiMode() override { return bidiMode; }
  void ItemAction(TRVItemAction, TCustomRVItemInfo*, std::string&, TCustomRVData*) override {}
  TRVRTFReaderProperties* GetRTFReadProperties() override { return &rtf_; }

  int GetAreaWidth() override { return clientWidth; }
  int GetAreaHeight() override { return clientHeight; }
  int GetLeftMargin() override { return margin; }
  int GetRightMargin() override { return margin; }
  int GetTopMargin() override { return margin; }
  int GetBottomMargin() override { return margin; }
  int GetMinTextWidth() override { return 0; }
  int GetMaxTextWidth() override { return 0; }
  int GetWidth() override { return clientWidth; }
  int GetHeight() override { return clientHeight; }
  void SetDocumentAreaSize(int Width, int Height, bool, bool) override {
    areaWidth = Width;
    areaHeight = Height;
    if (reenter) reentered = Format_(false, true, false, 0, nullptr, false, false, false, false, false);
  }
  gdi::Canvas* GetCanvas() override { return canvas_.get(); }
  bool GetWordWrap() override { return wordWrap; }
  int GetMaxLength() override { return maxLength; }

  TRVStyle& Sheet() { return *sheet_; }
  gdi::Canvas& Canvas() { return *canvas_; }
  // Appends RTF; true when it read without error.
  bool LoadRtf(const std::string& rtf) {
    rtl::MemoryStream s(rtf);
    return LoadRTFFromStream(s) == rtf_ec_OK;
  }
  // The formatted width at which lines wrap, from the client width.
  void SetTextWidth(int w) { clientWidth = w + 2 * margin; }
  // Draw items of the lines, line by line (indices into DrawItems).
  std::vector<std::vector<int>> Lines() const {
    std::vector<std::vector<int>> lines;
    for (int i = 0; i < DrawItems.Count(); ++i) {
      if (DrawItems[i]->FromNewLine || lines.empty()) lines.emplace_back();
      lines.back().push_back(i);
    }
    return lines;
  }
  std::u16string RunText(int d) {
    const TRVDrawLineInfo* di = DrawItems[d];
    if (GetItem(di->ItemNo)->StyleNo < 0) return u"\t";
    return GetItemTextW(di->ItemNo).substr(size_t(di->Offs - 1), size_t(di->Length));
  }
  std::u16string LineText(const std::vector<int>& line) {
    std::u16string s;
    for (int d : line) s += RunText(d);
    return s;
  }

  TRVOptions options = rvoFastFormatting;
  TRVFlags flags = FlagBit(rvflRoot) | FlagBit(rvflTrim);
  int clientWidth = 634, clientHeight = 1056, margin = 5;
  int areaWidth = 0, areaHeight = 0;
  bool wordWrap = true;
  int maxLength = 0;
  TRVBiDiMode bidiMode = rvbdUnspecified;
  bool reenter = false, reentered = true;

 private:
  std::unique_ptr<TRVStyle> sheet_;
  std::unique_ptr<gdi::Canvas> canvas_;
  TRVRTFReaderProperties rtf_;
};

}  // namespace richtext::test
