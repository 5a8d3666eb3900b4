#include "pdf/content/text_export.h"

namespace pdf {

TgtTextExport::TgtTextExport(TgtWideStringList* AStrList, bool ANeedFormattting)
    : TgtTextExport(AStrList, ANeedFormattting,
                    ANeedFormattting ? std::make_unique<TgtWideStringList>(true) : nullptr) {}

TgtTextExport::TgtTextExport(TgtWideStringList* AStrList, bool ANeedFormattting,
                             std::unique_ptr<TgtWideStringList> Temp)
    : TgtSearchDevice(Temp ? Temp.get() : AStrList),
      FCallerList(AStrList),
      FTempList(std::move(Temp)),
      FNeedFormatting(ANeedFormattting) {
  SetMaintainTableAndColumn(ANeedFormattting);
  // With formatting only the texts leave the device.
  FLineBoxes = !ANeedFormattting;
}

TgtTextExport::~TgtTextExport() = default;

void TgtTextExport::EndPage() {
  TgtSearchDevice::EndPage();
  if (!FNeedFormatting || !FTempList) return;
  for (int32_t i = 0; i < FTempList->Count(); ++i) {
    std::u16string text = FTempList->Get(i);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
    if (FCallerList) FCallerList->Add(text);
  }
  FTempList.reset();
  FLineList = nullptr;
}

}  // namespace pdf
