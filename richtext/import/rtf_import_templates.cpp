// RTF style sheets read as style templates, for targets that use templates:
// the templates built from the sheet's entries, loading them as the
// document's or merging them into it, and the templates of the styles that
// imported text and paragraphs take.
#include "platform/rtl/codepage.h"
#include "richtext/import/rtf_import.h"
#include "richtext/model/engine_error.h"
#include "richtext/model/rv_data.h"
#include "richtext/model/style_templates.h"

namespace richtext {

void TRVRTFReaderProperties::CheckHeaderFooterTemplates() {
  if (EditFlag) return;
  const bool uses = RVData->UseStyleTemplates();
  TRVStyle* sheet = RVData->GetRVStyle();
  for (TCustomRVData* hf : {HeaderRVData, FooterRVData, FirstPageHeaderRVData, FirstPageFooterRVData,
                            EvenPagesHeaderRVData, EvenPagesFooterRVData}) {
    if (!hf) continue;
    if (uses) {
      TRVStyle* own = hf->GetRVStyle();
      if (sheet && own && &own->StyleTemplates() != &sheet->StyleTemplates())
        throw EDuvoZareError(u"Headers/footers must use StyleTemplates of the main document");
    }
    if (hf->UseStyleTemplates() != uses || (uses && hf->StyleTemplateInsertMode() != RVData->StyleTemplateInsertMode()))
      throw EDuvoZareError(
          u"Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
          u"StyleTemplateInsertMode");
  }
}

void TRVRTFReaderProperties::PrepareStyleTemplates(TRVRTFReader& reader) {
  usesTemplates_ = RVData->UseStyleTemplates();
  templateMapActive_ = usesTemplates_ && textStyleMode_ == rvrsAddIfNeeded && paraStyleMode_ == rvrsAddIfNeeded &&
                       RVData->StyleTemplateInsertMode() != rvstimIgnoreSourceStyleTemplates;
  styleSheetSeen_ = false;
  templateMap_.clear();
  mergeMap_.clear();
  rtfTemplates_.reset();
  rtfParaTemplate_ = paraTemplate_ = nullptr;
  // Without the event the reader skips the style sheet.
  if (templateMapActive_) reader.OnStyleSheet = [this](TRVRTFReader& s) { HandleReaderStyleSheet(s); };
}

void TRVRTFReaderProperties::BuildStyleTemplates(TRVStyleTemplateCollection& Templates) {
  const TRVRTFStyleSheet& sheet = Reader->StyleSheet();
  const int n = sheet.Count();
  Templates.Clear();
  templateMap_.assign(static_cast<size_t>(n), -1);
  std::vector<bool> own(static_cast<size_t>(n), false);
  // Paragraph styles and the unlinked "Default Paragraph Font" make
  // templates; table and section styles make none.
  for (int i = 0; i < n; ++i) {
    const TRVRTFStyleSheetEntry& e = sheet[i];
    const bool para = e.StyleType == rtf_sst_Par;
    if (!para && !(e.StyleType == rtf_sst_Char && e.LinkIndex < 0 && e.Name == u"Default Paragraph Font")) continue;
    TRVStyleTemplate& t = Templates.Add();
    templateMap_[size_t(i)] = t.Index();
    own[size_t(i)] = true;
    t.SetName(e.Name);
    t.QuickAccess = e.QuickAccess;
    const bool linked = para && e.LinkIndex >= 0 && sheet[e.LinkIndex].StyleType == rtf_sst_Char;
    t.SetKind(!para ? rvstkText : linked ? rvstkParaText : rvstkPara);
    t.TextStyle.Assign(MakeTextStyleFrom(e.CharProps, e.ParaProps, false, false, false));
    t.ParaStyle.Assign(MakeParaStyleFrom(e.ParaProps));
  }
  // A linked character style stands for its paragraph style's template.
  for (int i = 0; i < n; ++i) {
    const TRVRTFStyleSheetEntry& e = sheet[i];
    if (templateMap_[size_t(i)] < 0 && e.StyleType == rtf_sst_Char && e.LinkIndex >= 0)
      templateMap_[size_t(i)] = templateMap_[size_t(e.LinkIndex)];
  }
  for (int i = 0; i < n; ++i) {
    if (!own[size_t(i)]) continue;
    const TRVRTFStyleSheetEntry& e = sheet[i];
    TRVStyleTemplate& t = Templates[templateMap_[size_t(i)]];
    const int base = e.BasedOnIndex >= 0 ? templateMap_[size_t(e.BasedOnIndex)] : -1;
    if (base >= 0 && base != t.Index()) {
      TRVStyleTemplate& parent = Templates[base];
      if (t.Kind() == rvstkText && parent.Kind() == rvstkParaText) t.SetKind(rvstkParaText);
      // A based-on chain that loops, or crosses text and paragraph kinds,
      // leaves the template without that parent.
      try {
        t.SetParentId(parent.GetId());
      } catch (const EDuvoZareError&) {
      }
    }
    if (e.NextIndex >= 0 && e.NextIndex != i && templateMap_[size_t(e.NextIndex)] >= 0)
      t.SetNextId(Templates[templateMap_[size_t(e.NextIndex)]].GetId());
  }
  for (int i = 0; i < n; ++i) {
    if (!own[size_t(i)]) continue;
    TRVStyleTemplate& t = Templates[templateMap_[size_t(i)]];
    if (const TRVStyleTemplate* parent = t.Parent()) {
      t.ValidTextProperties = t.TextStyle.CalculateModifiedProperties(parent->TextStyle, RVAllFontInfoProperties);
      t.ValidParaProperties = t.ParaStyle.CalculateModifiedProperties(parent->ParaStyle, RVAllParaInfoProperties);
    } else {
      t.ValidTextProperties = t.TextStyle.CalculateModifiedProperties2(RVAllFontInfoProperties);
      t.ValidParaProperties = t.ParaStyle.CalculateModifiedProperties2(RVAllParaInfoProperties);
    }
    if (t.Kind() != rvstkText) continue;
    t.ValidParaProperties = 0;
    // What the reader assumes for text that says nothing (12 points of the
    // default font) is no property of a character style of its own.
    if (!t.Parent()) {
      if (t.TextStyle.SizeDouble == 24) t.ValidTextProperties &= ~FontProp(rvfiSize);
      if (rtl::SameText(t.TextStyle.FontName, u"Times New Roman")) t.ValidTextProperties &= ~FontProp(rvfiFontName);
    }
  }
}

void TRVRTFReaderProperties::ResetStylesToNormal(TCustomRVData& Doc) {
  TRVStyle* sheet = Doc.GetRVStyle();
  if (!sheet) return;
  TFontInfos& text = sheet->TextStyles();
  const bool unicode = text.Count() > 0 ? text[0].Unicode : true;
  text.Clear();
  TFontInfo& t0 = text.Add();
  t0.Unicode = unicode;
  sheet->ParaStyles().Clear();
  TParaInfo& p0 = sheet->ParaStyles().Add();
  if (TRVStyleTemplate* normal = sheet->StyleTemplates().NormalStyleTemplate()) {
    TRVStyleTemplate::ApplyToParaStyle(normal, p0);
    TRVStyleTemplate::ApplyToTextStyle(nullptr, t0, normal);
    t0.ParaStyleTemplateId = normal->GetId();
  }
  Doc.AfterAddStyle(p0);
  Doc.AfterAddStyle(t0);
}

void TRVRTFReaderProperties::HandleReaderStyleSheet(TRVRTFReader&) {
  rtfParaTemplate_ = paraTemplate_ = nullptr;
  if (InsertFlag) {
    if (styleSheetSeen_) throw EDuvoZareError(u"RTF must have a single style sheet");
    styleSheetSeen_ = true;
    rtfTemplates_ = std::make_unique<TRVStyleTemplateCollection>(RVStyle);
    BuildStyleTemplates(*rtfTemplates_);
    RVStyle->StyleTemplates().MergeWith(*rtfTemplates_, &mergeMap_);
    return;
  }
  styleSheetSeen_ = true;
  BuildStyleTemplates(RVStyle->StyleTemplates());
  // The sheet starts again from the templates. Items already read keep
  // their style numbers, so a sheet met after text leaves the styles be.
  if (RVData->ItemCount() > 0) return;
  ResetStylesToNormal(*RVData);
  for (TCustomRVData* hf : {HeaderRVData, FooterRVData, FirstPageHeaderRVData, FirstPageFooterRVData,
                            EvenPagesHeaderRVData, EvenPagesFooterRVData})
    if (hf && hf->GetRVStyle() != RVStyle) ResetStylesToNormal(*hf);
  FEmptyPara = -1;
  indexedSheet_ = nullptr;
  IndexStyles();
}

TRVStyleTemplate* TRVRTFReaderProperties::MappedTemplate(int SheetIndex, bool Document) {
  if (SheetIndex < 0 || SheetIndex >= static_cast<int>(templateMap_.size())) return nullptr;
  const int t = templateMap_[size_t(SheetIndex)];
  if (t < 0) return nullptr;
  if (!InsertFlag) return &RVStyle->StyleTemplates()[t];
  if (!Document) return rtfTemplates_ ? &(*rtfTemplates_)[t] : nullptr;
  if (t >= static_cast<int>(mergeMap_.size())) return nullptr;
  return &RVStyle->StyleTemplates()[mergeMap_[size_t(t)]];
}

int TRVRTFReaderProperties::TemplateParaStyleNo(TParaInfo wanted) {
  TRVStyleTemplateCollection& doc = RVStyle->StyleTemplates();
  rtfParaTemplate_ = paraTemplate_ = nullptr;
  if (templateMapActive_) {
    const bool target = InsertFlag && RVData->StyleTemplateInsertMode() == rvstimUseTargetFormatting;
    const int entry = Reader->RTFState().ParaProps.StyleSheetIndex;
    if (TRVStyleTemplate* mine = MappedTemplate(entry, true)) {
      if (InsertFlag) {
        rtfParaTemplate_ = MappedTemplate(entry, false);
        paraTemplate_ = mine;
        if (target) {
          TRVStyleTemplate::UpdateModifiedParaStyleProperties(rtfParaTemplate_, wanted);
          TRVStyleTemplate::ApplyToParaStyle(paraTemplate_, wanted);
        } else {
          wanted.StyleTemplateId = mine->GetId();
        }
      } else {
        wanted.StyleTemplateId = mine->GetId();
      }
    }
    if (wanted.StyleTemplateId <= 0) {
      rtfParaTemplate_ = InsertFlag && rtfTemplates_ ? rtfTemplates_->NormalStyleTemplate() : nullptr;
      paraTemplate_ = doc.NormalStyleTemplate();
      if (target) {
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(rtfParaTemplate_, wanted);
        TRVStyleTemplate::ApplyToParaStyle(paraTemplate_, wanted);
      } else if (paraTemplate_) {
        wanted.StyleTemplateId = paraTemplate_->GetId();
      }
    }
  } else if (TRVStyleTemplate* normal = doc.NormalStyleTemplate()) {
    rtfParaTemplate_ = paraTemplate_ = normal;
    wanted.StyleTemplateId = normal->GetId();
  }
  return FindOrAddParaStyle(wanted);
}

int TRVRTFReaderProperties::TemplateTextStyleNo(TFontInfo wanted, bool Hyperlink, int ParaNo) {
  if (templateMapActive_) {
    const TRVStyleTemplateInsertMode mode = RVData->StyleTemplateInsertMode();
    const int entry = Reader->RTFState().CharProps.StyleSheetIndex;
    if (TRVStyleTemplate* mine = MappedTemplate(entry, true)) {
      if (InsertFlag && mode == rvstimUseTargetFormatting) {
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(MappedTemplate(entry, false), wanted, rtfParaTemplate_);
        TRVStyleTemplate::ApplyToTextStyle(mine, wanted, paraTemplate_);
      } else {
        wanted.StyleTemplateId = mine->GetId();
      }
    } else if (InsertFlag && mode == rvstimUseTargetFormatting) {
      TRVStyleTemplate::UpdateModifiedTextStyleProperties(nullptr, wanted, rtfParaTemplate_);
      TRVStyleTemplate::ApplyToTextStyle(nullptr, wanted, paraTemplate_);
    }
  } else if (Hyperlink) {
    if (TRVStyleTemplate* link = RVStyle->StyleTemplates().FindItemByName(u"Hyperlink"))
      wanted.StyleTemplateId = link->GetId();
  }
  wanted.ParaStyleTemplateId = RVStyle->ParaStyles().ItemOrInvalid(ParaNo).StyleTemplateId;
  return FindOrAddTextStyle(wanted);
}

}  // namespace richtext
