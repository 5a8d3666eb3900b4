// The component's form fields, addressed by name or running number, and
// page thumbnails.
#include "pdf/components/custom_document.h"
#include "pdf/components/errors.h"
#include "pdf/interactive/form_fields.h"
#include "pdf/pages/page.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/bitmap_samples.h"
#include "platform/graphics/jpeg.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/numbers.h"

namespace pdf {

int32_t TgtCustomPDFDocument::FindField(
    const std::function<bool(TgtPDFormField&, int32_t Page, int32_t Index)>& Visit) {
  if (!FPDDoc) return 0;
  int32_t number = 0;
  const int32_t pages = PageCount();
  for (int32_t p = 1; p <= pages; ++p) {
    TgtPDPage* page = FPDDoc->GetPage(p);
    const int32_t count = page ? page->GetFormFieldCount() : 0;
    for (int32_t i = 1; i <= count; ++i) {
      ++number;
      TgtPDFormField* field = FPDDoc->GetFormField(p, i);
      if (field && Visit(*field, p, i)) return number;
    }
  }
  return 0;
}

int32_t TgtCustomPDFDocument::GetFormFieldCount() {
  int32_t count = 0;
  FindField([&](TgtPDFormField&, int32_t, int32_t) {
    ++count;
    return false;
  });
  FFormFieldCount = count;
  return count;
}

int32_t TgtCustomPDFDocument::GetFieldIndexOf(const std::u16string& FieldName) {
  return FindField([&](TgtPDFormField& f, int32_t, int32_t) { return f.FieldName() == FieldName; });
}

std::unique_ptr<rtl::StringList> TgtCustomPDFDocument::GetFormFieldValues() {
  if (!FPDDoc) return nullptr;
  auto list = std::make_unique<rtl::StringList>();
  FindField([&](TgtPDFormField& f, int32_t, int32_t) {
    list->Add(f.FieldName() + u"=" + f.Value());
    return false;
  });
  return list;
}

void TgtCustomPDFDocument::SetFormFields(const rtl::StringList& Data) {
  if (!FPDDoc || FFormFieldCount == 0) return;
  for (int line = 0; line < Data.Count(); ++line) {
    const std::u16string& text = Data.Strings(line);
    const size_t eq = text.find(u'=');
    const std::u16string name = text.substr(0, eq);
    const std::u16string value = eq == std::u16string::npos ? u"" : text.substr(eq + 1);
    FindField([&](TgtPDFormField& f, int32_t, int32_t) {
      if (f.FieldName() != name) return false;
      switch (f.FormFieldType()) {
        case ftCheckBox: {
          // Only a state the box has: another value would leave it in no
          // state a viewer can show.
          auto* box = dynamic_cast<TgtPDFormCheckBox*>(&f);
          const std::string state = rtl::WideToAnsi(value);
          if (box && (state == box->GetOption(0) || state == box->GetOption(1))) f.SetValue(value);
          break;
        }
        case ftText:
        case ftRadio:
        case ftButton:
        case ftSignature:
        case ftListBox:
        case ftComboBox: f.SetValue(value); break;
        default: break;
      }
      return false;
    });
  }
}

void TgtCustomPDFDocument::RemoveFormField(int32_t FieldNo) {
  int32_t page = 0, index = 0, number = 0;
  FindField([&](TgtPDFormField&, int32_t p, int32_t i) {
    if (++number != FieldNo) return false;
    page = p;
    index = i;
    return true;
  });
  if (page > 0)
    if (TgtPDPage* p = FPDDoc->GetPage(page)) p->RemoveFormField(index);
}

void TgtCustomPDFDocument::RemoveFormField(const std::u16string& FieldName) {
  if (!FPDDoc) return;
  const int32_t pages = PageCount();
  for (int32_t p = 1; p <= pages; ++p) {
    TgtPDPage* page = FPDDoc->GetPage(p);
    if (!page) continue;
    for (int32_t i = page->GetFormFieldCount(); i >= 1; --i) {
      TgtPDFormField* field = FPDDoc->GetFormField(p, i);
      if (field && field->FieldName() == FieldName) {
        page->RemoveFormField(FieldName);
        return;
      }
    }
  }
}

void TgtCustomPDFDocument::AddThumbnail(int32_t Page, const graphics::Graphic& Image) {
  if (!FPDDoc) return;
  if (Page < 1 || Page > PageCount()) throw EInvalidPageError(u"Invalid page number (" + rtl::IntToStr(Page) + u")");
  TgtPDPage* page = FPDDoc->GetPage(Page);
  if (!page) return;
  graphics::Bitmap decoded;
  const graphics::Bitmap* bitmap = dynamic_cast<const graphics::Bitmap*>(&Image);
  if (!bitmap) {
    const auto* jpeg = dynamic_cast<const graphics::JpegImage*>(&Image);
    if (!jpeg || !jpeg->AssignTo(decoded)) return;
    bitmap = &decoded;
  }
  const std::unique_ptr<rtl::MemoryStream> samples = graphics::BitmapToRGBSamples(*bitmap);
  samples->SetPosition(0);
  page->AddThumbnail(*samples, bitmap->Width(), bitmap->Height());
}

void TgtCustomPDFDocument::AddThumbnail(const std::vector<const graphics::Graphic*>& Images) {
  if (!FPDDoc) return;
  for (size_t i = 0; i < Images.size(); ++i) {
    const int32_t page = static_cast<int32_t>(i) + 1;
    if (page > PageCount()) return;
    if (Images[i]) AddThumbnail(page, *Images[i]);
  }
}

}  // namespace pdf
