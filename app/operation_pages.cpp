#include "app/operation_pages.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/prompts.h"
#include "app/translations.h"
#include "platform/rtl/exceptions.h"

namespace app {

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

constexpr int kSpinLimit = 100000;

const char16_t kPictureFilter[] = u"All (*.jpg;*.bmp;*.png;*.gif)|*.jpg;*.bmp;*.png;*.gif";

enum PdfToImagesFormat { FormatJpeg, FormatBmp, FormatEmf, FormatTiffSingle, FormatTiffMulti };

}  // namespace

const int kPageCreationOrder[kOperationCount] = {6,  5,  12, 7,  19, 8,  9, 10, 11, 13, 14,
                                                 17, 18, 20, 21, 15, 16, 1, 2,  3,  4};

std::u16string CompositeText::Translate(const std::function<std::u16string(const std::u16string&)>& t) const {
  std::u16string text;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) text += separator;
    text += t(keys[i]);
  }
  return text;
}

OperationPage::OperationPage(int tag, CompositeText title, CompositeText description, QWidget* parent)
    : QWidget(parent), tag_(tag), title_(std::move(title)), description_(std::move(description)) {}

QString OperationPage::Title() const { return titleLabel_->text(); }

// Lays out one page: the title, a group of rows (label, control, extra) and
// the action button under it.
class OperationPages::Builder {
 public:
  Builder(OperationPages& owner, OperationPage* page, const char16_t* actionKey) : owner_(owner) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    page->titleLabel_ = new QLabel(page);
    QFont font = page->titleLabel_->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    page->titleLabel_->setFont(font);
    // Every key of a composite title changes it; the first one stands for all.
    owner.translations_.Add(page->title_.keys.front(), [&owner, page](const QString&) {
      page->titleLabel_->setText(Q(page->title_.Translate(owner.translate_)));
    });
    layout->addWidget(page->titleLabel_);

    auto* group = new QFrame(page);
    group->setObjectName(QStringLiteral("group"));
    if (owner.windows10Style_) {
      const unsigned c = owner.groupColor_;
      const QColor color(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                         static_cast<int>((c >> 16) & 0xFF));
      group->setStyleSheet(QStringLiteral("QFrame#group { background-color: %1; border: 1px solid white; }")
                               .arg(color.name()));
    } else {
      group->setFrameShape(QFrame::StyledPanel);
    }
    grid_ = new QGridLayout(group);
    grid_->setColumnStretch(1, 1);
    page->grid_ = grid_;
    layout->addWidget(group);

    page->actionButton_ = new QPushButton(page);
    page->actionButton_->setMinimumWidth(90);
    if (actionKey != nullptr) Translate(actionKey, page->actionButton_);
    QObject::connect(page->actionButton_, &QPushButton::clicked, page, &OperationPage::RunRequested);
    layout->addWidget(page->actionButton_, 0, Qt::AlignRight);
    layout->addStretch(1);
    page->hide();
  }

  template <class W>
  W* Translate(const char16_t* key, W* widget) {
    owner_.translations_.Add(key, [widget](const QString& t) { widget->setText(t); });
    return widget;
  }

  QWidget* Group() const { return grid_->parentWidget(); }

  QLabel* Label(const char16_t* key) { return Translate(key, new QLabel(Group())); }
  QLabel* Fixed(const QString& text) { return new QLabel(text, Group()); }

  // A label of the full width; long texts wrap.
  QLabel* Text(const char16_t* key) {
    QLabel* l = Label(key);
    l->setWordWrap(true);
    Add(l);
    return l;
  }
  QLabel* Example(const char16_t* sample) {
    auto* l = new QLabel(Group());
    const QString fixed = Q(sample);
    owner_.translations_.Add(u"Example:", [l, fixed](const QString& t) { l->setText(t + fixed); });
    return l;
  }
  QComboBox* Combo(std::vector<std::u16string> keys, int index) {
    auto* c = new QComboBox(Group());
    for (size_t i = 0; i < keys.size(); ++i) c->addItem(Q(keys[i]));
    owner_.translations_.AddCombo(c, std::move(keys));
    c->setCurrentIndex(index);
    return c;
  }
  QComboBox* FixedCombo(const QStringList& items, int index) {
    auto* c = new QComboBox(Group());
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
  }
  QSpinBox* Spin(int min, int max, int value) {
    auto* s = new QSpinBox(Group());
    s->setRange(min, max);
    s->setValue(value);
    return s;
  }
  QCheckBox* Check(const char16_t* key, bool on) {
    QCheckBox* c = Translate(key, new QCheckBox(Group()));
    c->setChecked(on);
    return c;
  }
  QRadioButton* Radio(const char16_t* key, bool on) {
    QRadioButton* r = Translate(key, new QRadioButton(Group()));
    r->setChecked(on);
    return r;
  }
  QLineEdit* Edit(bool password = false) {
    auto* e = new QLineEdit(Group());
    if (password) e->setEchoMode(QLineEdit::Password);
    return e;
  }

  // One row: a widget over the whole width, or label, control and extra.
  void Add(QWidget* wide) { grid_->addWidget(wide, row_++, 0, 1, 3); }
  void Row(QWidget* label, QWidget* control, QWidget* extra = nullptr) {
    if (label != nullptr) grid_->addWidget(label, row_, 0);
    if (extra != nullptr) {
      grid_->addWidget(control, row_, 1);
      grid_->addWidget(extra, row_, 2);
    } else {
      grid_->addWidget(control, row_, 1, 1, 2);
    }
    ++row_;
  }
  void Row(const char16_t* labelKey, QWidget* control, QWidget* extra = nullptr) {
    Row(Label(labelKey), control, extra);
  }

  PageRangeControls Range(const char16_t* allKey, const char16_t* onlyKey, const char16_t* sample) {
    PageRangeControls r;
    r.all = Radio(allKey, true);
    r.only = Radio(onlyKey, false);
    r.text = Edit();
    r.example = Example(sample);
    Add(r.all);
    Row(r.only, r.text);
    Row(static_cast<QWidget*>(nullptr), r.example);
    owner_.UpdateRange(r);
    return r;
  }

  SplitControls Split(bool withMerge) {
    SplitControls s;
    s.equalParts = Radio(u"Split to equal parts:", true);
    s.parts = Spin(1, 1000, 2);
    s.partsUnit = Label(u"files");
    Row(s.equalParts, s.parts, s.partsUnit);
    s.points = Radio(u"Specify the splitting pages:", false);
    s.pointsText = Edit();
    Row(s.points, s.pointsText);
    s.example = Example(u" 4, 7, 12");
    Row(static_cast<QWidget*>(nullptr), s.example);
    s.explanation = Text(
        u"PDF will be divided onto 4 files:  File1: pages from 1 to 3. File2: pages from 4 to 6. "
        u"File3: pages from 7 to 11. File4: pages from 12 to end.");
    if (withMerge) {
      s.merge = Radio(u"Merge PDF", false);
      Add(s.merge);
    }
    return s;
  }

 private:
  OperationPages& owner_;
  QGridLayout* grid_ = nullptr;
  int row_ = 0;
};

OperationPages::OperationPages(QWidget* parent, TranslationRegistry& translations, Translator translate,
                               Prompts& prompts, FontChoice& watermarkFont, Guard guard, bool windows10Style,
                               unsigned groupColor)
    : translations_(translations),
      translate_(std::move(translate)),
      prompts_(prompts),
      watermarkFont_(watermarkFont),
      guard_(std::move(guard)),
      windows10Style_(windows10Style),
      groupColor_(groupColor) {
  Build(parent);
}

OperationPages::~OperationPages() = default;

OperationPage* OperationPages::Page(int tag) const {
  for (OperationPage* p : pages_) {
    if (p->Tag() == tag) return p;
  }
  return nullptr;
}

void OperationPages::Build(QWidget* parent) {
  auto page = [&](int tag, CompositeText title, CompositeText description) {
    auto* p = new OperationPage(tag, std::move(title), std::move(description), parent);
    pages_.push_back(p);
    return p;
  };
  auto one = [](const char16_t* key) { return CompositeText{{key}, {}}; };
  const CompositeText none;
  // Every handler runs guarded, so an error it raises is shown, not lost.
  auto on = [this](auto* sender, auto signal, std::function<void()> handler) {
    QObject::connect(sender, signal, sender, [this, handler] { guard_(handler); });
  };
  auto rangeRule = [&](PageRangeControls& r, std::function<void()> extra = {}) {
    auto update = [this, &r, extra] {
      UpdateRange(r);
      if (extra) extra();
    };
    on(r.all, &QRadioButton::toggled, update);
    on(r.only, &QRadioButton::toggled, update);
  };
  auto splitRule = [&](SplitControls& s) {
    auto update = [this, &s] { UpdateSplit(s); };
    on(s.equalParts, &QRadioButton::toggled, update);
    on(s.points, &QRadioButton::toggled, update);
    if (s.merge != nullptr) on(s.merge, &QRadioButton::toggled, update);
    UpdateSplit(s);
  };

  {  // 6
    Builder b(*this,
              page(TagWordToPdf, one(u"Word to PDF"),
                   one(u"Convert Word DOC/DOCX/RTF/TXT file(s) to PDF document(s)")),
              u"Convert");
    wordToPdf = b.Range(u"Process all pages", u"Process only pages:", u" 1-3, 8");
    rangeRule(wordToPdf);
  }
  {  // 5
    Builder b(*this, page(TagPdfToWord, one(u"PDF to Word"), one(u"Convert PDF document(s) to Word DOC")),
              u"Convert");
    PdfToWordControls& c = pdfToWord;
    c.range = b.Range(u"Process all pages", u"Process only pages:", u" 1-3, 8");
    c.mode = b.Combo({u"Exact (frames)", u"Text flow"}, 0);
    auto* modeLabel = new QLabel(b.Group());
    translations_.Add(u"Conversion",
                      [modeLabel](const QString& t) { modeLabel->setText(t + QStringLiteral(":")); });
    b.Row(modeLabel, c.mode);
    c.recognizeTables = b.Check(u"Recognize tables", true);
    b.Add(c.recognizeTables);
    c.noGraphics = b.Check(u"No graphics", false);
    b.Add(c.noGraphics);
    c.password = b.Check(u"Password:", false);
    c.passwordText = b.Edit(true);
    b.Row(c.password, c.passwordText);
    rangeRule(c.range);
    on(c.password, &QCheckBox::toggled, [this] { UpdatePdfToWordPassword(); });
    UpdatePdfToWordPassword();
  }
  {  // 12
    Builder b(*this,
              page(TagWatermark, one(u"Watermark"), one(u"Draw text or image watermark over the pages")),
              u"Add");
    WatermarkControls& c = watermark;
    c.type = b.Combo({u"Text Watermark", u"Image Watermark"}, 0);
    b.Row(u"Type:", c.type);
    c.text = b.Edit();
    c.chooser = new QPushButton(b.Group());
    b.Row(static_cast<QWidget*>(nullptr), c.text, c.chooser);
    c.writingLabel = b.Label(u"Writing:");
    c.writing = b.Combo({u"Horizontal", u"Vertical"}, 0);
    b.Row(c.writingLabel, c.writing);
    c.widthLabel = b.Label(u"Width:");
    c.width = b.Spin(0, kSpinLimit, 100);
    b.Row(c.widthLabel, c.width);
    c.heightLabel = b.Label(u"Height:");
    c.height = b.Spin(0, kSpinLimit, 100);
    b.Row(c.heightLabel, c.height);
    c.position =
        b.Combo({u"Custom", u"Top Left", u"Top Right", u"Bottom Left", u"Bottom Right", u"Center"}, 0);
    b.Row(u"Position:", c.position);
    c.x = b.Spin(-kSpinLimit, kSpinLimit, 0);
    c.y = b.Spin(-kSpinLimit, kSpinLimit, 0);
    b.Row(b.Fixed(QStringLiteral("X:")), c.x);
    b.Row(b.Fixed(QStringLiteral("Y:")), c.y);
    c.pages = b.Edit();
    b.Row(u"Page(s):", c.pages);
    c.example = b.Example(u" 1,2, 6-8");
    b.Row(static_cast<QWidget*>(nullptr), c.example);
    on(c.type, &QComboBox::currentIndexChanged, [this] { WatermarkTypeChanged(); });
    on(c.chooser, &QPushButton::clicked, [this] { WatermarkChooserClicked(); });
    on(c.position, &QComboBox::currentIndexChanged, [this] { WatermarkPositionChanged(); });
    WatermarkTypeChanged();
    WatermarkPositionChanged();
  }
  {  // 7
    OperationPage* p = page(TagSplitMerge, CompositeText{{u"Merge", u"Split"}, u"/"},
                            CompositeText{{u"Merge PDF", u"Split PDF file onto several files"}, u" / "});
    // The button's caption follows the choice.
    Builder b(*this, p, nullptr);
    splitMerge = b.Split(true);
    splitRule(splitMerge);
  }
  {  // 19
    Builder b(*this, page(TagSplitPdf, one(u"Split PDF"), none), u"Split");
    splitPdf = b.Split(false);
    splitRule(splitPdf);
  }
  {  // 8
    Builder b(*this, page(TagRotatePages, one(u"Rotate Pages"), one(u"Rotate pages in PDF file(s)")),
              u"Rotate");
    rotatePages.angle = b.Combo({u"90 degrees", u"180 degrees", u"270 degrees"}, 0);
    b.Row(u"Angle:", rotatePages.angle);
    rotatePages.range = b.Range(u"Process all pages", u"Process only pages:", u" 1-3, 4");
    rangeRule(rotatePages.range);
  }
  {  // 9
    Builder b(*this, page(TagCropPages, one(u"Crop Pages"), one(u"Crop pages in PDF file(s)")), u"Crop");
    CropControls& c = cropPages;
    c.x = b.Spin(0, kSpinLimit, 0);
    c.y = b.Spin(0, kSpinLimit, 0);
    b.Add(b.Label(u"Crop box position:"));
    b.Row(b.Fixed(QStringLiteral("X:")), c.x);
    b.Row(b.Fixed(QStringLiteral("Y:")), c.y);
    c.width = b.Spin(0, kSpinLimit, 100);
    b.Row(u"Width:", c.width);
    c.height = b.Spin(0, kSpinLimit, 100);
    b.Row(u"Height:", c.height);
    c.range = b.Range(u"Process all pages", u"Process only pages:", u" 1-3, 4");
    rangeRule(c.range);
  }
  {  // 10
    Builder b(
        *this,
        page(TagExtractPages, one(u"Extract Pages"), one(u"Extract pages and save as separate PDF files")),
        u"Extract");
    ExtractPagesControls& c = extractPages;
    c.range = b.Range(u"Process all pages", u"Process only pages:", u" 1, 2, 5");
    c.mergeIntoOne = b.Check(u"Merge extracted pages into single file", false);
    b.Add(c.mergeIntoOne);
    auto mergeRule = [&c] { c.mergeIntoOne->setEnabled(c.range.only->isChecked()); };
    rangeRule(c.range, mergeRule);
    mergeRule();
  }
  {  // 11
    Builder b(*this, page(TagRemovePages, one(u"Remove Pages"), one(u"Remove pages from PDF file(s)")),
              u"Remove");
    removePages.pages = b.Edit();
    b.Row(u"Page(s):", removePages.pages);
    removePages.example = b.Example(u" 1-3, 5, 10");
    b.Row(static_cast<QWidget*>(nullptr), removePages.example);
  }
  {  // 13
    Builder b(*this, page(TagEncrypt, one(u"Encrypt"), one(u"Encrypt PDF file(s), set user permissions")),
              u"Encrypt");
    EncryptControls& c = encrypt;
    c.ownerPassword = b.Edit(true);
    b.Row(u"Owner Password:", c.ownerPassword);
    c.userPassword = b.Edit(true);
    b.Row(u"User Password:", c.userPassword);
    b.Add(b.Label(u"Permissions"));
    c.permissions = new QListWidget(b.Group());
    for (const char16_t* key : {u"Print", u"Modify", u"Copy", u"Annotation", u"Formfill", u"Access ability",
                                u"Document assembly", u"High resolution printing"}) {
      auto* item = new QListWidgetItem(Q(key), c.permissions);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
      translations_.Add(key, [item](const QString& t) { item->setText(t); });
    }
    c.permissions->setFixedHeight(c.permissions->sizeHintForRow(0) * c.permissions->count() + 6);
    b.Add(c.permissions);
  }
  {  // 14
    Builder b(*this, page(TagDecrypt, one(u"Decrypt"), one(u"Decrypt protected PDF file(s)")), u"Decrypt");
    b.Text(u"Click button to decrypt input PDF file(s):");
  }
  {  // 17
    Builder b(*this,
              page(TagProtect, one(u"Protect PDF"), one(u"Protect PDF content from copying and extraction.")),
              u"Protect");
    b.Text(u"Protect PDF content from copying and extraction.");
  }
  {  // 18
    Builder b(*this, page(TagMergePdf, one(u"Merge PDF"), none), u"Merge");
    b.Text(u"Click button to merge input files:");
  }
  {  // 20
    Builder b(*this, page(TagHtmlToPdf, one(u"HTML to PDF"), none), u"Convert");
    b.Text(u"Click button to convert HTML to PDF:");
  }
  {  // 21
    Builder b(*this,
              page(TagExcelToPdf, one(u"Excel to PDF"),
                   one(u"Convert Excel XLS/XLSX/XLSM file(s) to PDF document(s)")),
              u"Convert");
    ExcelToPdfControls& c = excelToPdf;
    c.sheets = b.Range(u"Process all sheets", u"Process only sheets", u" 1,2, 6-8");
    for (auto [box, key] :
         {std::pair{&c.gridLines, u"Draw grid lines"}, std::pair{&c.overThenDown, u"Print over, then down"},
          std::pair{&c.formulaText, u"Print formula text"},
          std::pair{&c.landscape, u"Landscape orientation"}}) {
      *box = b.Check(key, false);
      b.Add(*box);
    }
    rangeRule(c.sheets);
  }
  {  // 15
    Builder b(*this,
              page(TagChangeMetadata, one(u"Change Metadata"),
                   one(u"Change or delete information about PDF document(s)")),
              u"Set");
    MetadataControls& c = metadata;
    c.title = b.Edit();
    b.Row(u"Title", c.title);
    c.author = b.Edit();
    auto* authorLabel = new QLabel(b.Group());
    translations_.Add(u"Author",
                      [authorLabel](const QString& t) { authorLabel->setText(t + QStringLiteral(":")); });
    b.Row(authorLabel, c.author);
    c.subject = b.Edit();
    b.Row(u"Subject:", c.subject);
    c.keywords = b.Edit();
    b.Row(u"Keywords", c.keywords);
    c.creator = b.Edit();
    b.Row(u"Creator", c.creator);
    c.created = b.Edit();
    b.Row(u"Creat. date", c.created);
    c.modified = b.Edit();
    b.Row(u"Mod. date", c.modified);
  }
  {  // 16
    Builder b(*this, page(TagSign, one(u"Sign"), one(u"Sign PDF file with a digital signature.")), u"Sign");
    SignControls& c = sign;
    c.pfxFile = b.Edit();
    c.pfxChooser = new QPushButton(QStringLiteral("..."), b.Group());
    b.Row(u"PFX File:", c.pfxFile, c.pfxChooser);
    on(c.pfxChooser, &QPushButton::clicked, [this] { PfxChooserClicked(); });
    c.password = b.Edit(true);
    b.Row(u"Password:", c.password);
    c.name = b.Edit();
    b.Row(u"Name:", c.name);
    c.reason = b.Edit();
    b.Row(u"Reason:", c.reason);
    c.location = b.Edit();
    b.Row(u"Location:", c.location);
    c.contact = b.Edit();
    b.Row(u"Contact:", c.contact);
  }
  {  // 1
    Builder b(*this, page(TagPdfToImages, one(u"PDF to Images"), one(u"Convert PDF file(s) to images")),
              u"Convert");
    PdfToImagesControls& c = pdfToImages;
    c.format = b.FixedCombo({QStringLiteral("JPEG"), QStringLiteral("BMP"), QStringLiteral("EMF"),
                             QStringLiteral("TIFF - Single Page"), QStringLiteral("TIFF - Multi Page")},
                            FormatJpeg);
    b.Row(u"Format:", c.format);
    c.qualityLabel = b.Label(u"Quality (%):");
    c.quality = b.Spin(1, 100, 85);
    b.Row(c.qualityLabel, c.quality);
    c.colorDepthLabel = b.Label(u"Color Depth:");
    c.colorDepth = new QComboBox(b.Group());
    b.Row(c.colorDepthLabel, c.colorDepth);
    c.resolutionLabel = b.Label(u"Dots per Inch (DPI):");
    c.resolution = b.Spin(1, 2400, 300);
    b.Row(c.resolutionLabel, c.resolution);
    c.range = b.Range(u"Process all pages", u"Process only pages:", u" 1,2, 6-8");
    rangeRule(c.range);
    on(c.format, &QComboBox::currentIndexChanged, [this] { PdfToImagesFormatChanged(); });
    PdfToImagesFormatChanged();
  }
  {  // 2
    Builder b(*this, page(TagRudidoDoVud, one(u"Images to PDF"), one(u"Convert image file(s) to PDF document(s)")),
              u"Convert");
    RudidoDoVudControls& c = rudidoDoVud;
    c.colorDepth = b.FixedCombo({QStringLiteral("Device"), QStringLiteral("1 bit"), QStringLiteral("4 bit"),
                                 QStringLiteral("8 bit"), QStringLiteral("15 bit"), QStringLiteral("16 bit"),
                                 QStringLiteral("24 bit"), QStringLiteral("32 bit")},
                                6);
    // Only the first entry is a word; the bit depths stay as they are.
    QComboBox* depth = c.colorDepth;
    translations_.Add(u"Device", [depth](const QString& t) { depth->setItemText(0, t); });
    b.Row(u"Color Depth:", c.colorDepth);
    c.quality = b.Spin(1, 100, 100);
    b.Row(u"Quality (%):", c.quality);
    c.pageLayout = b.Combo({u"1 column", u"1 page", u"2 columns"}, 0);
    b.Row(u"Page Layout:", c.pageLayout);
    c.slideshow = b.Check(u"Make full-screen slideshow", false);
    b.Add(c.slideshow);
    c.durationLabel = b.Label(u"Duration (sec):");
    c.duration = b.Spin(1, kSpinLimit, 5);
    b.Row(c.durationLabel, c.duration);
    c.separateFiles = b.Check(u"Save as separate files", false);
    b.Add(c.separateFiles);
    on(c.slideshow, &QCheckBox::toggled, [this] { UpdateSlideshow(); });
    UpdateSlideshow();
  }
  {  // 3
    Builder b(
        *this,
        page(TagExtractContent, one(u"Extract Content"), one(u"Extract text and images from PDF file(s)")),
        u"Extract");
    ExtractContentControls& c = extractContent;
    c.text = b.Check(u"Extract Text", true);
    b.Add(c.text);
    c.images = b.Check(u"Extract Images", true);
    b.Add(c.images);
    c.range = b.Range(u"Process all pages", u"Process only pages:", u" 1,2, 8-12");
    rangeRule(c.range);
  }
  {  // 4
    Builder b(*this, page(TagExtractImages, one(u"Extract Images"), none), u"Extract");
    extractImages = b.Range(u"Process all pages", u"Process only pages:", u" 1,2, 8-12");
    rangeRule(extractImages);
  }
}

// ---------------------------------------------------------------- rules

void OperationPages::TranslateDependentTexts() {
  UpdateSplit(splitMerge);
  UpdateWatermarkChooser();
}

void OperationPages::UpdateWatermarkChooser() {
  watermark.chooser->setText(watermark.typeIndex == 0 ? Q(translate_(u"Font")) : QStringLiteral("..."));
}

void OperationPages::UpdateRange(const PageRangeControls& range) {
  const bool only = range.only->isChecked();
  range.text->setEnabled(only);
  range.example->setEnabled(only);
}

void OperationPages::UpdateSplit(const SplitControls& split) {
  const bool equal = split.equalParts->isChecked();
  const bool points = split.points->isChecked();
  split.parts->setEnabled(equal);
  split.partsUnit->setEnabled(equal);
  split.pointsText->setEnabled(points);
  split.explanation->setEnabled(points);
  split.example->setEnabled(points);
  if (split.merge != nullptr) {
    Page(TagSplitMerge)
        ->ActionButton()
        ->setText(Q(translate_(split.merge->isChecked() ? u"Merge" : u"Split")));
  }
}

void OperationPages::UpdateSlideshow() {
  const bool on = rudidoDoVud.slideshow->isChecked();
  rudidoDoVud.durationLabel->setEnabled(on);
  rudidoDoVud.duration->setEnabled(on);
}

void OperationPages::UpdatePdfToWordPassword() {
  pdfToWord.passwordText->setEnabled(pdfToWord.password->isChecked());
}

void OperationPages::WatermarkTypeChanged() {
  WatermarkControls& c = watermark;
  const int type = c.type->currentIndex() == 1 ? 1 : 0;
  if (type != c.typeIndex) {
    // Each type keeps its own text: the one not shown waits here.
    const std::u16string shown = c.text->text().toStdU16String();
    c.text->setText(Q(c.otherText));
    c.otherText = shown;
    c.typeIndex = type;
  }
  const bool text = type == 0;
  c.writingLabel->setVisible(text);
  c.writing->setVisible(text);
  c.widthLabel->setVisible(!text);
  c.width->setVisible(!text);
  c.heightLabel->setVisible(!text);
  c.height->setVisible(!text);
  UpdateWatermarkChooser();
}

void OperationPages::WatermarkChooserClicked() {
  WatermarkControls& c = watermark;
  if (c.typeIndex == 0) {
    FontChoice font = watermarkFont_;
    if (prompts_.ChooseFont(font)) watermarkFont_ = font;
    return;
  }
  std::vector<std::u16string> files;
  if (!prompts_.ChooseOpenFiles(kPictureFilter, false, files) || files.empty()) return;
  const QString path = Q(files.front());
  // The size alone is read where the format allows it; a picture that
  // cannot be read changes nothing.
  QImageReader reader(path);
  QSize size = reader.size();
  if (!size.isValid()) {
    const QImage image = reader.read();
    if (image.isNull()) {
      throw rtl::ReadError(u"Cannot load the picture " + files.front() + u": " +
                           reader.errorString().toStdU16String());
    }
    size = image.size();
  }
  c.text->setText(path);
  c.width->setValue(size.width());
  c.height->setValue(size.height());
}

void OperationPages::PfxChooserClicked() {
  std::vector<std::u16string> files;
  if (!prompts_.ChooseOpenFiles(u"PFX Files|*.pfx;*.p12", false, files) || files.empty()) return;
  sign.pfxFile->setText(Q(files.front()));
}

void OperationPages::WatermarkPositionChanged() {
  const bool custom = watermark.position->currentIndex() == 0;
  watermark.x->setEnabled(custom);
  watermark.y->setEnabled(custom);
}

void OperationPages::PdfToImagesFormatChanged() {
  PdfToImagesControls& c = pdfToImages;
  const int format = c.format->currentIndex();
  c.qualityLabel->setEnabled(format == FormatJpeg);
  c.quality->setEnabled(format == FormatJpeg);
  const bool depth = format == FormatJpeg || format == FormatBmp;
  c.colorDepthLabel->setEnabled(depth);
  c.colorDepth->setEnabled(depth);
  {
    const QSignalBlocker block(c.colorDepth);
    c.colorDepth->clear();
    if (format == FormatJpeg) {
      c.colorDepth->addItems({QStringLiteral("8 bit"), QStringLiteral("24 bit")});
      c.colorDepth->setCurrentIndex(1);
    } else if (format == FormatBmp) {
      c.colorDepth->addItems({QStringLiteral("1 bit"), QStringLiteral("4 bit"), QStringLiteral("8 bit"),
                              QStringLiteral("15 bit"), QStringLiteral("16 bit"), QStringLiteral("24 bit"),
                              QStringLiteral("32 bit")});
      c.colorDepth->setCurrentIndex(5);
    }
  }
  const bool resolution = format != FormatEmf;
  c.resolutionLabel->setEnabled(resolution);
  c.resolution->setEnabled(resolution);
}

}  // namespace app
