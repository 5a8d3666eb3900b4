#pragma once
// The operation pages: one page per operation with its controls, their
// defaults, the rules that only change controls, and one action button that
// asks for a run.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace app {

class Prompts;
class TranslationRegistry;
struct FontChoice;

// Operation sets test bit (tag - 1).
enum OperationTag : int {
  TagPdfToImages = 1,
  TagRudidoDoVud = 2,
  TagExtractContent = 3,
  TagExtractImages = 4,
  TagPdfToWord = 5,
  TagWordToPdf = 6,
  TagSplitMerge = 7,
  TagRotatePages = 8,
  TagCropPages = 9,
  TagExtractPages = 10,
  TagRemovePages = 11,
  TagWatermark = 12,
  TagEncrypt = 13,
  TagDecrypt = 14,
  TagChangeMetadata = 15,
  TagSign = 16,
  TagProtect = 17,
  TagMergePdf = 18,
  TagSplitPdf = 19,
  TagHtmlToPdf = 20,
  TagExcelToPdf = 21,
};
constexpr int kOperationCount = 21;

// The creation order of the pages, which is also the order of both
// operation combos.
extern const int kPageCreationOrder[kOperationCount];

// A text made of translated keys joined by a fixed separator.
struct CompositeText {
  std::vector<std::u16string> keys;
  std::u16string separator;
  std::u16string Translate(const std::function<std::u16string(const std::u16string&)>& t) const;
};

// One page: a title, the controls and the action button.
class OperationPage : public QWidget {
  Q_OBJECT

 public:
  OperationPage(int tag, CompositeText title, CompositeText description, QWidget* parent);

  int Tag() const { return tag_; }
  const CompositeText& TitleText() const { return title_; }
  // Empty for the pages no list offers.
  const CompositeText& DescriptionText() const { return description_; }
  // The title as shown now.
  QString Title() const;
  QLabel* TitleLabel() const { return titleLabel_; }
  QPushButton* ActionButton() const { return actionButton_; }
  QGridLayout* Grid() const { return grid_; }

 signals:
  // The action button was pressed: run the operation of this page.
  void RunRequested();

 private:
  friend class OperationPages;
  int tag_;
  CompositeText title_;
  CompositeText description_;
  QLabel* titleLabel_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QPushButton* actionButton_ = nullptr;
};

// "Process all pages" / "Process only pages:" (or sheets) with the range
// text and its example label.
struct PageRangeControls {
  QRadioButton* all = nullptr;
  QRadioButton* only = nullptr;
  QLineEdit* text = nullptr;
  QLabel* example = nullptr;
};

struct SplitControls {
  QRadioButton* equalParts = nullptr;
  QSpinBox* parts = nullptr;
  QLabel* partsUnit = nullptr;
  QRadioButton* points = nullptr;
  QLineEdit* pointsText = nullptr;
  QLabel* explanation = nullptr;
  QLabel* example = nullptr;
  QRadioButton* merge = nullptr;  // the Split/Merge page only
};

struct PdfToImagesControls {
  QComboBox* format = nullptr;
  QLabel* qualityLabel = nullptr;
  QSpinBox* quality = nullptr;
  QLabel* colorDepthLabel = nullptr;
  QComboBox* colorDepth = nullptr;
  QLabel* resolutionLabel = nullptr;
  QSpinBox* resolution = nullptr;
  PageRangeControls range;
};

struct RudidoDoVudControls {
  QComboBox* colorDepth = nullptr;
  QSpinBox* quality = nullptr;
  QComboBox* pageLayout = nullptr;
  QCheckBox* slideshow = nullptr;
  QLabel* durationLabel = nullptr;
  QSpinBox* duration = nullptr;
  QCheckBox* separateFiles = nullptr;
};

struct ExtractContentControls {
  QCheckBox* text = nullptr;
  QCheckBox* images = nullptr;
  PageRangeControls range;
};

struct PdfToWordControls {
  PageRangeControls range;
  QComboBox* mode = nullptr;
  QCheckBox* recognizeTables = nullptr;
  QCheckBox* noGraphics = nullptr;
  QCheckBox* password = nullptr;
  QLineEdit* passwordText = nullptr;
};

struct ExcelToPdfControls {
  PageRangeControls sheets;
  QCheckBox* gridLines = nullptr;
  QCheckBox* overThenDown = nullptr;
  QCheckBox* formulaText = nullptr;
  QCheckBox* landscape = nullptr;
};

struct RotateControls {
  QComboBox* angle = nullptr;
  PageRangeControls range;
};

struct CropControls {
  QSpinBox* x = nullptr;
  QSpinBox* y = nullptr;
  QSpinBox* width = nullptr;
  QSpinBox* height = nullptr;
  PageRangeControls range;
};

struct ExtractPagesControls {
  PageRangeControls range;
  QCheckBox* mergeIntoOne = nullptr;
};

struct RemovePagesControls {
  QLineEdit* pages = nullptr;
  QLabel* example = nullptr;
};

struct WatermarkControls {
  QComboBox* type = nullptr;
  QLineEdit* text = nullptr;
  QPushButton* chooser = nullptr;
  QLabel* writingLabel = nullptr;
  QComboBox* writing = nullptr;
  QLabel* widthLabel = nullptr;
  QSpinBox* width = nullptr;
  QLabel* heightLabel = nullptr;
  QSpinBox* height = nullptr;
  QComboBox* position = nullptr;
  QSpinBox* x = nullptr;
  QSpinBox* y = nullptr;
  QLineEdit* pages = nullptr;
  QLabel* example = nullptr;
  // The text of the type not shown, and the type shown last.
  std::u16string otherText;
  int typeIndex = 0;
};

struct EncryptControls {
  QLineEdit* ownerPassword = nullptr;
  QLineEdit* userPassword = nullptr;
  QListWidget* permissions = nullptr;
};

struct MetadataControls {
  QLineEdit* title = nullptr;
  QLineEdit* author = nullptr;
  QLineEdit* subject = nullptr;
  QLineEdit* keywords = nullptr;
  QLineEdit* creator = nullptr;
  QLineEdit* created = nullptr;
  QLineEdit* modified = nullptr;
};

struct SignControls {
  QLineEdit* pfxFile = nullptr;
  QPushButton* pfxChooser = nullptr;  // "..." beside the file
  QLineEdit* password = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* reason = nullptr;
  QLineEdit* location = nullptr;
  QLineEdit* contact = nullptr;
};

// All operation pages of the window. The widgets belong to the parent given
// at construction; this object holds the rules between them.
class OperationPages {
 public:
  using Translator = std::function<std::u16string(const std::u16string&)>;
  using Guard = std::function<void(const std::function<void()>&)>;

  // Builds the pages in creation order as hidden children of parent and
  // registers their texts. The prompts and the font are borrowed; guard runs
  // a handler so that an exception it raises is shown.
  OperationPages(QWidget* parent, TranslationRegistry& translations, Translator translate, Prompts& prompts,
                 FontChoice& watermarkFont, Guard guard, bool windows10Style, unsigned groupColor);
  ~OperationPages();
  OperationPages(const OperationPages&) = delete;
  OperationPages& operator=(const OperationPages&) = delete;

  // In creation order.
  const std::vector<OperationPage*>& All() const { return pages_; }
  OperationPage* Page(int tag) const;

  // Re-applies the texts that depend on a choice (Split/Merge button,
  // watermark chooser); called after every translation.
  void TranslateDependentTexts();

  // The rules, also called by the handlers of the controls.
  void UpdateRange(const PageRangeControls& range);
  void UpdateSplit(const SplitControls& split);
  void UpdateSlideshow();
  void UpdatePdfToWordPassword();
  void WatermarkTypeChanged();
  void WatermarkChooserClicked();
  void WatermarkPositionChanged();
  void PdfToImagesFormatChanged();
  // The "..." beside "PFX File:": an open dialog on PFX files.
  void PfxChooserClicked();

  PdfToImagesControls pdfToImages;
  RudidoDoVudControls rudidoDoVud;
  ExtractContentControls extractContent;
  PageRangeControls extractImages;
  PdfToWordControls pdfToWord;
  PageRangeControls wordToPdf;
  ExcelToPdfControls excelToPdf;
  SplitControls splitMerge;
  SplitControls splitPdf;
  RotateControls rotatePages;
  CropControls cropPages;
  ExtractPagesControls extractPages;
  RemovePagesControls removePages;
  WatermarkControls watermark;
  EncryptControls encrypt;
  MetadataControls metadata;
  SignControls sign;

 private:
  class Builder;
  void Build(QWidget* parent);
  void UpdateWatermarkChooser();

  TranslationRegistry& translations_;
  Translator translate_;
  Prompts& prompts_;
  FontChoice& watermarkFont_;
  Guard guard_;
  bool windows10Style_;
  unsigned groupColor_;
  std::vector<OperationPage*> pages_;
};

}  // namespace app
