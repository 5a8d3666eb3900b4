#include "html/parser.h"

namespace html {

THtmlParser::~THtmlParser() = default;

int32_t THtmlParser::CodePage() const { return codePage_; }

void THtmlParser::ResetParser() {
  currentCell_ = &sectionList_;
  propStack_.clear();
  auto bottom = std::make_unique<TProperties>();
  if (TProperties* def = sectionList_.Styles->DefProp()) bottom->CopyDefault(*def);
  propStack_.push_back(std::move(bottom));
  sourceIndex_ = -1;
  utf8_ = false;
  // NULs: the first hundred become spaces; a text with more ends before the
  // next one.
  int nuls = 0;
  for (size_t i = 0; i < source_.size(); ++i) {
    if (source_[i] != 0) continue;
    if (nuls == kMaxNulsReplaced) {
      source_.resize(i);
      break;
    }
    source_[i] = u' ';
    ++nuls;
  }
  if (source_.size() >= 4 && source_[0] == 239 && source_[1] == 187 && source_[2] == 191) {
    propStack_.front()->AssignUTF8();
    source_.erase(0, 3);
    sourceIndex_ = 2;
    utf8_ = true;
  }
  codePage_ = propStack_.front()->CodePage;
  readPos_ = 0;
  lineEnd_ = LineEnd::None;
  auto body = std::make_unique<TBodyBlock>(&sectionList_, *propStack_.front(), currentCell_);
  bodyBlock_ = body.get();
  currentCell_->Add(std::move(body), 0);
  currentCell_ = bodyBlock_->MyCell.get();
  title_.clear();
  base_.clear();
  baseTarget_.clear();
  section_ = std::make_unique<TSection>(&sectionList_, Top(), currentCell_, true);
  inScript_ = false;
  token_.Clear();
  inInclude_ = false;
  include_.clear();
  includePos_ = 0;
  includes_ = 0;
  sectionList_.IDNameList.Clear();
}

char16_t THtmlParser::ReadSourceChar() {
  if (inInclude_) {
    if (includePos_ < include_.size()) return include_[includePos_++];
    inInclude_ = false;
    include_.clear();
    includePos_ = 0;
  }
  if (readPos_ >= source_.size()) return 0;
  const char16_t c = source_[readPos_++];
  ++sourceIndex_;
  // Progress every 4096 bytes of the source.
  if ((readPos_ * 2) % 4096 == 0 && !source_.empty())
    sectionList_.Progress(static_cast<int>(static_cast<long long>(sectionList_.ProgressStart) *
                                           static_cast<long long>(readPos_) / static_cast<long long>(source_.size())));
  return c;
}

void THtmlParser::ReadNormalizedChar() {
  char16_t c = ReadSourceChar();
  if ((c == u'\n' && lineEnd_ == LineEnd::CR) || (c == u'\r' && lineEnd_ == LineEnd::LF)) {
    lineEnd_ = LineEnd::None;
    c = ReadSourceChar();
  }
  lineEnd_ = c == u'\r' ? LineEnd::CR : c == u'\n' ? LineEnd::LF : LineEnd::None;
  if (c == u'\n') c = u'\r';
  if (c == u'\t') c = u' ';
  LCh = c;
  Ch = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

void THtmlParser::PushElementProps(const std::u16string& tag) {
  auto p = std::make_unique<TProperties>();
  p->Inherit(tag, Top());
  p->Combine(*sectionList_.Styles, tag, nullptr, {}, {}, {}, {});
  propStack_.push_back(std::move(p));
}

void THtmlParser::PopTagProps(const std::u16string& tag) {
  for (size_t k = propStack_.size() - 1; k >= 1; --k) {
    if (propStack_[k]->PropTag != tag) continue;
    propStack_.erase(propStack_.begin() + static_cast<std::ptrdiff_t>(k));
    // The elements opened after it inherit anew from what is now below them;
    // at index 1 they keep what they inherited.
    if (k == 1) return;
    for (size_t j = k; j < propStack_.size(); ++j) {
      TProperties& old = *propStack_[j];
      if (old.PropTag == u"font") continue;  // its attributes were set on it, not cascaded
      auto p = std::make_unique<TProperties>();
      p->Inherit(old.PropTag, *propStack_[j - 1]);
      p->Combine(*sectionList_.Styles, old.PropTag, old.PropStyle, old.PropTitle, old.PropPseudo, old.PropID,
                 old.PropClass, TPropStack(propStack_.data(), j));
      p->PropStyleHolder = old.PropStyleHolder;
      propStack_[j] = std::move(p);
    }
    return;
  }
}

void THtmlParser::AddCurrentSection() {
  if (section_) currentCell_->Add(std::move(section_), sourceIndex_);
}

void THtmlParser::Cleanup() {
  AddCurrentSection();
  propStack_.clear();
  token_.Clear();
}

namespace {

// Line ends as the reader counts them: CR LF and LF CR once.
long long CountLines(const std::u16string& text) {
  long long lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == 0) break;
    if (c != u'\r' && c != u'\n') continue;
    ++lines;
    if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c) ++i;
  }
  return lines;
}

}  // namespace

void THtmlParser::ParsePlainText(const std::u16string& source) {
  if (CountLines(source) > kMaxTextLines) throw rtl::Exception(u"The text has more than 1,000,000 lines");
  source_ = source;
  try {
    ResetParser();
    inScript_ = true;
    ReadNormalizedChar();
    AddCurrentSection();
    PushElementProps(u"pre");
    auto block = std::make_unique<TBlock>(&sectionList_, Top(), currentCell_);
    TBlock* pre = block.get();
    currentCell_->Add(std::move(block), sourceIndex_);
    currentCell_ = pre->MyCell.get();
    section_ = std::make_unique<TPreFormated>(&sectionList_, Top(), currentCell_, false);
    for (;;) {
      if (LCh == 0) break;
      if (LCh == u'\r') {
        section_->AddTokenObj(token_, true);
        token_.Clear();
        AddCurrentSection();
        section_ = std::make_unique<TPreFormated>(&sectionList_, Top(), currentCell_, false);
      } else {
        token_.AddUnicodeChar(LCh, sourceIndex_);
        if (token_.Leng() > 200) {
          section_->AddTokenObj(token_, true);
          token_.Clear();
        }
      }
      ReadNormalizedChar();
    }
    section_->AddTokenObj(token_, true);
    token_.Clear();
    AddCurrentSection();
    PopTagProps(u"pre");
    currentCell_ = pre->OwnerCell;
  } catch (...) {
    Cleanup();
    throw;
  }
  Cleanup();
}

}  // namespace html
