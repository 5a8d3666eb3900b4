// A page's image and text elements through the element device.
#include "pdf/components/ex_pro_document.h"

namespace pdf {

void TgtExProPDFDocument::EnumPageElements(int32_t aPageNumber, TgtElementTypes aElementTypes,
                                           TgtMeasurementUnit aMUnit, TgtPDFTextType TextType,
                                           const TgtEnumPageElementCallBack& CallBackEvent) {
  if (!FPDDoc) return;
  TgtEnumElementsDev device(aElementTypes, TextType, aMUnit, CallBackEvent, this);
  device.SetFontList(&FPDDoc->ScreenFontList());
  FPDDoc->DisplayPage(&device, aPageNumber, 72, 72, 0, false, false, false, false);
  if (device.Error()) std::rethrow_exception(device.Error());
}

std::unique_ptr<TgtPDFPageElementList> TgtExProPDFDocument::GetPageElements(int32_t APageNo,
                                                                            TgtElementTypes ElementTypes,
                                                                            TgtMeasurementUnit MMUnit) {
  auto list = std::make_unique<TgtPDFPageElementList>();
  if (!FPDDoc) return list;
  TgtPDFPageElementList* into = list.get();
  TgtEnumElementsDev device(ElementTypes, ttLine, MMUnit,
                            [into](TgtCustomPDFDocument*, std::unique_ptr<TgtPDFPageElement> element,
                                   TgtPDFElementType, int32_t) { into->Add(std::move(element)); },
                            this);
  device.SetFontList(&FPDDoc->ScreenFontList());
  FPDDoc->DisplayPage(&device, APageNo, 72, 72, 0, false, false, false, false);
  for (const TgtPDFElementFailure& failure : device.Failures()) list->AddFailure(failure);
  return list;
}

}  // namespace pdf
