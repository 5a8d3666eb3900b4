// Resolution of a paragraph's effective formatting: the merges from the
// document defaults up to direct formatting, the table style's regions,
// the list label with its counters, and each run's final properties and
// pooled font.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "docs/framework/utils.h"
#include "platform/rtl/unicode.h"
#include "docs/framework/word_content.h"
#include "docs/framework/word_fields.h"
#include "docs/framework/word_mediator.h"
#include "docs/framework/word_style.h"
#include "docs/framework/word_tags.h"

namespace framework {

namespace {

// Word's list levels are 0 to 8; deeper levels restart only up to here, so
// a hostile level number cannot make the restart walk billions of levels.
constexpr int32_t kMaxListLevel = 8;
// Word's own upper bound for list numbers; letters and Roman numerals of
// larger numbers would run to megabytes.
constexpr int32_t kMaxSpelledNumber = 32767;

TgtStyle* DefaultStyle(const TgtWordStyles& AStyles, TgtStyleType AType) {
  auto it = AStyles.DefaultStyles().find(AType);
  return it == AStyles.DefaultStyles().end() ? nullptr : it->second;
}

TgtNumber* FindNumber(const TgtNumbers& ANumbers, int32_t AId) {
  auto it = ANumbers.find(AId);
  return it == ANumbers.end() ? nullptr : it->second.get();
}

// The list id a linked numbering style names, or -1.
int32_t LinkedListId(const TgtNumber& AAbstract) {
  const TgtStyle* linked = AAbstract.LinkedStyle();
  if (!linked || !linked->ParagraphProperties()) return kNotSetReference;
  return linked->ParagraphProperties()->NumberID();
}

TgtNumberLevel* LevelForStyle(const TgtNumber& ADefinition, const std::u16string& AStyleID) {
  for (const auto& [number, level] : ADefinition.NumberingLevels())
    if (level && level->StyleID() == AStyleID) return level.get();
  return nullptr;
}

int32_t SaturatedNext(int32_t AValue) {
  return AValue == std::numeric_limits<int32_t>::max() ? AValue : AValue + 1;
}

std::u16string Decimal(int64_t AValue) { return rtl::FromUtf8(std::to_string(AValue)); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void ZeroIfUnset(TgtParagraphProperties& P) {
  auto fix = [](int32_t v) { return v == kNotSetValue ? 0 : v; };
  P.SetHanging(fix(P.Hanging()));
  P.SetLeftIndent(fix(P.LeftIndent()));
  P.SetSpaceAfter(fix(P.SpaceAfter()));
  P.SetSpaceBefore(fix(P.SpaceBefore()));
  P.SetRightIndent(fix(P.RightIndent()));
  P.SetFirstLineIndent(fix(P.FirstLineIndent()));
  P.SetLineSpacing(fix(P.LineSpacing()));
}

std::unique_ptr<TgtFont> MakeFont(const std::u16string& AName, const TgtRunProperties& AProps) {
  auto font = std::make_unique<TgtFont>();
  font->Name = AName;
  font->Size = AProps.FontSize();
  font->Style = AProps.FontStyle();
  return font;
}

// The runs of an item: itself, or a field's result runs.
template <class Visit>
void ForEachRun(TgtDocItem* AItem, Visit AVisit) {
  if (auto* run = dynamic_cast<TgtRun*>(AItem)) {
    AVisit(*run);
  } else if (auto* field = dynamic_cast<TgtField*>(AItem); field && field->Result()) {
    for (const auto& result : *field->Result())
      if (result) AVisit(*result);
  }
}

}  // namespace

struct TgtStylePropertyUpdater::ListRef {
  int32_t NumId = kNotSetReference;
  int32_t Level = kNotSetReference;
  bool IsList = false;
};

void TgtStylePropertyUpdater::ApplyStyleHierarchy(TgtParagraph* AParagraph, TgtDocumentMediator& AMediator,
                                                  TgtTableCell* ACell, TgtTableRow* ARow, TgtTable* ATable) {
  if (!AParagraph) return;
  try {
    TgtWordStyles& styles = AMediator.WordStyles();
    TgtParagraphProperties* direct = AParagraph->ParagraphProperties();
    auto P = std::make_unique<TgtParagraphProperties>();
    if (!P->RunProperties()) P->SetRunProperties(std::make_unique<TgtRunProperties>());
    TgtRunProperties* R = P->RunProperties();

    UpdateParaProp(P.get(), styles.DocDefaultParagraphProperty());
    TgtStyle* defaultPara = DefaultStyle(styles, stParagraph);
    if ((!direct || (direct->StyleID().empty() && direct->StyleName().empty())) && defaultPara) {
      UpdateParaProp(P.get(), defaultPara->ParagraphProperties());
      UpdateRunProp(R, defaultPara->RunProperties());
    }
    if (ATable) ApplyTableStyle(*P, ACell, ARow, *ATable);
    if (direct) {
      TgtStyle* style = ConstructStyles(direct->StyleID(), direct->StyleName());
      direct->SetStyle(style);
      if (style) {
        UpdateParaProp(P.get(), style->ParagraphProperties());
        UpdateRunProp(R, style->RunProperties());
      }
    }

    const ListRef list = FindList(direct, AMediator);
    TgtparagraphTag& tag = ParagraphTag(*AParagraph);
    // The label of an earlier resolution goes before the items are counted.
    std::unique_ptr<TgtDocItem> oldLabel = tag.RemoveNumberRun();
    oldLabel.reset();
    tag.SetIsNumRunAdded(false);
    tag.SetIsNumParagraph(list.IsList && AParagraph->Count() > 0);
    tag.SetNeedRecalculation(true);
    tag.SetItemsBroken(false);

    std::unique_ptr<TgtParagraphProperties> P2;
    if (tag.IsNumParagraph()) P2 = AddLabel(*AParagraph, AMediator, *P, list.NumId, list.Level);

    UpdateParaProp(P.get(), P2.get());
    UpdateParaProp(P.get(), direct);
    if (direct) UpdateRunProp(R, direct->RunProperties());

    if (AParagraph->Count() == 0) {
      UpdateRunProp(R, styles.DocDefaultRunProperty());
      if (defaultPara) UpdateRunProp(R, defaultPara->RunProperties());
      if (TgtStyle* defaultChar = DefaultStyle(styles, stCharecter)) UpdateRunProp(R, defaultChar->RunProperties());
    } else {
      const bool skipLabel = tag.IsNumParagraph() && tag.IsNumRunAdded();
      for (int32_t i = skipLabel ? 1 : 0; i < AParagraph->Count(); ++i)
        ForEachRun(AParagraph->GetItem(i), [&](TgtRun& run) { ApplyPropertiesToRun(AMediator, P.get(), &run); });
    }

    if (direct) P->SetStyleID(direct->StyleID());
    P->SetDefaultTabStop(AMediator.DefaultTabStop());
    ZeroIfUnset(*P);
    AParagraph->SetFinalParagraphProperties(std::move(P));
    if (direct && !direct->StyleID().empty() && styles.StyleExists(direct->StyleID()))
      if (const TgtStyle* style = styles.Find(direct->StyleID())) direct->SetStyleName(style->StyleName());

    for (const auto& item : AParagraph->Items())
      ForEachRun(item.get(), [](TgtRun& run) {
        for (const auto& child : run.Items())
          if (auto* text = dynamic_cast<TgtTextitem*>(child.get())) text->SetRunProperties(run.FinalRunProperties());
      });
  } catch (...) {
    // A paragraph that cannot be resolved keeps what was set so far; the
    // reader goes on with the next one.
  }
}

void TgtStylePropertyUpdater::ApplyTableStyle(TgtParagraphProperties& P, TgtTableCell* ACell, TgtTableRow* ARow,
                                              TgtTable& ATable) {
  try {
    TgtTableProperties* own = ATable.TableProperties();
    if (!own) return;
    if (own->StyleID().empty()) {
      auto named = FWordStyles->StyleNameToIDMapper().find(own->StyleName());
      if (named != FWordStyles->StyleNameToIDMapper().end()) own->SetStyleID(named->second);
    }
    if (own->StyleID().empty() || !FWordStyles->StyleExists(own->StyleID())) return;
    auto C = std::make_unique<TgtTableCellProperties>();
    if (!dynamic_cast<TgtTableStyle*>(FWordStyles->Find(own->StyleID()))) return;
    TgtTableStyle* built = ConstructTableStyle(own->StyleID());
    if (!built) return;

    auto T = std::make_unique<TgtTableProperties>();
    UpdateTableProp(T.get(), built->TableProperties());
    UpdateTableProp(T.get(), own);
    T->SetStyleName(own->StyleName());
    ATable.SetTableProperties(std::move(T));

    UpdateParaProp(&P, built->ParagraphProperties());
    UpdateRunProp(P.RunProperties(), built->RunProperties());
    const TgtTableRowProperties* rowProps = ARow ? ARow->TableRowProperties() : nullptr;
    for (int region = trBandedColumns; region <= trBottomRight; ++region)
      UpdateParaPropFromTable(static_cast<TgtTableRegions>(region), &P, built, C.get(), ACell, rowProps, &ATable);

    if (!ACell) return;
    TgtTableCellProperties* cellProps = ACell->TableCellProperties();
    if (!cellProps || !cellProps->IsPropertyUpdated()) {
      UpdateTableCellProp(C.get(), cellProps);
      ACell->SetTableCellProperties(std::move(C));
    }
    ACell->TableCellProperties()->SetIsPropertyUpdated(true);
  } catch (...) {
    // A broken table style leaves the paragraph to its own styles.
  }
}

bool TgtStylePropertyUpdater::UpdateParaPropFromTable(TgtTableRegions ARegion, TgtParagraphProperties* AParaProps,
                                                      const TgtTableStyle* ATableStyle,
                                                      TgtTableCellProperties* ACellProps, const TgtTableCell* ACell,
                                                      const TgtTableRowProperties* ARowProps, const TgtTable* ATable) {
  try {
    if (!ATable || !ATable->TableProperties() || !ATableStyle || !AParaProps) return false;
    const auto& look = ATable->TableProperties()->Look();
    auto on = look.find(ARegion);
    if (on == look.end() || !on->second) return false;
    auto conditional = ATableStyle->ConditionalStyles().find(ARegion);
    if (conditional == ATableStyle->ConditionalStyles().end() || !conditional->second) return false;
    const TgtTableCellProperties* cellOwn = ACell ? ACell->TableCellProperties() : nullptr;
    const bool rowIn = ARowProps && ARowProps->CNFStyles.count(ARegion);
    const bool cellIn = ACellProps && cellOwn && cellOwn->CNFStyles().count(ARegion);
    if (!rowIn && !cellIn) return false;
    const TgtConditionalTableStyle& region = *conditional->second;
    UpdateParaProp(AParaProps, region.ParagraphProperties.get());
    UpdateRunProp(AParaProps->RunProperties(), region.RunProperties.get());
    if (ACellProps && !(cellOwn && cellOwn->IsPropertyUpdated()))
      UpdateTableCellProp(ACellProps, region.TableCellProperties.get());
    return true;
  } catch (...) {
    return false;
  }
}

TgtStylePropertyUpdater::ListRef TgtStylePropertyUpdater::FindList(const TgtParagraphProperties* ADirect,
                                                                   const TgtDocumentMediator& AMediator) const {
  ListRef list;
  if (!ADirect) return list;
  if (ADirect->NumberID() != kNotSetReference && ADirect->NumberLevel() != kNotSetReference) {
    list.NumId = ADirect->NumberID();
    list.Level = ADirect->NumberLevel();
    list.IsList = true;
    return list;
  }
  auto styled = FWordStyles->ParagraphStyles().find(ADirect->StyleID());
  if (styled == FWordStyles->ParagraphStyles().end() || !styled->second ||
      !styled->second->ParagraphProperties())
    return list;
  list.NumId = styled->second->ParagraphProperties()->NumberID();
  if (list.NumId == kNotSetReference) return list;
  const TgtNumber* concrete = FindNumber(AMediator.ConcreteNumbers(), list.NumId);
  if (!concrete) return list;
  if (const TgtNumberLevel* level = LevelForStyle(*concrete, ADirect->StyleID())) {
    list.Level = level->LevelValue();
    list.IsList = true;
  }
  const TgtNumber* abstract = FindNumber(AMediator.AbstractNumbers(), concrete->DependentID());
  // A list whose abstract definition is missing cannot be numbered: the
  // paragraph is resolved as an ordinary one.
  if (!abstract) return ListRef{};
  if (abstract->LinkedStyle()) {
    const int32_t linked = LinkedListId(*abstract);
    // Checked against the concrete numbering, where the label is looked up.
    if (linked != kNotSetReference && FindNumber(AMediator.ConcreteNumbers(), linked)) {
      list.NumId = linked;
      list.IsList = true;
    }
  } else if (const TgtNumberLevel* level = LevelForStyle(*abstract, ADirect->StyleID())) {
    list.Level = level->LevelValue();
    list.IsList = true;
  }
  return list;
}

std::unique_ptr<TgtParagraphProperties> TgtStylePropertyUpdater::AddLabel(TgtParagraph& AParagraph,
                                                                          TgtDocumentMediator& AMediator,
                                                                          const TgtParagraphProperties& P,
                                                                          int32_t ANumId, int32_t ALevel) {
  TgtNumberStateManager& state = FStateManager;
  for (int32_t level = std::min(state.PrevNumberLevel(), kMaxListLevel); level > ALevel; --level)
    if (state.LevelAlreadyExists(ANumId, level))
      state.UpdateLevelCurrentVal(ANumId, level, state.GetLevelStartVal(ANumId, level) - 1);

  std::unique_ptr<TgtParagraphProperties> P2;
  const TgtNumber* definition = FindNumber(AMediator.ConcreteNumbers(), ANumId);
  TgtNumberLevel* V = definition ? GetNumberLevel(definition, ALevel, AMediator) : nullptr;
  if (V) {
    TgtparagraphTag& tag = ParagraphTag(AParagraph);
    tag.SetNumberAlignment(V->HAlignment());
    if (TgtParagraphProperties* levelProps = V->ParagraphProperties()) {
      P2 = std::make_unique<TgtParagraphProperties>();
      TgtStyle* style = ConstructStyles(levelProps->StyleID(), levelProps->StyleName());
      levelProps->SetStyle(style);
      if (style) UpdateParaProp(P2.get(), style->ParagraphProperties());
      UpdateParaProp(P2.get(), levelProps);
    }

    auto R2 = std::make_unique<TgtRunProperties>();
    UpdateRunProp(R2.get(), FWordStyles->DocDefaultRunProperty());
    UpdateRunProp(R2.get(), P.RunProperties());
    if (const TgtParagraphProperties* direct = AParagraph.ParagraphProperties())
      UpdateRunProp(R2.get(), direct->RunProperties());
    UpdateRunProp(R2.get(), V->RunProperties());
    if (R2->FontSize() == kNotSetValue) R2->SetFontSize(10);
    R2->SetFont(MakeFont(R2->FontName(), *R2));

    std::u16string text;
    if (V->NumberFormat() == nfBullet) {
      text = V->LevelText();
    } else {
      V->SetLevelPlaceHolder(GetPlaceHolderText(V->LevelText(), ANumId, AMediator, definition, ALevel));
      int32_t K = V->StartValue();
      if (state.LevelAlreadyExists(ANumId, V->LevelValue()))
        K = SaturatedNext(state.GetLevelCurrentVal(ANumId, V->LevelValue()));
      else if (ANumId == state.PrevNumberId() && ALevel < state.PrevNumberLevel())
        K = SaturatedNext(V->StartValue());
      const std::u16string number = FormatListNumber(V->NumberFormat(), K);
      // A number the format cannot write leaves the label empty.
      if (!number.empty()) text = FillLabel(V->LevelPlaceHolder(), number);
      state.UpdateLevelCurrentVal(ANumId, ALevel, V->StartValue(), K);
    }

    auto item = std::make_unique<TgtTextitem>(text, R2.get());
    item->SetTag(std::make_unique<TgtTextItemTag>(item.get()));
    auto run = std::make_unique<TgtRun>();
    run->SetRunProperties(std::move(R2));
    run->Add(std::move(item));
    run->SetParent(&AParagraph);
    AParagraph.Insert(0, std::move(run));
    // Only a label actually put first is one a later resolution removes
    // and the run loop skips.
    tag.SetIsNumRunAdded(true);
  }
  state.SetPrevNumberId(ANumId);
  state.SetPrevNumberLevel(ALevel);
  return P2;
}

TgtRunProperties* TgtStylePropertyUpdater::ApplyPropertiesToRun(TgtDocumentMediator& AMediator,
                                                                const TgtParagraphProperties* AParaProps,
                                                                TgtRun* ARun) {
  if (!ARun) return nullptr;
  TgtWordStyles& styles = AMediator.WordStyles();
  const TgtRunProperties* direct = ARun->RunProperties();
  auto Q = std::make_unique<TgtRunProperties>();
  UpdateRunProp(Q.get(), styles.DocDefaultRunProperty());
  if (!direct || direct->StyleID().empty())
    if (TgtStyle* defaultChar = DefaultStyle(styles, stCharecter)) UpdateRunProp(Q.get(), defaultChar->RunProperties());
  if (AParaProps) UpdateRunProp(Q.get(), AParaProps->RunProperties());
  if (direct && !direct->StyleID().empty()) {
    // Recorded on the new final properties, which replace the old ones.
    TgtStyle* style = ConstructStyles(direct->StyleID(), direct->StyleName());
    if (style) {
      UpdateRunProp(Q.get(), style->RunProperties());
      Q->SetStyle(style);
    }
  }
  UpdateRunProp(Q.get(), direct);

  Q->SetFontPool(&AMediator.GDIFontPool());
  if (Q->FontSize() == kNotSetValue) Q->SetFontSize(10);
  const std::u16string key = Q->FontName().empty() ? u"defaultFont" : Q->FontName() + Decimal(Q->FontSize());
  TgtFontPool& pool = AMediator.FontPool();
  auto pooled = pool.find(key);
  if (pooled != pool.end() && pooled->second) {
    Q->SetFont(MakeFont(pooled->second->Name, *Q));
  } else {
    Q->SetFont(MakeFont(Q->FontName().empty() ? u"Times New Roman" : Q->FontName(), *Q));
    pool.insert_or_assign(key, MakeFont(Q->Font()->Name, *Q));
  }

  // The run frees the properties it held; its text items that drew with
  // them draw with the new ones.
  TgtRunProperties* replaced = ARun->FinalRunProperties();
  TgtRunProperties* result = Q.get();
  ARun->SetFinalRunProperties(std::move(Q));
  for (const auto& child : ARun->Items())
    if (auto* text = dynamic_cast<TgtTextitem*>(child.get()); text && text->RunProperties() == replaced)
      text->SetRunProperties(result);
  return result;
}

TgtNumberLevel* TgtStylePropertyUpdater::GetNumberLevel(const TgtNumber* ADefinition, int32_t ALevel,
                                                        const TgtDocumentMediator& AMediator) {
  // Iterative, ending at the first definition met twice.
  std::set<const TgtNumber*> seen;
  for (const TgtNumber* definition = ADefinition; definition && seen.insert(definition).second;) {
    if (TgtNumberLevel* level = definition->GetNumberingLevel(ALevel)) return level;
    const TgtNumber* abstract = FindNumber(AMediator.AbstractNumbers(), definition->DependentID());
    if (!abstract) return nullptr;
    if (TgtNumberLevel* level = abstract->GetNumberingLevel(ALevel)) return level;
    const int32_t linked = LinkedListId(*abstract);
    definition = linked == kNotSetReference ? nullptr : FindNumber(AMediator.ConcreteNumbers(), linked);
  }
  return nullptr;
}

std::u16string TgtStylePropertyUpdater::GetPlaceHolderText(const std::u16string& ALevelText, int32_t ANumId,
                                                           const TgtDocumentMediator& AMediator,
                                                           const TgtNumber* ADefinition, int32_t ALevel) {
  std::u16string out;
  const size_t n = ALevelText.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = ALevelText[i];
    if (c != u'%' || i + 1 >= n || !IsDigit(ALevelText[i + 1])) {
      if (c == u'%') out += u'%';
      out += c;
      continue;
    }
    // The whole run of digits is one level number; huge ones saturate.
    int64_t m = 0;
    while (i + 1 < n && IsDigit(ALevelText[i + 1])) {
      m = std::min<int64_t>(m * 10 + (ALevelText[i + 1] - u'0'), std::numeric_limits<int32_t>::max());
      ++i;
    }
    const int64_t j = m - 1;
    if (j == ALevel) {
      out += u"%s";
    } else if (j >= 0 && j < ALevel) {
      const auto J = static_cast<int32_t>(j);
      int32_t value = 0;
      if (FStateManager.LevelAlreadyExists(ANumId, J)) {
        value = std::max(FStateManager.GetLevelCurrentVal(ANumId, J), FStateManager.GetLevelStartVal(ANumId, J));
      } else if (const TgtNumberLevel* level = GetNumberLevel(ADefinition, J, AMediator)) {
        value = level->StartValue();
        FStateManager.UpdateLevelCurrentVal(ANumId, J, value);
      }
      out += Decimal(value);
    }
  }
  return out;
}

std::u16string TgtStylePropertyUpdater::FillLabel(const std::u16string& APattern, const std::u16string& ANumber) {
  std::u16string out;
  for (size_t i = 0; i < APattern.size(); ++i) {
    if (APattern[i] == u'%' && i + 1 < APattern.size()) {
      if (APattern[i + 1] == u'%') {
        out += u'%';
        ++i;
        continue;
      }
      if (APattern[i + 1] == u's') {
        out += ANumber;
        ++i;
        continue;
      }
    }
    out += APattern[i];
  }
  return out;
}

std::u16string TgtStylePropertyUpdater::FormatListNumber(TgtNumFmt AFormat, int32_t ANumber) {
  const bool spelled = AFormat == nfLowerLetter || AFormat == nfUpperLetter || AFormat == nfLowerRoman ||
                       AFormat == nfUpperRoman;
  if (spelled && ANumber > kMaxSpelledNumber) return {};
  switch (AFormat) {
    case nfLowerLetter:
    case nfUpperLetter:
      return ANumber < 1 ? std::u16string{} : GetAlphabeticNumber(ANumber - 1, AFormat == nfUpperLetter);
    case nfLowerRoman:
    case nfUpperRoman:
      return GetRomanNumber(ANumber, AFormat == nfUpperRoman);
    case nfCardinalText:
      return GetNumberInWords(ANumber);
    case nfBullet:
    case nfDecimal:
    default:
      return Decimal(ANumber);
  }
}

}  // namespace framework
