// Word fields: the parsed instruction, results filled from the clock and
// the document information, merge updates and copies, and field results
// taken to a PDF file and read back by pdftotext.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docs/framework/vcl_canvas.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_mediator.h"
#include "platform/rtl/date_settings.h"
#include "platform/rtl/unicode.h"
#include "tests/docs/framework/support/items_document.h"
#include "tests/docs/framework/support/items_pdf.h"
#include "tests/support/spawn.h"

using namespace framework;

namespace word_fields_test {

constexpr int kToolSeconds = 60;

std::string Utf8(const std::u16string& s) { return rtl::ToUtf8(s); }

std::string Joined(const std::vector<std::u16string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : "|") + Utf8(w);
  return out;
}

// A document whose information is Word document information.
class WordDoc : public TgtBaseDocumentHandler {
 public:
  WordDoc() { FDocumentInFo = std::make_unique<TgtWordDocumentInfo>(); }
  void LoadFromFile(const std::u16string&, const std::u16string&) override {}
  TgtWordDocumentInfo& Info() { return static_cast<TgtWordDocumentInfo&>(*FDocumentInFo); }
};

// A document with plain document information.
class PlainDoc : public TgtBaseDocumentHandler {
 public:
  PlainDoc() { FDocumentInFo = std::make_unique<TgtDocumentInfo>(); }
  void LoadFromFile(const std::u16string&, const std::u16string&) override {}
};

std::unique_ptr<TgtFieldCode> Code(const std::u16string& text) {
  auto code = std::make_unique<TgtFieldCode>();
  code->SetCode(text);
  return code;
}

// A run of text items with the given texts.
std::unique_ptr<TgtRun> TextRun(const std::vector<std::u16string>& texts) {
  auto run = std::make_unique<TgtRun>();
  for (const auto& t : texts) run->Add(std::make_unique<TgtTextitem>(t, run->RunProperties()));
  return run;
}

// A field of the class T with the code and one result run holding `text`.
template <class T = TgtField>
std::unique_ptr<T> MakeField(const std::u16string& code, TgtBaseDocumentHandler* doc = nullptr,
                             const std::u16string& text = u"as read") {
  auto field = std::make_unique<T>(doc, Code(code));
  auto result = std::make_unique<TgtFieldResult>();
  result->push_back(TextRun({text}));
  field->SetResult(std::move(result));
  return field;
}

std::u16string ResultText(const TgtField& field) {
  return static_cast<TgtTextitem*>((*field.Result())[0]->GetItem(0))->Text();
}

// Pins the clock to Friday 5 March 2021 09:07:03 for a test.
struct PinnedClock {
  PinnedClock() { rtl::SetClock([] { return rtl::EncodeDate(2021, 3, 5) + rtl::EncodeTime(9, 7, 3, 0); }); }
  ~PinnedClock() { rtl::SetClock({}); }
};

TEST(WordFieldDateTime, PicturesPrintWordsLetters) {
  const rtl::TDateTime morning = rtl::EncodeDate(2021, 3, 5) + rtl::EncodeTime(9, 7, 3, 0);
  const rtl::TDateTime afternoon = rtl::EncodeDate(1999, 12, 31) + rtl::EncodeTime(14, 5, 9, 0);
  const rtl::TDateTime midnight = rtl::EncodeDate(2021, 3, 5);
  struct Case {
    std::u16string picture;
    rtl::TDateTime when;
    std::string expected;
  } cases[] = {
      {u"d MMMM yyyy", morning, "5 March 2021"},
      {u"dd/MM/yy", morning, "05/03/21"},
      {u"ddd, MMM d", morning, "Fri, Mar 5"},
      {u"dddd", afternoon, "Friday"},
      // M is the month, m the minutes.
      {u"M m MM mm", morning, "3 7 03 07"},
      {u"h:mm tt", morning, "9:07 AM"},
      {u"hh:mm:ss tt", afternoon, "02:05:09 PM"},
      {u"HH:mm s", afternoon, "14:05 9"},
      {u"h tt", midnight, "12 AM"},
      {u"yy yyyy", afternoon, "99 1999"},
      {u"'day' d 'of' MMMM", morning, "day 5 of March"},
      {u"'unclosed d", morning, "unclosed d"},
      {u"t x%s", morning, "t x%3"},
      {u"", morning, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8(FormatFieldDateTime(c.picture, c.when)), c.expected) << Utf8(c.picture);
}

TEST(WordFieldCode, ParsesInstructionTypeAndSwitches) {
  struct Case {
    std::u16string code;
    std::string instruction;
    TgtFieldType type;
    TgtFieldInstruction fieldInstruction;
    std::string picture, general, numbering, dateWords;
    TgtFieldFormattingType formatting;
  } cases[] = {
      {uR"(DATE \@ "d MMMM yyyy" \* MERGEFORMAT)", "DATE", ftDateTime, fiNone, "d MMMM yyyy", "", "", "",
       fftMergeFormat},
      {uR"(MERGEFIELD Name \* Upper)", "MERGEFIELD", ftNotDefined, fiNone, "", "Upper", "", "", fftMergeFormat},
      {uR"(DATE \@ "yyyy")", "DATE", ftDateTime, fiNone, "yyyy", "", "", "", fftMergeFormat},
      {uR"(TIME \@ "h:mm am/pm")", "TIME", ftDateTime, fiNone, "h:mm tt", "", "", "", fftMergeFormat},
      // The trailing pair is cut off before the scan.
      {uR"(PAGE \* MERGEFORMAT)", "PAGE", ftNotDefined, fiPage, "", "", "", "", fftMergeFormat},
      {uR"(NUMPAGES \* Arabic \* CHARFORMAT)", "NUMPAGES", ftNotDefined, fiNumPages, "", "Arabic", "", "",
       fftCharFormat},
      {uR"(date \@ "d")", "date", ftNotDefined, fiNone, "d", "", "", "", fftMergeFormat},
      {u"   ", "", ftNotDefined, fiNone, "", "", "", "", fftMergeFormat},
      // Without a closing quote the picture ends before the last word.
      {uR"(DATE \@ "d MMMM yyyy)", "DATE", ftDateTime, fiNone, "d MMMM", "", "", "yyyy", fftMergeFormat},
      // A picture without quotes is kept apart, unused.
      {uR"(SAVEDATE \@ dd/MM/yyyy \* FirstCap)", "SAVEDATE", ftDateTime, fiNone, "", "FirstCap", "", "dd/MM/yyyy",
       fftMergeFormat},
      // A switch right after another's words is read, not stepped over.
      {uR"(PRINTDATE \# 0.00 \@ "d M" \* Lower \@ "yy")", "PRINTDATE", ftDateTime, fiNone, "d Myy", "Lower",
       "0.00", "", fftMergeFormat},
      {uR"(AUTHOR \* Caps)", "AUTHOR", ftAuthor, fiNone, "", "Caps", "", "", fftMergeFormat},
      {u"DOCPROPERTY Company", "DOCPROPERTY", ftDocInfo, fiNone, "", "", "", "", fftMergeFormat},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.code));
    auto code = Code(c.code);
    EXPECT_EQ(Utf8(code->Instruction()), c.instruction);
    EXPECT_EQ(code->FieldType(), c.type);
    EXPECT_EQ(code->FieldInstruction(), c.fieldInstruction);
    EXPECT_EQ(Utf8(code->DateTimeFormat()), c.picture);
    EXPECT_EQ(Joined(code->FGeneralFormatSwitches), c.general);
    EXPECT_EQ(Joined(code->NumberingFormatSwitches()), c.numbering);
    EXPECT_EQ(Joined(code->DateTimeFormatSwitches()), c.dateWords);
    EXPECT_EQ(code->FieldFormattingType(), c.formatting);
    EXPECT_EQ(code->Code(), c.code);
  }
  auto merge = Code(uR"(MERGEFIELD Name \* Upper)");
  EXPECT_EQ(merge->MergeFieldName, u"Name");
  EXPECT_TRUE(merge->IsMergeRelatedField());
  EXPECT_FALSE(Code(uR"(DATE \@ "d")")->IsMergeRelatedField());
  EXPECT_TRUE(Code(u"MERGEFIELD")->MergeFieldName.empty());
}

TEST(WordFieldCode, FieldSpecificSwitchesAreReadAndWrittenBack) {
  const std::u16string text = uR"(MERGEFIELD Name \b "Dear " \f "," \* MERGEFORMAT)";
  TgtMergeField field(nullptr, Code(text));
  EXPECT_EQ(field.TextBefore, u"Dear ");
  EXPECT_EQ(field.TextAfter, u",");
  EXPECT_EQ(field.Identifier(), u"Name");
  EXPECT_EQ(field.FieldCode().Code(), text);

  field.FieldCode().FieldSpecificSwitches()[u"\\f"] = u"!";
  EXPECT_EQ(field.FieldCode().Code(), uR"(MERGEFIELD Name \b "Dear " \f "!" \* MERGEFORMAT)");
  // A copy parses the written-back text.
  EXPECT_EQ(field.FieldCode().Clone()->FieldSpecificSwitches().at(u"\\f"), u"!");

  // An unquoted argument comes back quoted; a switch without argument,
  // and a backslash word inside quotes, are no entries.
  auto code = Code(uR"(MERGEFIELD Name \f x \h \@ "\b")");
  EXPECT_EQ(code->FieldSpecificSwitches().size(), 1u);
  EXPECT_EQ(code->Code(), uR"(MERGEFIELD Name \f "x" \h \@ "\b")");

  // The same text again is not parsed a second time.
  auto once = Code(text);
  once->FieldSpecificSwitches()[u"\\b"] = u"Hi ";
  once->SetCode(text);
  EXPECT_EQ(once->FieldSpecificSwitches().at(u"\\b"), u"Hi ");
  EXPECT_EQ(once->Code(), uR"(MERGEFIELD Name \b "Hi " \f "," \* MERGEFORMAT)");
}

TEST(WordField, UpdateWritesTheFirstItemAndAppliesSwitches) {
  struct Case {
    std::u16string code;
    std::u16string value;
    std::string expected;
  } cases[] = {
      {uR"(AUTHOR \* FirstCap)", u"ada lovelace", "Ada lovelace"},
      {uR"(AUTHOR \* Caps)", u"ada  lovelace", "Ada  Lovelace"},
      // Case mapping is one to one: ß stays.
      {uR"(AUTHOR \* Upper)", u"Straße", "STRAßE"},
      {uR"(AUTHOR \* Lower \* FirstCap)", u"ADA", "Ada"},
      {uR"(AUTHOR \* Arabic)", u"ada", "ada"},
      // Without a parent a merge field applies its switches too.
      {uR"(MERGEFIELD Name \* Upper)", u"smith", "SMITH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.code));
    auto field = MakeField(c.code);
    (*field->Result())[0]->Add(std::make_unique<TgtTextitem>(u"second item", nullptr));
    field->Result()->push_back(TextRun({u"second run"}));
    EXPECT_EQ(field->Update(c.value), nullptr);
    ASSERT_EQ(field->Result()->size(), 1u);
    EXPECT_EQ((*field->Result())[0]->Count(), 1);
    EXPECT_EQ(Utf8(ResultText(*field)), c.expected);
    EXPECT_TRUE(field->IsApplySwitchPropertiesComplete());
  }
  EXPECT_EQ(TgtField::UppercaseFirst(u"éa"), u"Éa");
  EXPECT_EQ(TgtField::UppercaseFirst(u""), u"");
}

TEST(WordField, MergeUpdatePutsTheResultInTheFieldsPlace) {
  TgtParagraph paragraph;
  paragraph.Add(std::make_unique<TgtTextitem>(u"Hello ", nullptr));
  auto owned = MakeField<TgtMergeField>(uR"(MERGEFIELD Name \* Upper)", nullptr, u"«Name»");
  TgtMergeField* field = owned.get();
  field->Result()->push_back(TextRun({u"dropped"}));
  paragraph.Add(std::move(owned));
  field->SetParent(&paragraph);
  paragraph.Add(std::make_unique<TgtTextitem>(u"!", nullptr));

  std::unique_ptr<TgtDocItem> detached = field->Update(u"Jones");
  ASSERT_EQ(detached.get(), field);
  EXPECT_TRUE(field->IsExecuted());
  EXPECT_TRUE(field->Result()->empty());
  EXPECT_EQ(field->Parent(), nullptr);
  ASSERT_EQ(paragraph.Count(), 3);
  auto* run = dynamic_cast<TgtRun*>(paragraph.GetItem(1));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->Parent(), &paragraph);
  ASSERT_EQ(run->Count(), 1);
  // Within a paragraph the switches are the paragraph's concern.
  EXPECT_EQ(static_cast<TgtTextitem*>(run->GetItem(0))->Text(), u"Jones");
  EXPECT_FALSE(field->IsApplySwitchPropertiesComplete());
}

TEST(WordField, UpdateLeavesAFieldWithoutAnItemToWriteAlone) {
  TgtField noList(nullptr, Code(u"AUTHOR"));
  EXPECT_EQ(noList.Update(u"x"), nullptr);
  EXPECT_EQ(noList.Result(), nullptr);

  TgtField emptyList(nullptr, Code(u"AUTHOR"));
  emptyList.SetResult(std::make_unique<TgtFieldResult>());
  EXPECT_EQ(emptyList.Update(u"x"), nullptr);
  EXPECT_TRUE(emptyList.Result()->empty());

  auto breakFirst = MakeField(uR"(MERGEFIELD Name)");
  auto& run = *(*breakFirst->Result())[0];
  run.Insert(0, std::make_unique<TgtBreak>(btLine));
  breakFirst->Result()->push_back(TextRun({u"kept"}));
  EXPECT_EQ(breakFirst->Update(u"x"), nullptr);
  EXPECT_EQ(run.Count(), 2);
  EXPECT_EQ(breakFirst->Result()->size(), 2u);
  EXPECT_FALSE(breakFirst->IsExecuted());

  // A later run that does not begin with text stops the switches, unfinished.
  auto mixed = MakeField(uR"(AUTHOR \* Upper)");
  mixed->Result()->push_back(std::make_unique<TgtRun>());
  mixed->ApplySwitchProperties();
  EXPECT_FALSE(mixed->IsApplySwitchPropertiesComplete());
  EXPECT_EQ(ResultText(*mixed), u"AS READ");
}

TEST(WordField, ViewerUpdateTakesTheClockAndTheDocumentInformation) {
  PinnedClock clock;
  WordDoc doc;
  doc.Info().SetCreator(u"Ada Lovelace");
  doc.Info().SetSubject(u"Sums");
  doc.Info().SetKeyWords(u"engine");
  doc.Info().SetTitle(u"Quarterly report");
  doc.Info().Created = u"2021-10-27T14:05:09Z";
  doc.Info().LastPrinted = u"2020-01-02T03:04:05Z";
  doc.Info().Modified = u"";
  struct Case {
    std::u16string code;
    std::string expected;
  } cases[] = {
      {u"AUTHOR", "Ada Lovelace"},
      {u"SUBJECT", "Sums"},
      {u"KEYWORDS", "engine"},
      {u"TITLE", "Quarterly report"},
      {uR"(DATE \@ "d MMMM yyyy")", "5 March 2021"},
      {u"DATE", "3/5/2021"},
      {u"TIME", "9:07 AM"},
      {uR"(CREATEDATE \@ "yyyy-MM-dd HH:mm")", "2021-10-27 14:05"},
      {u"PRINTDATE", "1/2/2020"},
      // An empty stored date is the zero date.
      {uR"(SAVEDATE \@ "d MMMM yyyy HH:mm")", "30 December 1899 00:00"},
      {u"EDITTIME", "as read"},
      {u"DOCPROPERTY Company", "as read"},
      {u"MERGEFIELD Name", "as read"},
      {u"PAGE", "as read"},
  };
  for (const auto& c : cases) {
    auto field = MakeField(c.code, &doc);
    EXPECT_EQ(field->UpdateFieldForViewer(), nullptr);
    EXPECT_EQ(Utf8(ResultText(*field)), c.expected) << Utf8(c.code);
  }
  doc.Info().SetAuthor(u"A. L.");
  auto author = MakeField(u"AUTHOR", &doc);
  (void)author->UpdateFieldForViewer();
  EXPECT_EQ(ResultText(*author), u"A. L.");

  // Without Word document information, or any document, the information
  // kinds keep their result; the clock needs neither.
  PlainDoc plain;
  plain.DocumentInfo()->SetTitle(u"Plain");
  TgtBaseDocumentHandler* const others[] = {&plain, nullptr};
  for (TgtBaseDocumentHandler* other : others) {
    for (const char16_t* code : {u"TITLE", u"AUTHOR", u"CREATEDATE"}) {
      auto field = MakeField(code, other);
      (void)field->UpdateFieldForViewer();
      EXPECT_EQ(ResultText(*field), u"as read") << Utf8(code);
    }
    auto date = MakeField(u"DATE", other);
    (void)date->UpdateFieldForViewer();
    EXPECT_EQ(ResultText(*date), u"3/5/2021");
  }
}

TEST(WordField, AStoredDateOfAnotherFormKeepsTheResult) {
  WordDoc doc;
  for (const char16_t* stored : {u"2021-10-27", u"2021-10-27T14:05", u"27.10.2021 14:05:09", u"2021-1O-27T14:05:09Z",
                                 u"2021-13-27T14:05:09Z", u"2021-02-29T14:05:09Z", u"2021-10-27T25:05:09Z", u" "}) {
    doc.Info().Created = stored;
    auto field = MakeField(u"CREATEDATE", &doc);
    EXPECT_EQ(field->UpdateFieldForViewer(), nullptr);
    EXPECT_EQ(ResultText(*field), u"as read") << Utf8(stored);
  }
}

TEST(WordField, CopiesKeepClassResultAndMergeTexts) {
  WordDoc doc;
  TgtField noList(&doc, Code(u"AUTHOR"));
  auto copy = noList.Clone();
  EXPECT_EQ(static_cast<TgtField&>(*copy).Result(), nullptr);
  EXPECT_EQ(static_cast<TgtField&>(*copy).Document(), &doc);

  TgtField emptyList(&doc, Code(u"AUTHOR"));
  emptyList.SetResult(std::make_unique<TgtFieldResult>());
  auto emptyCopy = emptyList.Clone();
  ASSERT_NE(static_cast<TgtField&>(*emptyCopy).Result(), nullptr);
  EXPECT_TRUE(static_cast<TgtField&>(*emptyCopy).Result()->empty());

  auto merge = MakeField<TgtMergeField>(uR"(MERGEFIELD Name \b "Dear " \f ",")", &doc);
  merge->TextBefore = u"Dearest ";
  merge->SetIsSimpleField(true);
  merge->SetInnerField(std::make_unique<TgtDateField>(nullptr, Code(u"DATE")));
  TgtMergeField byConstructor(*merge);
  auto cloned = merge->Clone();
  for (TgtDocItem* item : {static_cast<TgtDocItem*>(&byConstructor), cloned.get()}) {
    auto* m = dynamic_cast<TgtMergeField*>(item);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->TextBefore, u"Dearest ");
    EXPECT_EQ(m->TextAfter, u",");
    EXPECT_EQ(m->Identifier(), u"Name");
    EXPECT_TRUE(m->IsSimpleField());
    EXPECT_NE(&m->FieldCode(), &merge->FieldCode());
    ASSERT_NE(dynamic_cast<TgtDateField*>(m->InnerField()), nullptr);
    EXPECT_NE(m->InnerField(), merge->InnerField());
    ASSERT_EQ(m->Result()->size(), 1u);
    EXPECT_NE((*m->Result())[0].get(), (*merge->Result())[0].get());
    EXPECT_EQ(ResultText(*m), u"as read");
  }

  // A paragraph's copy keeps its fields' classes; the marks of MERGEREC
  // survive the copy of their code.
  TgtParagraph paragraph;
  paragraph.Add(MakeField<TgtPageField>(u"PAGE"));
  paragraph.Add(MakeField<TgtNumPages>(u"NUMPAGES"));
  paragraph.Add(MakeField<TgtMergeRecField>(u"MERGEREC"));
  auto paragraphCopy = paragraph.Clone();
  auto& p = static_cast<TgtParagraph&>(*paragraphCopy);
  EXPECT_NE(dynamic_cast<TgtPageField*>(p.GetItem(0)), nullptr);
  EXPECT_NE(dynamic_cast<TgtNumPagesField*>(p.GetItem(1)), nullptr);
  auto* rec = dynamic_cast<TgtMergeRecField*>(p.GetItem(2));
  ASSERT_NE(rec, nullptr);
  EXPECT_TRUE(rec->FieldCode().IsMergeRelatedField());
}

// A page item that draws a field the way its own drawing does: updated
// for viewing, then its result runs.
class FieldDrawer : public TgtDocItem {
 public:
  explicit FieldDrawer(TgtField* AField) : FField(AField) {}
  void Draw(TgtBaseCanvas& ACanvas) override { EXPECT_EQ(FField->DrawField(ACanvas), nullptr); }

 private:
  TgtField* FField;
};

TEST(WordFieldPdf, FieldResultsReachThePdf) {
  PinnedClock clock;
  RegisterCanvasClass(&MakeVCLCanvas);
  WordDoc doc;
  doc.Info().SetCreator(u"Ada Lovelace");
  doc.Info().SetTitle(u"Quarterly report");
  doc.Info().Created = u"2021-10-27T14:05:09Z";

  framework::test::ItemsDocument items;
  framework::test::ItemsPage& page = items.AddPage(500, 300);
  auto paragraph = std::make_unique<TgtParagraph>();
  TgtRunProperties labels;
  labels.SetFont(std::make_unique<TgtFont>());
  labels.Font()->Name = u"Arial";
  labels.Font()->Size = 11;
  std::vector<TgtField*> fields;
  int32_t y = 20;
  for (const char16_t* code : {u"AUTHOR", u"TITLE", uR"(DATE \@ "d MMMM yyyy")",
                               uR"(CREATEDATE \@ "yyyy-MM-dd HH:mm")", uR"(TIME \@ "h:mm am/pm")"}) {
    auto label = std::make_unique<TgtTextitem>(std::u16string(code).substr(0, 4) + u":", &labels);
    label->SetX(20);
    label->SetY(y);
    paragraph->Add(std::move(label));
    std::unique_ptr<TgtField> field = code[0] == u'D' ? MakeField<TgtDateField>(code, &doc, u"?")
                                                      : MakeField(code, &doc, u"?");
    TgtRun& run = *(*field->Result())[0];
    run.RunProperties()->SetFont(std::make_unique<TgtFont>());
    run.RunProperties()->Font()->Name = u"Arial";
    run.RunProperties()->Font()->Size = 11;
    run.GetItem(0)->SetX(120);
    run.GetItem(0)->SetY(y);
    fields.push_back(field.get());
    field->SetParent(paragraph.get());
    paragraph->Add(std::move(field));
    y += 40;
  }
  for (TgtField* field : fields) EXPECT_EQ(field->UpdateFieldForViewer(), nullptr);
  page.Add(std::move(paragraph));
  for (TgtField* field : fields) page.Add(std::make_unique<FieldDrawer>(field));

  const auto pdf = framework::test::SaveItemsAsPdf(items, "fields");
  RegisterCanvasClass(nullptr);
  EXPECT_EQ(testsupport::RunProgram({"qpdf", "--check", pdf.string()}, kToolSeconds).code, 0);
  const std::string text =
      testsupport::RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, kToolSeconds).out;
  for (const char* expected : {"Ada Lovelace", "Quarterly report", "5 March 2021", "2021-10-27 14:05", "9:07 AM"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
}

}  // namespace word_fields_test
