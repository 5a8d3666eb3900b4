// AddFormField and the field dictionaries it writes: the form's entries,
// the builder of each field class with its entries in a fixed order, the
// widget entries, flags, /MK, /DA and /AA.
#include "pdf/pages/interactive/page_field_writer.h"

#include <algorithm>
#include <cmath>

#include "pdf/core/catalog.h"
#include "pdf/core/exceptions.h"
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/new_object.h"
#include "platform/rtl/codepage.h"

namespace pdf {

namespace {

using interactive::NewLiteral;

TgtPDDictionary* AsDict(TgtPDBaseObject* o) { return o && o->IsDict() ? static_cast<TgtPDDictionary*>(o) : nullptr; }

TgtPDObjectPtr Name(std::string_view n) { return std::make_unique<TgtPDName>(n); }
TgtPDObjectPtr Int(int64_t v) { return std::make_unique<TgtPDInteger>(v); }
TgtPDObjectPtr Real(double v) { return std::make_unique<TgtPDReal>(v); }
TgtPDObjectPtr Ref(int32_t n) { return std::make_unique<TgtPDIndirectRef>(n, 0); }

std::unique_ptr<TgtPDArray> Components(TgtPDBaseDoc* base, const TgtPDColorValue& c) {
  auto a = std::make_unique<TgtPDArray>(base);
  for (int i = 0; i < 3; ++i) a->Add(Real(c.Value[i]));
  return a;
}

// The /AA key of each trigger, in trigger order.
constexpr const char* kTriggerKeys[] = {"E", "X", "D", "U", "Fo", "Bl", "K", "F", "V", "C"};
constexpr int kCalculate = 9;

}  // namespace

TgtPageFieldWriter::TgtPageFieldWriter(TgtPDPage& Page)
    : FPage(Page), FDoc(*Page.Doc()), FBase(Page.Doc()->BaseDoc()) {}

TgtPDDictionary* TgtPageFieldWriter::NewDict(int32_t& Number) {
  Number = NextObjectNumber(FDoc);
  auto d = std::make_unique<TgtPDDictionary>(Number, 0, FBase);
  TgtPDDictionary* kept = d.get();
  FBase->AddToCollection(std::move(d));
  return kept;
}

void TgtPageFieldWriter::AppendToAnnots(int32_t Number) {
  TgtPDDictionary* page = FPage.Dictionary();
  TgtPDBaseObject* annots = page->LookUp("Annots");
  if (!annots || !annots->IsArray()) {
    page->SetKeyValue("Annots", std::make_unique<TgtPDArray>(FBase));
    annots = page->LookUp("Annots");
  }
  static_cast<TgtPDArray*>(annots)->Add(Ref(Number));
  page->SetIsChanged(true);
}

// ---- AddFormField ------------------------------------------------------------

void TgtPageFieldWriter::AddFormField(TgtPDFormField& Field) {
  TgtPDDictionary* root = FBase->GetDocRoot();
  TgtPDBaseObject* form = root->LookUp("AcroForm");
  auto* signature = dynamic_cast<TgtPDSignatureField*>(&Field);
  // What can fail is tried before anything is written, so a field that
  // cannot be added leaves the form, its flags and the page as they were:
  // the form's structure, and the certificate a visible signature names
  // (its lines open it).
  if (form && !form->IsDict()) throw ExInvalidObject();
  TgtPDBaseObject* fields = form ? static_cast<TgtPDDictionary*>(form)->LookUp("Fields") : nullptr;
  if (fields && !fields->IsArray()) throw ExInvalidObject();
  if (signature && signature->Visible() && signature->Signature()) BuildSignatureLines(*signature->Signature());
  if (!form) {
    int32_t n = 0;
    form = NewDict(n);
    root->Add("AcroForm", Ref(n));
  }
  FForm = static_cast<TgtPDDictionary*>(form);

  switch (FPage.Rotate()) {
    case 0: Field.SetOrientation(ffo0); break;
    case 90: Field.SetOrientation(ffo90); break;
    case 180: Field.SetOrientation(ffo180); break;
    case 270: Field.SetOrientation(ffo270); break;
    default: break;  // other angles keep the field's orientation
  }
  if (signature && !FForm->LookUp("SigFlags")) FForm->Add("SigFlags", Int(3));
  if (!fields) FForm->Add("Fields", std::make_unique<TgtPDArray>(FBase));
  FForm->SetKeyValue("NeedAppearances", std::make_unique<TgtPDBoolean>(true));

  std::string fontName;
  int32_t number = 0;
  bool radio = false;
  if (auto* push = dynamic_cast<TgtPDFormPushButton*>(&Field)) {
    number = CreatePushButtonField(*push, fontName);
  } else if (auto* check = dynamic_cast<TgtPDFormCheckBox*>(&Field)) {
    number = CreateCheckBoxField(*check, fontName);
  } else if (auto* group = dynamic_cast<TgtPDFormRadioButton*>(&Field)) {
    radio = true;
    number = CreateRadioButtonField(*group, fontName);
  } else if (auto* text = dynamic_cast<TgtPDFormTextField*>(&Field)) {
    number = CreateTextField(*text, fontName);
  } else if (auto* combo = dynamic_cast<TgtPDFormComboBox*>(&Field)) {
    number = CreateChoiceField(*combo, true, fontName);
  } else if (auto* list = dynamic_cast<TgtPDFormListBox*>(&Field)) {
    number = CreateChoiceField(*list, false, fontName);
  } else if (signature) {
    FForm->SetKeyValue("NeedAppearances", std::make_unique<TgtPDBoolean>(false));
    number = CreateSignatureField(*signature, fontName);
  }
  // A calculate action of any other kind never reaches /CO.
  FPage.FCOEntryRequired = false;
  if (number == 0) return;

  static_cast<TgtPDArray*>(FForm->LookUp("Fields"))->Add(Ref(number));
  if (!radio) AppendToAnnots(number);
  TgtPDDictionary* dr = AsDict(FForm->LookUp("DR"));
  if (!dr) {
    FForm->SetKeyValue("DR", std::make_unique<TgtPDDictionary>(FBase));
    dr = AsDict(FForm->LookUp("DR"));
  }
  TgtPDDictionary* drFonts = AsDict(dr->LookUp("Font"));
  if (!drFonts) {
    dr->SetKeyValue("Font", std::make_unique<TgtPDDictionary>(FBase));
    drFonts = AsDict(dr->LookUp("Font"));
  }
  TgtPDResource* res = FPage.Resource();
  TgtPDDictionary* resDict = res ? AsDict(res->BaseObject()) : nullptr;
  TgtPDDictionary* pageFonts = resDict ? AsDict(resDict->LookUp("Font")) : nullptr;
  TgtPDBaseObject* font = pageFonts && !fontName.empty() ? pageFonts->LookupRefObj(fontName) : nullptr;
  // A /DR /Font that is the page's own font dictionary already holds the
  // name: a second entry would make the dictionary invalid.
  if (font && font->IsIndirectRef() && !drFonts->LookupRefObj(fontName))
    drFonts->Add(fontName, Ref(font->GetObjNumber()));

  std::unique_ptr<TgtPDFormField> copy = Field.Clone();
  if (!copy) return;
  copy->SetBaseObject(FBase->GetObject(number));
  copy->SetParentElement(&FPage);
  copy->SetParentDoc(&FDoc);
  // The page's list keeps the copy once it has been built; before that the
  // list will find the new widget in /Annots.
  if (TgtPDPageFormFields* list = FPage.FFormFields.get()) {
    list->Fields.push_back(copy.get());
    list->Owned.push_back(std::move(copy));
    ++FPage.FFormFieldCount;
  }
}

// ---- shared entries -----------------------------------------------------------

TgtPDRect RotateFieldRect(const TgtPDRect& R, TgtPDFormFieldOrientation O, double W, double H) {
  const double l = R.Left(), t = R.Top(), r = R.Right(), b = R.Bottom();
  const double dx = r - l, dy = b - t;
  switch (O) {
    case ffo90: return TgtPDRect(t, l + dx, t + dy, l);
    case ffo180: return TgtPDRect(W - l, t, W - l - dx, t + dy);
    case ffo270:
      return TgtPDRect(std::fabs(W - t), std::fabs(H - l), std::fabs(W - t - dy), std::fabs(H - l - dx));
    default: return TgtPDRect(l, t, r, b);
  }
}

void TgtPageFieldWriter::AddWidgetEntries(TgtPDFormField& F, TgtPDDictionary& D, TgtPDFormFieldOrientation O,
                                          bool RadioItem) {
  D.Add("Type", Name("Annot"));
  D.Add("Subtype", Name("Widget"));
  const TgtPDRect* own = F.Rect();
  TgtPDRect r = RotateFieldRect(own ? *own : TgtPDRect(), O, FPage.GetPageWidth(), FPage.GetPageHeight());
  if (TgtPDRect* crop = FPage.Cropbox()) {
    r = TgtPDRect(r.Left() + crop->Left(), r.Top() + crop->Top(), r.Right() + crop->Left(),
                  r.Bottom() + crop->Top());
  }
  auto rect = std::make_unique<TgtPDArray>(FBase);
  rect->Add(Real(r.Left()));
  rect->Add(Real(O == ffo0 ? FPage.ConvertY(r.Top()) : r.Top()));
  rect->Add(Real(r.Right()));
  rect->Add(Real(O == ffo0 ? FPage.ConvertY(r.Bottom()) : r.Bottom()));
  D.Add("Rect", std::move(rect));

  static constexpr const char* kStyles[] = {"S", "D", "B", "I", "U"};
  const TgtAnnotBorderStyle style = F.BorderStyle();
  auto bs = std::make_unique<TgtPDDictionary>(FBase);
  bs->Add("Type", Name("Border"));
  bs->Add("S", Name(style <= absUnderline ? kStyles[style] : ""));
  bs->Add("W", Real(F.BorderWidth()));
  D.Add("BS", std::move(bs));
  if (!RadioItem) {
    D.Add("T", NewLiteral(F.FieldName()));
    D.Add("TU", NewLiteral(F.AltFieldName()));
  }
}

TgtFieldFlags GetFieldFlags(TgtPDFormField& Field) {
  TgtFieldFlags r;
  const TgtAcroFieldPreferences prefs = Field.Preferences();
  if (prefs.Contains(afpdReadOnly)) r.Ff |= 1;
  if (prefs.Contains(afpdRequired)) r.Ff |= 2;
  if (prefs.Contains(afpdNoExport)) r.Ff |= 4;
  const auto bit = [&](int64_t mask, bool on) { r.Ff = on ? (r.Ff | mask) : (r.Ff & ~mask); };
  if (dynamic_cast<TgtPDFormPushButton*>(&Field)) {
    r.Ff |= kFfPushButton;
  } else if (auto* text = dynamic_cast<TgtPDFormTextField*>(&Field)) {
    bit(kFfPassword, text->IsPasswordField());
    bit(kFfMultiLine, text->IsMultiLine());
    bit(kFfFileSelect, text->IsFileSelect());
    bit(kFfDoNotSpellCheck, text->IsDoNotSpellCheck());
    bit(kFfDoNotScroll, text->IsDoNotScroll());
    if (!text->IsComb()) {
      r.Ff &= ~int64_t{kFfComb};
    } else if (text->MaxLength() > 0) {
      r.Ff &= ~int64_t{kFfMultiLine | kFfPassword | kFfFileSelect};
      r.Ff |= kFfComb;
    }
  } else if (auto* combo = dynamic_cast<TgtPDFormComboBox*>(&Field)) {
    r.Ff |= kFfCombo;
    if (combo->IsSortedList()) r.Ff |= kFfSort;
    if (combo->IsEditable()) r.Ff |= kFfEdit;
  } else if (auto* list = dynamic_cast<TgtPDFormListBox*>(&Field)) {
    r.Ff &= ~int64_t{kFfCombo};
    if (list->IsSortedList()) r.Ff |= kFfSort;
    if (list->IsMultiSelect()) r.Ff |= kFfMultiSelect;
  }
  r.F |= Field.Flags().Bits & 0x1FF;
  return r;
}

void TgtPageFieldWriter::AddFlags(TgtPDFormField& F, TgtPDDictionary& D) {
  const TgtFieldFlags flags = GetFieldFlags(F);
  D.Add("Ff", Int(flags.Ff));
  D.Add("F", Int(flags.F));
}

char SymbolCode(TgtSelectionSymbol Symbol) {
  switch (Symbol) {
    case csCheck: return '4';
    case csCross: return '8';
    case csDiamond: return 'u';
    case csSquare: return 'n';
    case csStar: return 'H';
    default: return 'l';
  }
}

int64_t ThreeQuarters(int32_t Size) { return static_cast<int64_t>(std::nearbyint(Size * 0.75)); }

std::unique_ptr<TgtPDDictionary> TgtPageFieldWriter::CreateAppearanceCharacteristics(TgtPDFormField& F,
                                                                                     TgtPDFormFieldOrientation O,
                                                                                     bool Captions) {
  auto mk = std::make_unique<TgtPDDictionary>(FBase);
  if (F.Transparent()) {
    mk->Add("BG", std::make_unique<TgtPDArray>(FBase));
    FForm->SetKeyValue("NeedAppearances", std::make_unique<TgtPDBoolean>(true));
  } else {
    mk->Add("BG", Components(FBase, F.BackGroundColor()));
  }
  mk->Add("BC", Components(FBase, F.BorderColor()));
  mk->Add("R", Int(static_cast<int64_t>(O) * 90));
  if (!Captions) return mk;
  if (auto* push = dynamic_cast<TgtPDFormPushButton*>(&F)) {
    mk->Add("AC", NewLiteral(push->DownCaption()));
    mk->Add("RC", NewLiteral(push->RollOverCaption()));
    mk->Add("CA", NewLiteral(push->NormalCaption()));
    mk->Add("TP", Int(push->PushButtonCaptionPosition()));
  } else if (auto* check = dynamic_cast<TgtPDFormCheckBox*>(&F)) {
    mk->Add("CA", std::make_unique<TgtPDString>(std::string(1, SymbolCode(check->Symbol())), false));
  }
  return mk;
}

void TgtPageFieldWriter::AddDefaultAppearance(TgtPDFormField& F, TgtPDDictionary& D, const std::string& FontName) {
  const TgtFont& font = *F.Font();
  const graphics::Color c = font.Color();
  const std::string da = "/" + FontName + " " + std::to_string(ThreeQuarters(font.Size())) + " Tf " +
                         gtMethods::RGBToPDFColorStr(graphics::GetRValue(c), graphics::GetGValue(c),
                                                     graphics::GetBValue(c)) +
                         " rg";
  D.Add("DA", std::make_unique<TgtPDString>(da, false));
}

void TgtPageFieldWriter::AddFieldActions(TgtPDFormField& F, TgtPDDictionary& D) {
  std::vector<std::unique_ptr<TgtPDAction>>& actions = F.Actions();
  if (actions.empty()) return;
  // The field keeps its triggers four bits each, the first lowest; a
  // position beyond them (or an unknown value) is the first trigger.
  auto aa = std::make_unique<TgtPDDictionary>(FBase);
  for (size_t i = 0; i < actions.size(); ++i) {
    uint32_t trigger = i < 8 ? (F.Triggers() >> (4 * i)) & 0xF : 0;
    if (trigger > kCalculate) trigger = 0;
    if (trigger == kCalculate) FPage.FCOEntryRequired = true;
    aa->Add(kTriggerKeys[trigger], FPage.CreateAction(*actions[i]));
  }
  D.Add("AA", std::move(aa));
}

// ---- builders ----------------------------------------------------------------

int32_t TgtPageFieldWriter::CreateTextField(TgtPDFormTextField& F, std::string& FontName) {
  int32_t number = 0;
  TgtPDDictionary& d = *NewDict(number);
  const TgtPDFormFieldOrientation o = F.Orientation();
  AddWidgetEntries(F, d, o, false);
  d.Add("Q", Int(F.Justification()));
  AddFieldActions(F, d);
  d.Add("MK", CreateAppearanceCharacteristics(F, o, true));
  d.Add("AP", CreateFieldAppearance(F, FontName, nullptr));
  d.Add("FT", Name("Tx"));
  AddDefaultAppearance(F, d, FontName);
  d.Add("V", NewLiteral(F.Value()));
  d.Add("DV", NewLiteral(F.DefaultValue()));
  if (F.MaxLength() > 0) d.Add("MaxLen", Int(F.MaxLength()));
  AddFlags(F, d);
  if (FPage.FCOEntryRequired) {
    FPage.FCOEntryRequired = false;
    TgtPDBaseObject* co = FForm->LookUp("CO");
    if (!co) {
      auto list = std::make_unique<TgtPDArray>(FBase);
      list->Add(Ref(number));
      FForm->Add("CO", std::move(list));
    } else if (co->IsArray()) {
      static_cast<TgtPDArray*>(co)->Add(Ref(number));
    }
  }
  return number;
}

int32_t TgtPageFieldWriter::CreateCheckBoxField(TgtPDFormCheckBox& F, std::string& FontName) {
  int32_t number = 0;
  TgtPDDictionary& d = *NewDict(number);
  const TgtPDFormFieldOrientation o = F.Orientation();
  AddWidgetEntries(F, d, o, false);
  d.Add("Q", Int(F.Justification()));
  AddFlags(F, d);
  d.Add("FT", Name("Btn"));
  AddFieldActions(F, d);
  d.Add("H", Name("N"));
  const char* state = F.IsChecked() ? "Yes" : "Off";
  d.Add("V", Name(state));
  d.Add("AS", Name(state));
  d.Add("DV", Name(state));
  d.Add("AP", CreateFieldAppearance(F, FontName, nullptr));
  d.Add("MK", CreateAppearanceCharacteristics(F, o, true));
  AddDefaultAppearance(F, d, FontName);
  return number;
}

int32_t TgtPageFieldWriter::CreatePushButtonField(TgtPDFormPushButton& F, std::string& FontName) {
  int32_t number = 0;
  TgtPDDictionary& d = *NewDict(number);
  const TgtPDFormFieldOrientation o = F.Orientation();
  AddWidgetEntries(F, d, o, false);
  d.Add("Q", Int(F.Justification()));
  d.Add("FT", Name("Btn"));
  AddFlags(F, d);
  if (!F.Actions().empty()) d.Add("A", FPage.CreateAction(*F.Actions().front()));
  d.Add("MK", CreateAppearanceCharacteristics(F, o, true));
  d.Add("H", Name("P"));
  d.Add("AP", CreateFieldAppearance(F, FontName, nullptr));
  AddDefaultAppearance(F, d, FontName);
  return number;
}

int32_t TgtPageFieldWriter::CreateChoiceField(TgtPDFormChoiceBox& F, bool Combo, std::string& FontName) {
  int32_t number = 0;
  TgtPDDictionary& d = *NewDict(number);
  const TgtPDFormFieldOrientation o = F.Orientation();
  AddWidgetEntries(F, d, o, false);
  d.Add("Q", Int(F.Justification()));
  AddFieldActions(F, d);
  std::vector<std::u16string> options = F.OptionList();
  if (F.IsSortedList()) std::sort(options.begin(), options.end());
  auto opt = std::make_unique<TgtPDArray>(FBase);
  for (const std::u16string& option : options) opt->Add(NewLiteral(option));
  d.Add("Opt", std::move(opt));
  d.Add("FT", Name("Ch"));
  d.Add("MK", CreateAppearanceCharacteristics(F, o, true));
  d.Add("AP", CreateFieldAppearance(F, FontName, nullptr));
  AddDefaultAppearance(F, d, FontName);
  std::u16string value = F.Value();
  if (auto* combo = dynamic_cast<TgtPDFormComboBox*>(&F); combo && Combo) {
    const int32_t index = combo->SelectedItemIndex();
    if (index >= 0 && index < static_cast<int32_t>(options.size())) value = options[static_cast<size_t>(index)];
  }
  d.Add("V", NewLiteral(value));
  d.Add("DV", NewLiteral(F.DefaultValue()));
  AddFlags(F, d);
  return number;
}

int32_t TgtPageFieldWriter::CreateRadioButtonField(TgtPDFormRadioButton& F, std::string& FontName) {
  int32_t number = 0;
  TgtPDDictionary& d = *NewDict(number);
  d.Add("DV", Name(rtl::WideToAnsi(F.DefaultValue())));
  const int32_t selected = F.SelectedItemIndex();
  TgtPDRadioItem* chosen = F.GetRadioItem(selected);
  d.Add("V", Name(chosen && F.AtleastOneSelectedItem() ? rtl::WideToAnsi(chosen->Value()) : std::string("Off")));
  d.Add("FT", Name("Btn"));
  d.Add("T", NewLiteral(F.FieldName()));
  d.Add("TU", NewLiteral(F.AltFieldName()));
  d.Add("Kids", CreateRadioItems(F, number, FontName));
  d.Add("F", Int(4));
  d.Add("Ff", Int(F.AtleastOneSelectedItem() ? 0xC000 : 0x8000));
  return number;
}

std::unique_ptr<TgtPDArray> TgtPageFieldWriter::CreateRadioItems(TgtPDFormRadioButton& F, int32_t GroupNum,
                                                                 std::string& FontName) {
  auto kids = std::make_unique<TgtPDArray>(FBase);
  const TgtPDFormFieldOrientation o = F.Orientation();
  const int32_t selected = F.SelectedItemIndex();
  for (int32_t i = 0; i < F.GetItemCount(); ++i) {
    TgtPDRadioItem& item = *F.GetRadioItem(i);
    int32_t number = 0;
    TgtPDDictionary& d = *NewDict(number);
    AddWidgetEntries(item, d, o, true);
    // Only /F: the widget's own /Ff would hide the group's radio flags,
    // and readers would take the widgets for check boxes.
    d.Add("F", Int(GetFieldFlags(F).F));
    d.Add("Parent", Ref(GroupNum));
    std::unique_ptr<TgtPDDictionary> mk = CreateAppearanceCharacteristics(item, o, false);
    mk->Add("CA", std::make_unique<TgtPDString>(std::string(1, SymbolCode(F.Symbol())), false));
    d.Add("MK", std::move(mk));
    AddFieldActions(F, d);
    d.Add("AS", Name(i == selected ? rtl::WideToAnsi(item.Value()) : std::string("Off")));
    d.Add("H", Name("P"));
    d.Add("AP", CreateFieldAppearance(F, FontName, &item));
    AddDefaultAppearance(F, d, FontName);
    kids->Add(Ref(number));
    AppendToAnnots(number);
  }
  return kids;
}

}  // namespace pdf
