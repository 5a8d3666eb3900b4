#pragma once
// The preview of WMF and EMF sources: the metafile played onto a bitmap.
#include <string>

#include "app/source_preview.h"

namespace app {

class MetafilePreview : public PreviewProvider {
 public:
  MetafilePreview();
  ~MetafilePreview() override;
  QWidget* Widget() override;
  // Raises an rtl::Exception for a damaged metafile or one without a size.
  void Load(const std::u16string& path, SourceInfo& info) override;

  ScaledPicture& Box() const { return *box_; }

 private:
  ScaledPicture* box_;
};

}  // namespace app
