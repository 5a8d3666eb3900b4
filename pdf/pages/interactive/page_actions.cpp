// The page's action builder (open and close actions, links, fields) and
// its own /AA entries.
#include "pdf/core/bookmark.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/action.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/page.h"

namespace pdf {

namespace {

using interactive::NewLiteral;

TgtPDObjectPtr Name(std::string_view n) { return std::make_unique<TgtPDName>(n); }
TgtPDObjectPtr Bool(bool v) { return std::make_unique<TgtPDBoolean>(v); }

const char* TriggerKey(int32_t ATriggerType) {
  switch (ATriggerType) {
    case atBeforePageOpen: return "O";
    case atAfterPageClose: return "C";
    default: return nullptr;
  }
}

}  // namespace

std::unique_ptr<TgtPDDictionary> TgtPDPage::CreateAction(TgtPDAction& AAction) {
  TgtPDBaseDoc* base = Doc() ? Doc()->BaseDoc() : nullptr;
  auto d = std::make_unique<TgtPDDictionary>(base);
  d->Add("Type", Name("Action"));
  // The rectangle comes top-down; this page's height turns it, in place.
  auto dest = [&](TgtPDDestination* ADest, TgtPDObjectPtr AFirst) {
    auto a = std::make_unique<TgtPDArray>(base);
    if (ADest) {
      outline::FlipRect(*ADest, GetPageHeight());
      const auto kind = static_cast<int>(ADest->DisplayOptions());
      // A view kind outside the eight leaves the array empty.
      if (kind >= 1 && kind <= 8) {
        a->Add(std::move(AFirst));
        outline::AppendView(*a, *ADest, true);
      }
    }
    d->Add("D", std::move(a));
  };
  switch (AAction.ActionType()) {
    case actionGoTo: {
      d->Add("S", Name("GoTo"));
      TgtPDDestination* target = AAction.Destination();
      dest(target, outline::PageRef(target ? target->Page() : nullptr));
      break;
    }
    case actionGoToR:
      if (auto* r = dynamic_cast<TgtPDGoToRemoteAction*>(&AAction)) {
        d->Add("S", Name("GoToR"));
        dest(r->Destination(), std::make_unique<TgtPDInteger>(r->PageNum()));
        d->Add("F", NewLiteral(r->FileName()));
        d->Add("NewWindow", Bool(r->OpenInNewWindow()));
      }
      break;
    case actionLaunch:
      if (auto* l = dynamic_cast<TgtPDLaunchAction*>(&AAction)) {
        d->Add("S", Name("Launch"));
        d->Add("NewWindow", Bool(l->OpenInNewWindow()));
        auto win = std::make_unique<TgtPDDictionary>(base);
        win->Add("F", NewLiteral(l->ApplicationToLaunch()));
        const TgtLaunchActionType how = l->LaunchActionType();
        if (how == ltOpen || how == ltPrint) win->Add("O", NewLiteral(how == ltPrint ? u"print" : u"open"));
        d->Add("Win", std::move(win));
      }
      break;
    case actionURI:
      if (auto* u = dynamic_cast<TgtPDURIAction*>(&AAction)) {
        d->Add("S", Name("URI"));
        d->Add("URI", NewLiteral(u->URI()));
        d->Add("IsMap", Bool(u->TrackMousePointer()));
      }
      break;
    case actionSubmitForm:
      if (auto* s = dynamic_cast<TgtPDSubmitFormAction*>(&AAction)) {
        d->Add("S", Name("SubmitForm"));
        d->Add("F", NewLiteral(s->URL()));
        const TgtFormSubmitFormat f = s->Format();
        d->Add("Flags", std::make_unique<TgtPDInteger>(f == fsfHTML ? 4 : f == fsfXML ? 32 : 0));
      }
      break;
    case actionResetForm:
      d->Add("S", Name("ResetForm"));
      d->Add("Flags", std::make_unique<TgtPDInteger>(0));
      break;
    case actionJavaScript:
      if (auto* j = dynamic_cast<TgtPDJavaScriptAction*>(&AAction)) {
        d->Add("S", Name("JavaScript"));
        d->Add("JS", NewLiteral(j->JavaScript()));
      }
      break;
    default: break;
  }
  return d;
}

void TgtPDPage::AddAction(TgtPDAction& AAction, int32_t ATriggerType) {
  TgtPDDictionary* page = Dictionary();
  if (!page) return;
  const char* key = TriggerKey(ATriggerType);
  TgtPDBaseObject* aa = page->LookUp("AA");
  if (aa && aa->IsDict()) {
    if (key) static_cast<TgtPDDictionary*>(aa)->SetKeyValue(key, CreateAction(AAction));
  } else {
    auto made = std::make_unique<TgtPDDictionary>(Doc() ? Doc()->BaseDoc() : nullptr);
    if (key) made->Add(key, CreateAction(AAction));
    page->SetKeyValue("AA", std::move(made));
  }
  page->SetIsChanged(true);
}

void TgtPDPage::RemoveAction(int32_t ATriggerType) {
  TgtPDDictionary* page = Dictionary();
  TgtPDBaseObject* aa = page ? page->LookUp("AA") : nullptr;
  const char* key = TriggerKey(ATriggerType);
  if (!aa || !aa->IsDict() || !key) return;
  auto* d = static_cast<TgtPDDictionary*>(aa);
  if (d->LookupRefObj(key)) {
    d->Remove(key);
    page->SetIsChanged(true);
  }
}

TgtPDAction* TgtPDPage::GetActions() {
  if (!FAdditionalAction) {
    TgtPDBaseObject* aa = Dictionary() ? Dictionary()->LookUp("AA") : nullptr;
    if (aa) FAdditionalAction = TgtPDAction::MakeAction(Doc(), this, aa);
  }
  return FAdditionalAction.get();
}

}  // namespace pdf
