#pragma once
// The preview of Word and text sources: the document loaded through the
// registered document classes, one page at a time, each page drawn into a
// metafile and played onto a bitmap.
#include <memory>
#include <string>

#include "app/source_preview.h"

class QLabel;
class QToolButton;

namespace framework {
class TgtBaseDocument;
}

namespace app {

class DocumentPreview : public PreviewProvider {
 public:
  DocumentPreview();
  ~DocumentPreview() override;
  QWidget* Widget() override;
  // Shows the first page. Raises when no class reads the file, when its
  // reader fails, or when it has no page.
  void Load(const std::u16string& path, SourceInfo& info) override;

  int PageCount() const { return pageCount_; }
  int CurrentPage() const { return page_; }
  // Shows page n (1-based) of the loaded document; out of range is ignored,
  // a page that cannot be drawn raises.
  void ShowPage(int n);
  ScaledPicture& Box() const { return *box_; }
  QLabel& PageLabel() const { return *label_; }

 private:
  void Clear();
  void Turn(int n);

  QWidget* widget_;
  ScaledPicture* box_;
  QLabel* label_;
  QToolButton* previous_;
  QToolButton* next_;
  std::unique_ptr<framework::TgtBaseDocument> document_;
  int pageCount_ = 0;
  int page_ = 0;
};

}  // namespace app
