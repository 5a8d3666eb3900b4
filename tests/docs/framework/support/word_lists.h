// A Word model as the DOCX reader builds it, for the tests that resolve
// paragraph formatting and list labels: document defaults of size 11 with
// no font name, Normal as the default paragraph style, Heading1 (Arial bold
// 16), a character style, and three lists (decimal "%1." / "%1.%2.", upper
// Roman "%1.", a bullet).
#pragma once

#include <memory>
#include <string>

#include "docs/framework/word_content.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_style.h"

namespace framework::test {

constexpr int32_t kDecimalList = 1;
constexpr int32_t kRomanList = 2;
constexpr int32_t kBulletList = 3;

inline TgtExplicitlySetValues RunFlags(std::initializer_list<TgtExplicitRunMember> members) {
  TgtExplicitlySetValues v;
  for (auto m : members) v.Include(m);
  return v;
}

// One run of text; the text item draws with the run's properties until
// the paragraph is resolved.
inline std::unique_ptr<TgtParagraph> Paragraph(const std::u16string& text, int32_t numId = -1, int32_t level = -1,
                                               const std::u16string& style = u"") {
  auto p = std::make_unique<TgtParagraph>();
  p->ParagraphProperties()->SetNumberID(numId);
  p->ParagraphProperties()->SetNumberLevel(level);
  p->ParagraphProperties()->SetStyleID(style);
  auto run = std::make_unique<TgtRun>();
  run->Add(std::make_unique<TgtTextitem>(text, run->RunProperties()));
  p->AddTextRun(std::move(run));
  return p;
}

class WordListModel {
 public:
  TgtDocumentMediator mediator{nullptr};

  WordListModel() {
    TgtWordStyles& styles = mediator.WordStyles();
    auto defaults = std::make_unique<TgtRunProperties>();
    defaults->SetFontSize(11);
    defaults->SetExplicitlySetVal(RunFlags({esvFontSize}));
    styles.SetDocDefaultRunProperty(std::move(defaults));
    auto paraDefaults = std::make_unique<TgtParagraphProperties>();
    paraDefaults->SetSpaceAfter(8);
    paraDefaults->SetLeftIndent(3);
    styles.SetDocDefaultParagraphProperty(std::move(paraDefaults));
    mediator.SetDefaultTabStop(48);

    TgtStyle& normal = AddStyle(u"Normal", u"Normal", -1, stParagraph, true);
    normal.ParagraphProperties()->SetLeftIndent(5);
    TgtStyle& heading = AddStyle(u"Heading1", u"heading 1");
    heading.SetBasedOn(u"Normal");
    heading.RunProperties()->SetFontName(u"Arial");
    heading.RunProperties()->SetFontSize(16);
    heading.RunProperties()->SetFontStyle(SetBit(fsBold));
    heading.RunProperties()->SetExplicitlySetVal(RunFlags({esvFontSize, esvBold}));
    AddStyle(u"ListPara", u"List Paragraph", kDecimalList);
    TgtStyle& emph = AddStyle(u"Emph", u"Emphasis", -1, stCharecter);
    emph.RunProperties()->SetFontSize(20);
    emph.RunProperties()->SetFontStyle(SetBit(fsItalic));
    emph.RunProperties()->SetExplicitlySetVal(RunFlags({esvFontSize, esvItalic}));

    TgtNumber& decimal = AddList(kDecimalList, 10);
    AddLevel(decimal, 0, nfDecimal, u"%1.").SetStyleID(u"ListPara");
    AddLevel(decimal, 1, nfDecimal, u"%1.%2.");
    AddLevel(AddList(kRomanList, 20), 0, nfUpperRoman, u"%1.");
    TgtNumberLevel& bullet = AddLevel(AddList(kBulletList, 30), 0, nfBullet, u"\u2022");
    bullet.SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
    bullet.ParagraphProperties()->SetLeftIndent(24);
  }

  TgtStylePropertyUpdater& Updater() { return mediator.WordStyles().StylePropertyUpdater(); }
  TgtNumber* DecimalList() { return mediator.ConcreteNumbers()[kDecimalList].get(); }
  void Resolve(TgtParagraph& p) { Updater().ApplyStyleHierarchy(&p, mediator, nullptr, nullptr, nullptr); }

  // A style with empty formatting records, carrying a list id.
  TgtStyle& AddStyle(const std::u16string& id, const std::u16string& name, int32_t numId = -1,
                     TgtStyleType type = stParagraph, bool isDefault = false) {
    auto style = std::make_unique<TgtStyle>(id);
    style->SetStyleType(type);
    style->SetDefaultStyle(isDefault);
    style->SetStyleName(name);
    style->SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
    style->SetRunProperties(std::make_unique<TgtRunProperties>());
    style->ParagraphProperties()->SetNumberID(numId);
    TgtStyle& ref = *style;
    mediator.WordStyles().Add(std::move(style));
    return ref;
  }

  // An abstract definition and the concrete one that names it.
  TgtNumber& AddList(int32_t numId, int32_t abstractId) {
    mediator.AbstractNumbers()[abstractId] = std::make_unique<TgtNumber>(abstractId);
    auto concrete = std::make_unique<TgtNumber>(numId);
    concrete->SetDependentID(abstractId);
    concrete->SetNumberType(ntConcrete);
    mediator.ConcreteNumbers()[numId] = std::move(concrete);
    return *mediator.AbstractNumbers()[abstractId];
  }

  static TgtNumberLevel& AddLevel(TgtNumber& number, int32_t level, TgtNumFmt format, const std::u16string& text) {
    auto l = std::make_shared<TgtNumberLevel>();
    l->SetLevelValue(level);
    l->SetNumberFormat(format);
    l->SetLevelText(text);
    number.AddNumberingLevel(level, l);
    return *l;
  }

  // A list whose abstract definition links a numbering style naming the
  // list itself, and no levels anywhere.
  void AddLoopingList(int32_t numId) {
    TgtStyle& linked = AddStyle(u"Loop" + std::u16string(1, char16_t(u'0' + numId)), u"", numId);
    AddList(numId, numId * 10).SetLinkedStyle(&linked);
  }

  // Table style Grid ("Grid Table"): SpaceBefore, SpaceAfter, LeftIndent 1;
  // its first-row region SpaceAfter and LeftIndent 2 and a grey cell fill.
  // Paragraph style Cell: LeftIndent 4.
  void AddGridTableStyle() {
    auto grid = std::make_unique<TgtTableStyle>(u"Grid");
    grid->SetStyleName(u"Grid Table");
    grid->SetStyleType(stTable);
    grid->SetParagraphProperties(std::make_unique<TgtParagraphProperties>());
    grid->SetRunProperties(std::make_unique<TgtRunProperties>());
    grid->ParagraphProperties()->SetSpaceBefore(1);
    grid->ParagraphProperties()->SetSpaceAfter(1);
    grid->ParagraphProperties()->SetLeftIndent(1);
    auto firstRow = std::make_shared<TgtConditionalTableStyle>();
    firstRow->ParagraphProperties = std::make_unique<TgtParagraphProperties>();
    firstRow->ParagraphProperties->SetSpaceAfter(2);
    firstRow->ParagraphProperties->SetLeftIndent(2);
    firstRow->TableCellProperties = std::make_unique<TgtTableCellProperties>();
    firstRow->TableCellProperties->SetFillColor({200, 200, 200});
    grid->ConditionalStyles()[trFirstRow] = firstRow;
    mediator.WordStyles().Add(std::move(grid));
    AddStyle(u"Cell", u"Table Cell").ParagraphProperties()->SetLeftIndent(4);
  }
};

}  // namespace framework::test
