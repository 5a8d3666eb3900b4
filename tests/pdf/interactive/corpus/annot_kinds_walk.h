#pragma once
// Every getter of the annotation kinds over one annotation of a corpus file:
// the kind's class as MakeAnnot makes it, counted per /Subtype; an
// attachment's embedded bytes as SaveToStream writes them. Only "Bad
// Annotation object" may be raised.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pdf/core/exceptions.h"
#include "pdf/core/pd_document.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/pages/page.h"
#include "platform/rtl/streams.h"

namespace annotwalk {

struct KindResult {
  std::map<std::string, int> counts;  // by /Subtype
  std::vector<std::string> attachments;  // SaveToStream bytes of attachments with data
  int attachmentsWithoutData = 0;
  std::vector<std::string> bad;
};

inline void Step(KindResult& r, const std::string& what, const std::function<void()>& f) {
  try {
    f();
  } catch (const pdf::ExBadAnnotation&) {
  } catch (const std::exception& e) {
    r.bad.push_back(what + ": " + e.what());
  }
}

inline void ReadKinds(pdf::TgtPDAnnot& a, const std::string& what, KindResult& r) {
  using namespace pdf;
  Step(r, what, [&] { a.Rect(), a.Contents(), a.Name(), a.Color(), a.Flags(), a.BorderStyle(), a.BorderWidth(); });
  Step(r, what, [&] { a.Title(); });
  if (auto* t = dynamic_cast<TgtPDTextAnnot*>(&a)) {
    Step(r, what, [&] { t->Open(); });
    Step(r, what, [&] { t->State(); });
    Step(r, what, [&] { t->StateModel(); });
  } else if (auto* f = dynamic_cast<TgtPDFreeTextAnnot*>(&a)) {
    Step(r, what, [&] { f->Font(), f->Intent(), f->TextAllign(); });
  } else if (auto* i = dynamic_cast<TgtPDInkAnnot*>(&a)) {
    i->InkList();
  } else if (auto* c = dynamic_cast<TgtPDCaretAnnot*>(&a)) {
    Step(r, what, [&] { c->CaretSymbol(); });
  } else if (auto* s = dynamic_cast<TgtPDRubberStampAnnot*>(&a)) {
    Step(r, what, [&] { s->IconName(), s->StampName(); });
  } else if (auto* m = dynamic_cast<TgtPDMarkUpAnnot*>(&a)) {
    m->GetQuadPoints();
  } else if (auto* p = dynamic_cast<TgtPDPopUpAnnot*>(&a)) {
    p->IsOpen(), p->Parent();
  } else if (auto* l = dynamic_cast<TgtPDLineAnnot*>(&a)) {
    Step(r, what, [&] {
      l->X1(), l->Y1(), l->X2(), l->Y2(), l->InteriorColor(), l->LineBeginningStyle(), l->LineEndingStyle(),
          l->LeaderLines();
    });
  } else if (auto* pg = dynamic_cast<TgtPDPolygonAnnot*>(&a)) {
    Step(r, what, [&] {
      pg->InteriorColor(), pg->Intensity(), pg->IsCloudy(), pg->GetVertices(), pg->LineBeginningStyle(),
          pg->LineEndingStyle(), pg->Intent();
    });
  } else if (auto* sh = dynamic_cast<TgtPDShapeAnnot*>(&a)) {
    Step(r, what, [&] { sh->InteriorColor(), sh->Intensity(), sh->IsCloudy(); });
  } else if (auto* pl = dynamic_cast<TgtPDPolyLineAnnot*>(&a)) {
    Step(r, what, [&] { pl->GetVertices(), pl->LineBeginningStyle(), pl->LineEndingStyle(), pl->InteriorColor(); });
  } else if (auto* k = dynamic_cast<TgtPDLinkAnnot*>(&a)) {
    Step(r, what, [&] {
      if (TgtPDAction* act = k->Action()) act->ActionType();
    });
    Step(r, what, [&] {
      if (TgtPDDestination* d = k->Destination()) d->Page(), d->DisplayOptions(), d->Rect();
    });
    Step(r, what, [&] { k->HighLightType(); });
  } else if (auto* fa = dynamic_cast<TgtPDFileAttachmentAnnot*>(&a)) {
    Step(r, what, [&] { fa->AttachmentIcon(), fa->IconColor(), fa->Author(), fa->Subject(), fa->FileName(); });
    Step(r, what, [&] {
      rtl::MemoryStream out;
      fa->SaveToStream(&out);
      const bool hasData = fa->FileSpec() && fa->FileSpec()->EmbeddedFileStream();
      if (hasData)
        r.attachments.push_back(out.Bytes());
      else
        ++r.attachmentsWithoutData;
    });
  } else if (auto* mv = dynamic_cast<TgtPDMovieAnnot*>(&a)) {
    mv->PlayMode(), mv->Volume(), mv->FileName(), mv->Aspect();
  } else if (auto* sd = dynamic_cast<TgtPDSoundAnnot*>(&a)) {
    sd->SampleRate(), sd->SoundEncoding(), sd->IconName();
  }
}

// The annotation behind an /Annots element, when MakeAnnot gives one of
// the kinds (widgets are the form views' run).
inline void Walk(pdf::TgtPDDocument& doc, pdf::TgtPDPage* page, pdf::TgtPDBaseObject* annot,
                 const std::string& what, KindResult& r) {
  using namespace pdf;
  if (!annot || !annot->IsDict()) return;
  const TgtPDBaseObject* sub = static_cast<TgtPDDictionary*>(annot)->LookUp("Subtype");
  if (!sub || !sub->IsName() || sub->IsName("Widget")) return;
  Step(r, what, [&] {
    TgtPDAnnotRef a = TgtPDAnnot::MakeAnnot(&doc, page, annot);
    if (!a) return;
    ++r.counts[static_cast<const TgtPDName*>(sub)->GetValue()];
    ReadKinds(*a.get(), what + " /" + static_cast<const TgtPDName*>(sub)->GetValue(), r);
  });
}

}  // namespace annotwalk
