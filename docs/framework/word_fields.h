#pragma once
// Word fields in the document model: the parsed field instruction, the
// field item that stands among a paragraph's children with its result
// runs, the kinds of field the readers create, and the formatter of Word's
// date-time pictures that date fields print with.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docs/framework/classes.h"
#include "docs/framework/documents.h"
#include "docs/framework/word_content.h"
#include "platform/rtl/datetime.h"

namespace framework {

// A date and time written with Word's picture letters: d, dd (day), ddd,
// dddd (day name), M, MM (month), MMM, MMMM (month name), yy, yyyy, h, hh
// (12-hour), H, HH (24-hour), m, mm (minutes), s, ss, tt (AM or PM); text
// in single quotes is copied without them, every other character as it is.
// Letters are case-sensitive: M is the month, m the minutes. Names are
// English. A value outside years 1..9999 raises rtl::ConvertError.
std::u16string FormatFieldDateTime(std::u16string_view APicture, rtl::TDateTime ADateTime);

// The instruction text of a field, split into its instruction word, its
// kind and its switches. Setting Code parses it; the same text again is
// not parsed a second time.
class TgtFieldCode {
 public:
  TgtFieldCode() = default;
  TgtFieldCode(const TgtFieldCode&) = delete;
  TgtFieldCode& operator=(const TgtFieldCode&) = delete;

  // The stored text, in which the argument of every field-specific switch
  // found in it is rewritten from FieldSpecificSwitches, quoted; the text
  // as it was set while the dictionary is empty.
  std::u16string Code() const;
  // Parses the text: blanks separate the words, the first is the
  // instruction, "\@" takes a date-time picture in double quotes, "\*"
  // general switches, "\#" a numeric picture, and a trailing MERGEFORMAT or
  // CHARFORMAT (with its "\*") is cut off first. A word of a backslash and
  // letters is a field-specific switch; it takes the next word, or the
  // words in double quotes, as its argument. The dictionary, MergeFieldName
  // and FieldInstruction are not cleared by a new parse.
  void SetCode(const std::u16string& value);

  // A clone of the source's run properties when it has some, then the
  // destination's Code set to the source's (parsed again).
  static void Assign(const TgtFieldCode& ASource, TgtFieldCode& ADest);
  std::unique_ptr<TgtFieldCode> Clone() const;

  const std::u16string& Instruction() const { return FInstruction; }
  void SetInstruction(const std::u16string& value) { FInstruction = value; }
  TgtFieldType FieldType() const { return FFieldType; }
  TgtFieldInstruction FieldInstruction() const { return FFieldInstruction; }
  bool IsMergeRelatedField() const { return FIsMergeRelatedField; }
  void SetIsMergeRelatedField(bool value) { FIsMergeRelatedField = value; }
  // Switch word ("\b") to its argument, without quotes.
  std::map<std::u16string, std::u16string>& FieldSpecificSwitches() { return FFieldSpecificSwitches; }
  const std::map<std::u16string, std::u16string>& FieldSpecificSwitches() const { return FFieldSpecificSwitches; }
  // Run properties of the instruction, set by the readers. Owned.
  TgtRunProperties* CharFormatRunProperties() const { return FCharFormatRunProperties.get(); }
  void SetCharFormatRunProperties(std::unique_ptr<TgtRunProperties> value) {
    FCharFormatRunProperties = std::move(value);
  }

  // Read for the formatting and by tests; the parser alone writes them.
  // The "\@" picture without its quotes ("am/pm" written as "tt").
  const std::u16string& DateTimeFormat() const { return FDateTimeFormat; }
  TgtFieldFormattingType FieldFormattingType() const { return FFieldFormattingType; }
  // Unquoted words after "\@"; nothing reads them.
  const std::vector<std::u16string>& DateTimeFormatSwitches() const { return FDateTimeFormatSwitches; }
  // The words of "\#" switches: collected, not applied.
  const std::vector<std::u16string>& NumberingFormatSwitches() const { return FNumberingFormatSwitches; }

  // The second word of a MERGEFIELD code.
  std::u16string MergeFieldName;
  // The words of "\*" switches, in order.
  std::vector<std::u16string> FGeneralFormatSwitches;

 private:
  void Reset();
  void ScanSwitches(const std::vector<std::u16string>& words, int start, int end);
  int ScanDateTimePicture(const std::vector<std::u16string>& words, int i, int end);
  void ScanFieldSpecificSwitches();

  std::u16string FCode;
  std::u16string FInstruction;
  std::u16string FMergeFieldName;
  std::u16string FDateTimeFormat;
  TgtFieldType FFieldType = ftNotDefined;
  bool FIsMergeRelatedField = false;
  TgtFieldFormattingType FFieldFormattingType = fftCharFormat;
  std::vector<std::u16string> FDateTimeFormatSwitches;
  std::vector<std::u16string> FNumberingFormatSwitches;
  std::map<std::u16string, std::u16string> FFieldSpecificSwitches;
  std::unique_ptr<TgtRunProperties> FCharFormatRunProperties;
  TgtFieldInstruction FFieldInstruction = fiNone;
};

// The runs of a field's result, owned by the field until a merge update
// moves them into the paragraph.
using TgtFieldResult = std::vector<std::unique_ptr<TgtRun>>;

// A field among a paragraph's children. Its result runs are laid out in
// its place; date, time and document-information fields fill their result
// from the clock and the document's information when updated for viewing.
class TgtField : public TgtDocItem {
 public:
  // The document is borrowed (it may be null). A null code gives the field
  // a new, empty one.
  explicit TgtField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode = nullptr);
  ~TgtField() override;

  // Writes ANewValue into the first text item of the first result run,
  // which keeps only that item, and keeps only that run. A field that is
  // not merge-related then applies its general switches. A merge-related
  // one is marked executed; when it stands among its parent's children its
  // result runs take its place there, and the field, out of the tree, is
  // handed back to the caller (the mediator's field lists may still name
  // it); without a parent it applies its switches. A field without result
  // runs, or whose first run does not begin with a text item, is left as
  // it is. Null whenever the field stays where it was.
  [[nodiscard]] std::unique_ptr<TgtDocItem> Update(const std::u16string& ANewValue);
  // Date and time fields take the clock (DATE, TIME) or the Word document
  // information's Created, LastPrinted or Modified (CREATEDATE, PRINTDATE,
  // SAVEDATE) in their picture; AUTHOR takes Author, or Creator when that
  // is empty; SUBJECT, KEYWORDS and TITLE take theirs. The text goes
  // through Update, whose answer this passes on. Other fields, fields
  // without Word document information, and stored dates not written as
  // 2021-10-27T14:05:09Z keep the result they have.
  [[nodiscard]] std::unique_ptr<TgtDocItem> UpdateFieldForViewer();
  // "FirstCap" capitalises the first letter of each result run's first
  // text item, "Caps" the first letter of every word, "Upper" and "Lower"
  // change the case of all of it; others change nothing. A run whose first
  // child is no text item ends the work where it is and leaves the field
  // marked as not done.
  void ApplySwitchProperties();
  static std::u16string UppercaseFirst(const std::u16string& AStr);

  // Updates for viewing, then the item's own drawing and every result run.
  // Named apart from the item's Draw, which a paragraph's drawing reaches
  // and which must not change the tree; passes on UpdateFieldForViewer's
  // answer.
  [[nodiscard]] std::unique_ptr<TgtDocItem> DrawField(TgtBaseCanvas& ACanvas);

  // A field of the same class with its document.
  std::unique_ptr<TgtDocItem> Clone() const override;
  // The item part, a clone of the code and of the inner field, the flags,
  // the document, and, when the source has a result list, a list of clones
  // of its runs (replacing the destination's runs). The item's Assign from
  // a field does the same.
  static void Assign(const TgtField& ASource, TgtField& ADest);
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  // Null while the field has no result list. Owned with its runs.
  TgtFieldResult* Result() const { return FResult.get(); }
  void SetResult(std::unique_ptr<TgtFieldResult> value) { FResult = std::move(value); }
  TgtFieldCode& FieldCode() const { return *FFieldCode; }
  // A null code is replaced by a new, empty one.
  void SetFieldCode(std::unique_ptr<TgtFieldCode> value);
  TgtField* InnerField() const { return FInnerField.get(); }
  void SetInnerField(std::unique_ptr<TgtField> value) { FInnerField = std::move(value); }
  bool IsApplySwitchPropertiesComplete() const { return FIsApplySwitchPropertiesComplete; }
  bool IsSimpleField() const { return FIsSimpleField; }
  void SetIsSimpleField(bool value) { FIsSimpleField = value; }
  bool IsExecuted() const { return FIsExecuted; }
  void SetIsExecuted(bool value) { FIsExecuted = value; }
  TgtBaseDocumentHandler* Document() const { return FDocument; }
  void SetDocument(TgtBaseDocumentHandler* value) { FDocument = value; }

 protected:
  // A new field of the receiver's class, document and code not yet copied.
  virtual std::unique_ptr<TgtField> NewOfSameClass() const;

 private:
  bool FormatStoredDate(const std::u16string& AStored, std::u16string& AText) const;

  std::unique_ptr<TgtFieldResult> FResult;
  std::unique_ptr<TgtFieldCode> FFieldCode;
  std::unique_ptr<TgtField> FInnerField;
  bool FIsApplySwitchPropertiesComplete = false;
  bool FIsSimpleField = false;
  bool FIsExecuted = false;
  TgtBaseDocumentHandler* FDocument;
};

class TgtDateField : public TgtField {
 public:
  using TgtField::TgtField;

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;
};

// The layout writes the page number into a text item of its own and notes
// it here. Not copied: it belongs to one laid-out page.
class TgtPageField : public TgtField {
 public:
  using TgtField::TgtField;
  TgtTextitem* TextItem() const { return FTextItem; }
  void SetTextItem(TgtTextitem* value) { FTextItem = value; }

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;

 private:
  TgtTextitem* FTextItem = nullptr;
};

// The class the layout's list of page-count fields holds; the readers
// create TgtNumPages, which is one. The text item is borrowed and not
// copied, as for page numbers.
class TgtNumPagesField : public TgtField {
 public:
  using TgtField::TgtField;
  TgtTextitem* TextItem() const { return FTextItem; }
  void SetTextItem(TgtTextitem* value) { FTextItem = value; }

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;

 private:
  TgtTextitem* FTextItem = nullptr;
};

class TgtNumPages : public TgtNumPagesField {
 public:
  using TgtNumPagesField::TgtNumPagesField;

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;
};

// A mail-merge field: its name, and the texts that go before and after a
// non-empty merge value ("\b" and "\f" of its code).
class TgtMergeField : public TgtField {
 public:
  // TextBefore and TextAfter come from the code's "\b" and "\f" when
  // present.
  explicit TgtMergeField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode = nullptr);
  // A merge field with AField's document, assigned from it.
  explicit TgtMergeField(const TgtMergeField& AField);

  // The field's copy, then the two texts. A source that is no merge field
  // gives the field's copy alone.
  static void Assign(const TgtField& ASource, TgtMergeField& ADest);
  void Assign(const TgtDocItem& ASource, TgtDocItem& ADest) const override;

  std::u16string TextBefore;
  std::u16string TextAfter;
  const std::u16string& Identifier() const { return FieldCode().MergeFieldName; }
  void SetIdentifier(const std::u16string& value) { FieldCode().MergeFieldName = value; }

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;
};

// MERGEREC and MERGESEQ: their codes are marked as merge-related.
class TgtMergeRecField : public TgtField {
 public:
  explicit TgtMergeRecField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode = nullptr);

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;
};

class TgtMergeSeqField : public TgtField {
 public:
  explicit TgtMergeSeqField(TgtBaseDocumentHandler* ADocument, std::unique_ptr<TgtFieldCode> AFieldCode = nullptr);

 protected:
  std::unique_ptr<TgtField> NewOfSameClass() const override;
};

}  // namespace framework
