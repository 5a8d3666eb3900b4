#include "docs/framework/word_fields.h"

#include <algorithm>

#include "docs/framework/word_mediator.h"
#include "platform/rtl/codepage.h"

namespace framework {

namespace {

// The digits of a number, zero-padded to `width`.
void AppendNumber(std::u16string& out, int value, int width) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), u'0');
  out += digits;
}

void AppendAscii(std::u16string& out, const char* text) {
  for (; *text; ++text) out += static_cast<char16_t>(*text);
}

}  // namespace

// Each letter is read as a run of equal letters, so "MMMM" is one token and
// "dMMM" two.
std::u16string FormatFieldDateTime(std::u16string_view APicture, rtl::TDateTime ADateTime) {
  int year, month, day, hour, minute, second, msec;
  rtl::DecodeDate(ADateTime, year, month, day);
  rtl::DecodeTime(ADateTime, hour, minute, second, msec);
  const int dayOfWeek = rtl::DayOfWeek(ADateTime);
  int hour12 = hour % 12;
  if (hour12 == 0) hour12 = 12;

  std::u16string out;
  size_t i = 0;
  while (i < APicture.size()) {
    const char16_t c = APicture[i];
    if (c == u'\'') {
      size_t close = APicture.find(u'\'', i + 1);
      if (close == std::u16string_view::npos) close = APicture.size();
      out.append(APicture.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t count = 1;
    while (i + count < APicture.size() && APicture[i + count] == c) ++count;
    const int width = count >= 2 ? 2 : 1;
    switch (c) {
      case u'd':
        if (count <= 2) AppendNumber(out, day, width);
        else AppendAscii(out, count == 3 ? rtl::ShortDayName(dayOfWeek) : rtl::LongDayName(dayOfWeek));
        break;
      case u'M':
        if (count <= 2) AppendNumber(out, month, width);
        else AppendAscii(out, count == 3 ? rtl::ShortMonthName(month) : rtl::LongMonthName(month));
        break;
      case u'y':
        if (count <= 2) AppendNumber(out, year % 100, 2);
        else AppendNumber(out, year, 4);
        break;
      case u'h':
        AppendNumber(out, hour12, width);
        break;
      case u'H':
        AppendNumber(out, hour, width);
        break;
      case u'm':
        AppendNumber(out, minute, width);
        break;
      case u's':
        AppendNumber(out, second, width);
        break;
      case u't':
        // "tt" is the morning or afternoon designator; a lone t stays text.
        if (count >= 2) AppendAscii(out, hour < 12 ? "AM" : "PM");
        else out += c;
        break;
      default:
        out.append(count, c);
        break;
    }
    i += count;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Field codes

namespace {

bool IsFieldSpecificSwitch(std::u16string_view word) {
  if (word.size() < 2 || word[0] != u'\\') return false;
  return std::all_of(word.begin() + 1, word.end(),
                     [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

// A word of the code text with its place in it. A word that starts with a
// double quote runs to the closing quote, blanks and all (to the end of the
// text without one); other words end at a blank.
struct CodeToken {
  size_t begin = 0;
  size_t end = 0;
  bool quoted = false;
};

std::vector<CodeToken> Tokenize(std::u16string_view text) {
  std::vector<CodeToken> tokens;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ') {
      ++i;
      continue;
    }
    CodeToken t{i, i, text[i] == u'"'};
    if (t.quoted) {
      const size_t close = text.find(u'"', i + 1);
      t.end = close == std::u16string_view::npos ? text.size() : close + 1;
    } else {
      const size_t blank = text.find(u' ', i);
      t.end = blank == std::u16string_view::npos ? text.size() : blank;
    }
    tokens.push_back(t);
    i = t.end;
  }
  return tokens;
}

std::u16string Unquoted(std::u16string_view text, const CodeToken& t) {
  std::u16string_view word = text.substr(t.begin, t.end - t.begin);
  if (t.quoted) {
    word.remove_prefix(1);
    if (!word.empty() && word.back() == u'"') word.remove_suffix(1);
  }
  return std::u16string(word);
}

// A field-specific switch among the tokens, with the token of its argument
// (none: argument == switchAt). The instruction word and a MERGEFIELD's
// name are never switches; a word that starts with a backslash is no
// argument.
struct SwitchPlace {
  size_t switchAt;
  size_t argument;
};

std::vector<SwitchPlace> FindFieldSpecificSwitches(std::u16string_view text, const std::vector<CodeToken>& tokens) {
  std::vector<SwitchPlace> found;
  if (tokens.empty()) return found;
  size_t first = 1;
  if (text.substr(tokens[0].begin, tokens[0].end - tokens[0].begin) == u"MERGEFIELD") first = 2;
  for (size_t i = first; i < tokens.size(); ++i) {
    const CodeToken& t = tokens[i];
    if (t.quoted || !IsFieldSpecificSwitch(text.substr(t.begin, t.end - t.begin))) continue;
    SwitchPlace place{i, i};
    if (i + 1 < tokens.size() && (tokens[i + 1].quoted || text[tokens[i + 1].begin] != u'\\')) {
      place.argument = i + 1;
      ++i;
    }
    found.push_back(place);
  }
  return found;
}

TgtFieldType FieldTypeOf(std::u16string_view instruction) {
  static constexpr std::u16string_view kDateTime[] = {u"CREATEDATE", u"DATE", u"EDITTIME",
                                                      u"PRINTDATE",  u"SAVEDATE", u"TIME"};
  if (std::find(std::begin(kDateTime), std::end(kDateTime), instruction) != std::end(kDateTime)) return ftDateTime;
  if (instruction == u"DOCPROPERTY") return ftDocInfo;
  if (instruction == u"AUTHOR") return ftAuthor;
  if (instruction == u"SUBJECT") return ftSubject;
  if (instruction == u"KEYWORDS") return ftKeyWords;
  if (instruction == u"TITLE") return ftTitle;
  return ftNotDefined;
}

// The words from `i` up to and including `end`, stopping before either of
// the two other switch words, go into `list`; answers where it stopped.
int CollectSwitchWords(const std::vector<std::u16string>& words, int i, int end, std::u16string_view stop1,
                       std::u16string_view stop2, std::vector<std::u16string>& list) {
  for (; i <= end && words[i] != stop1 && words[i] != stop2; ++i) list.push_back(words[i]);
  return i;
}

}  // namespace

std::u16string TgtFieldCode::Code() const {
  if (FFieldSpecificSwitches.empty()) return FCode;
  const std::vector<CodeToken> tokens = Tokenize(FCode);
  std::u16string out;
  size_t copied = 0;
  for (const SwitchPlace& place : FindFieldSpecificSwitches(FCode, tokens)) {
    const CodeToken& sw = tokens[place.switchAt];
    auto stored = FFieldSpecificSwitches.find(FCode.substr(sw.begin, sw.end - sw.begin));
    if (stored == FFieldSpecificSwitches.end()) continue;
    const size_t resume = place.argument == place.switchAt ? sw.end : tokens[place.argument].end;
    out.append(FCode, copied, sw.end - copied);
    out += u" \"";
    out += stored->second;
    out += u'"';
    copied = resume;
  }
  out.append(FCode, copied, std::u16string::npos);
  return out;
}

void TgtFieldCode::Reset() {
  FInstruction.clear();
  FMergeFieldName.clear();
  FDateTimeFormat.clear();
  FFieldType = ftNotDefined;
  FIsMergeRelatedField = false;
  FFieldFormattingType = fftMergeFormat;
  FGeneralFormatSwitches.clear();
  FDateTimeFormatSwitches.clear();
  FNumberingFormatSwitches.clear();
}

void TgtFieldCode::SetCode(const std::u16string& value) {
  if (value == FCode) return;
  FCode = value;
  Reset();

  std::vector<std::u16string> words;
  for (size_t i = 0; i < value.size();) {
    size_t blank = value.find(u' ', i);
    if (blank == std::u16string::npos) blank = value.size();
    if (blank > i) words.push_back(value.substr(i, blank - i));
    i = blank + 1;
  }
  for (std::u16string& word : words) {
    const size_t at = word.find(u"am/pm");
    if (at != std::u16string::npos) word.replace(at, 5, u"tt");
  }
  if (words.empty()) return;

  FInstruction = words[0];
  FFieldType = FieldTypeOf(FInstruction);
  FFieldInstruction = FInstruction == u"PAGE" ? fiPage : FInstruction == u"NUMPAGES" ? fiNumPages : fiNone;
  int start = 1;
  if (FInstruction == u"MERGEFIELD") {
    FIsMergeRelatedField = true;
    MergeFieldName = words.size() > 1 ? words[1] : std::u16string();
    start = 2;
  }
  int end = static_cast<int>(words.size()) - 1;
  if (words[end] == u"MERGEFORMAT" || words[end] == u"CHARFORMAT") {
    FFieldFormattingType = words[end] == u"MERGEFORMAT" ? fftMergeFormat : fftCharFormat;
    --end;
    if (end >= 0 && words[end] == u"\\*") --end;
  }
  ScanSwitches(words, start, end);
  ScanFieldSpecificSwitches();
}

// Each check continues where the one before it stopped. A check that stops
// at another switch word leaves the scan there, so that switch is read
// next; only a word that no check took is stepped over.
void TgtFieldCode::ScanSwitches(const std::vector<std::u16string>& words, int start, int end) {
  int i = start;
  while (i < end) {
    const int at = i;
    if (words[i] == u"\\@") i = ScanDateTimePicture(words, i + 1, end);
    if (i <= end && words[i] == u"\\*")
      i = CollectSwitchWords(words, i + 1, end, u"\\@", u"\\#", FGeneralFormatSwitches);
    if (i <= end && words[i] == u"\\#")
      i = CollectSwitchWords(words, i + 1, end, u"\\@", u"\\*", FNumberingFormatSwitches);
    if (i == at) ++i;
  }
}

// A picture starts after a double quote and ends before the next one, which
// may lie in a later word (the words between are joined with a blank).
// Without a closing quote it ends with the word before `end`. Unquoted
// words are kept apart, unused.
int TgtFieldCode::ScanDateTimePicture(const std::vector<std::u16string>& words, int i, int end) {
  while (i <= end && words[i] != u"\\*" && words[i] != u"\\#") {
    const std::u16string& word = words[i];
    const size_t open = word.find(u'"');
    if (open == std::u16string::npos) {
      FDateTimeFormatSwitches.push_back(word);
      ++i;
      continue;
    }
    const size_t close = word.find(u'"', open + 1);
    if (close != std::u16string::npos) {
      FDateTimeFormat += word.substr(open + 1, close - open - 1);
      ++i;
      continue;
    }
    std::u16string picture = word.substr(open + 1);
    int last;
    int j = i + 1;
    for (; j <= end && words[j].find(u'"') == std::u16string::npos; ++j) {}
    if (j <= end) {
      last = j;
    } else {
      last = std::max(i, end - 1);
    }
    for (int k = i + 1; k <= last; ++k) {
      picture += u' ';
      picture += k == j ? words[k].substr(0, words[k].find(u'"')) : words[k];
    }
    FDateTimeFormat += picture;
    i = last + 1;
  }
  return i;
}

void TgtFieldCode::ScanFieldSpecificSwitches() {
  const std::vector<CodeToken> tokens = Tokenize(FCode);
  for (const SwitchPlace& place : FindFieldSpecificSwitches(FCode, tokens)) {
    if (place.argument == place.switchAt) continue;
    const CodeToken& sw = tokens[place.switchAt];
    FFieldSpecificSwitches[FCode.substr(sw.begin, sw.end - sw.begin)] = Unquoted(FCode, tokens[place.argument]);
  }
}

// The flag set on MERGEREC and MERGESEQ codes is no part of their text, so
// it is carried over after the parse: a copy is as merge-related as its
// source.
void TgtFieldCode::Assign(const TgtFieldCode& ASource, TgtFieldCode& ADest) {
  if (&ASource == &ADest) return;
  if (ASource.FCharFormatRunProperties) ADest.FCharFormatRunProperties = ASource.FCharFormatRunProperties->Clone();
  ADest.SetCode(ASource.Code());
  ADest.FIsMergeRelatedField = ASource.FIsMergeRelatedField;
}

std::unique_ptr<TgtFieldCode> TgtFieldCode::Clone() const {
  auto copy = std::make_unique<TgtFieldCode>();
  Assign(*this, *copy);
  return copy;
}

// ---------------------------------------------------------------------------
// Fields

TgtField::TgtField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode)
    : FFieldCode(AFieldCode ? std::move(AFieldCode) : std::make_unique<TgtFieldCode>()), FDocument(ADocument) {}

TgtField::~TgtField() = default;

void TgtField::SetFieldCode(std::unique_ptr<TgtFieldCode> value) {
  FFieldCode = value ? std::move(value) : std::make_unique<TgtFieldCode>();
}

std::unique_ptr<TgtDocItem> TgtField::Update(const std::u16string& ANewValue) {
  if (!FResult || FResult->empty() || !(*FResult)[0] || (*FResult)[0]->Count() == 0) return nullptr;
  TgtRun& first = *(*FResult)[0];
  auto* item = dynamic_cast<TgtTextitem*>(first.GetItem(0));
  if (!item) return nullptr;

  item->SetText(ANewValue);
  std::vector<std::unique_ptr<TgtDocItem>> children = first.Clear();
  first.Add(std::move(children[0]));
  FResult->resize(1);

  if (!FFieldCode->IsMergeRelatedField()) {
    ApplySwitchProperties();
    return nullptr;
  }
  FIsExecuted = true;
  TgtCompositeDocItem* parent = Parent();
  const int32_t index = parent ? parent->GetIndexOf(this) : -1;
  if (index < 0) {
    ApplySwitchProperties();
    return nullptr;
  }
  int32_t at = index + 1;
  for (auto& run : *FResult) {
    run->SetParent(parent);
    parent->Insert(at++, std::move(run));
  }
  FResult->clear();
  std::unique_ptr<TgtDocItem> self = parent->Remove(this);
  SetParent(nullptr);
  return self;
}

// Reads a stored date written as 2021-10-27T14:05:09Z (year, month, day,
// hour, minute and second at fixed places) into AText in the picture. An
// empty text is the zero date. False for any other text: such a value is
// left as the reader found it rather than failing the whole document.
bool TgtField::FormatStoredDate(const std::u16string& AStored, std::u16string& AText) const {
  rtl::TDateTime value = 0;
  if (!AStored.empty()) {
    auto number = [&AStored](size_t from, size_t count, int& out) {
      if (AStored.size() < from + count) return false;
      out = 0;
      for (size_t i = from; i < from + count; ++i) {
        if (AStored[i] < u'0' || AStored[i] > u'9') return false;
        out = out * 10 + (AStored[i] - u'0');
      }
      return true;
    };
    int year, month, day, hour, minute, second;
    rtl::TDateTime date, time;
    if (!number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour) ||
        !number(14, 2, minute) || !number(17, 2, second))
      return false;
    if (!rtl::TryEncodeDate(year, month, day, date) || !rtl::TryEncodeTime(hour, minute, second, 0, time))
      return false;
    value = date + time;
  }
  const std::u16string& picture = FFieldCode->DateTimeFormat();
  AText = FormatFieldDateTime(picture.empty() ? u"M/d/yyyy" : picture, value);
  return true;
}

std::unique_ptr<TgtDocItem> TgtField::UpdateFieldForViewer() {
  const TgtFieldCode& code = *FFieldCode;
  auto* info = FDocument ? dynamic_cast<TgtWordDocumentInfo*>(FDocument->DocumentInfo()) : nullptr;
  const std::u16string& instruction = code.Instruction();
  std::u16string text;
  switch (code.FieldType()) {
    case ftDateTime: {
      const std::u16string& picture = code.DateTimeFormat();
      if (instruction == u"DATE" || instruction == u"TIME") {
        const std::u16string_view fallback = instruction == u"TIME" ? u"h:mm tt" : u"M/d/yyyy";
        text = FormatFieldDateTime(picture.empty() ? fallback : std::u16string_view(picture), rtl::Now());
        break;
      }
      const std::u16string* stored = nullptr;
      if (info && instruction == u"CREATEDATE") stored = &info->Created;
      if (info && instruction == u"PRINTDATE") stored = &info->LastPrinted;
      if (info && instruction == u"SAVEDATE") stored = &info->Modified;
      if (!stored || !FormatStoredDate(*stored, text)) return nullptr;
      break;
    }
    case ftAuthor:
      if (!info) return nullptr;
      text = info->Author().empty() ? info->Creator() : info->Author();
      break;
    case ftSubject:
      if (!info) return nullptr;
      text = info->Subject();
      break;
    case ftKeyWords:
      if (!info) return nullptr;
      text = info->KeyWords();
      break;
    case ftTitle:
      if (!info) return nullptr;
      text = info->Title();
      break;
    default:
      return nullptr;
  }
  return Update(text);
}

namespace {

std::u16string CapitaliseWords(std::u16string text) {
  bool wordStart = true;
  for (char16_t& c : text) {
    if (c == u' ' || c == u'\t' || c == u'\u00A0') {
      wordStart = true;
      continue;
    }
    if (wordStart) c = rtl::UpperChar(c);
    wordStart = false;
  }
  return text;
}

}  // namespace

void TgtField::ApplySwitchProperties() {
  if (FResult) {
    for (const std::u16string& sw : FFieldCode->FGeneralFormatSwitches) {
      for (const auto& run : *FResult) {
        auto* item = run && run->Count() > 0 ? dynamic_cast<TgtTextitem*>(run->GetItem(0)) : nullptr;
        if (!item) return;
        if (sw == u"FirstCap") item->SetText(UppercaseFirst(item->Text()));
        else if (sw == u"Caps") item->SetText(CapitaliseWords(item->Text()));
        else if (sw == u"Upper") item->SetText(rtl::Upper(item->Text()));
        else if (sw == u"Lower") item->SetText(rtl::Lower(item->Text()));
      }
    }
  }
  FIsApplySwitchPropertiesComplete = true;
}

std::u16string TgtField::UppercaseFirst(const std::u16string& AStr) {
  std::u16string out = AStr;
  if (!out.empty()) out[0] = rtl::UpperChar(out[0]);
  return out;
}

std::unique_ptr<TgtDocItem> TgtField::DrawField(TgtBaseCanvas& ACanvas) {
  std::unique_ptr<TgtDocItem> detached = UpdateFieldForViewer();
  TgtDocItem::Draw(ACanvas);
  if (FResult)
    for (const auto& run : *FResult) run->Draw(ACanvas);
  return detached;
}

std::unique_ptr<TgtField> TgtField::NewOfSameClass() const { return std::make_unique<TgtField>(nullptr); }

std::unique_ptr<TgtDocItem> TgtField::Clone() const {
  std::unique_ptr<TgtField> copy = NewOfSameClass();
  // Through the item's virtual Assign, so that a subclass copies its own part.
  copy->Assign(static_cast<const TgtDocItem&>(*this), static_cast<TgtDocItem&>(*copy));
  return copy;
}

void TgtField::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  auto* source = dynamic_cast<const TgtField*>(&ASource);
  auto* dest = dynamic_cast<TgtField*>(&ADest);
  if (source && dest) Assign(*source, *dest);
  else TgtDocItem::Assign(ASource, ADest);
}

void TgtField::Assign(const TgtField& ASource, TgtField& ADest) {
  if (&ASource == &ADest) return;
  ASource.TgtDocItem::Assign(ASource, ADest);
  ADest.FFieldCode = ASource.FFieldCode->Clone();
  if (ASource.FInnerField) {
    std::unique_ptr<TgtDocItem> inner = ASource.FInnerField->Clone();
    ADest.FInnerField.reset(static_cast<TgtField*>(inner.release()));
  }
  ADest.FIsApplySwitchPropertiesComplete = ASource.FIsApplySwitchPropertiesComplete;
  ADest.FIsSimpleField = ASource.FIsSimpleField;
  ADest.FIsExecuted = ASource.FIsExecuted;
  ADest.FDocument = ASource.FDocument;
  if (!ASource.FResult) return;
  auto result = std::make_unique<TgtFieldResult>();
  for (const auto& run : *ASource.FResult) {
    if (!run) continue;
    std::unique_ptr<TgtDocItem> copy = run->Clone();
    result->emplace_back(static_cast<TgtRun*>(copy.release()));
  }
  ADest.FResult = std::move(result);
}

std::unique_ptr<TgtField> TgtDateField::NewOfSameClass() const { return std::make_unique<TgtDateField>(nullptr); }
std::unique_ptr<TgtField> TgtPageField::NewOfSameClass() const { return std::make_unique<TgtPageField>(nullptr); }
std::unique_ptr<TgtField> TgtNumPagesField::NewOfSameClass() const {
  return std::make_unique<TgtNumPagesField>(nullptr);
}
std::unique_ptr<TgtField> TgtNumPages::NewOfSameClass() const { return std::make_unique<TgtNumPages>(nullptr); }

TgtMergeField::TgtMergeField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode)
    : TgtField(ADocument, std::move(AFieldCode)) {
  const auto& switches = FieldCode().FieldSpecificSwitches();
  if (auto after = switches.find(u"\\f"); after != switches.end()) TextAfter = after->second;
  if (auto before = switches.find(u"\\b"); before != switches.end()) TextBefore = before->second;
}

TgtMergeField::TgtMergeField(const TgtMergeField& AField) : TgtField(AField.Document()) { Assign(AField, *this); }

void TgtMergeField::Assign(const TgtField& ASource, TgtMergeField& ADest) {
  TgtField::Assign(ASource, ADest);
  if (auto* source = dynamic_cast<const TgtMergeField*>(&ASource); source && source != &ADest) {
    ADest.TextBefore = source->TextBefore;
    ADest.TextAfter = source->TextAfter;
  }
}

void TgtMergeField::Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const {
  auto* source = dynamic_cast<const TgtField*>(&ASource);
  auto* dest = dynamic_cast<TgtMergeField*>(&ADest);
  if (source && dest) Assign(*source, *dest);
  else TgtField::Assign(ASource, ADest);
}

std::unique_ptr<TgtField> TgtMergeField::NewOfSameClass() const { return std::make_unique<TgtMergeField>(nullptr); }

TgtMergeRecField::TgtMergeRecField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode)
    : TgtField(ADocument, std::move(AFieldCode)) {
  FieldCode().SetIsMergeRelatedField(true);
}

std::unique_ptr<TgtField> TgtMergeRecField::NewOfSameClass() const {
  return std::make_unique<TgtMergeRecField>(nullptr);
}

TgtMergeSeqField::TgtMergeSeqField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode)
    : TgtField(ADocument, std::move(AFieldCode)) {
  FieldCode().SetIsMergeRelatedField(true);
}

std::unique_ptr<TgtField> TgtMergeSeqField::NewOfSameClass() const {
  return std::make_unique<TgtMergeSeqField>(nullptr);
}

}  // namespace framework
