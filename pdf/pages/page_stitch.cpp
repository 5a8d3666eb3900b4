// Two pages of one document made into one: laid over each other, or side
// by side on a widened page.
#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page_tree.h"

namespace pdf {

namespace {

using gtMethods::FloatToPDFStr;

// A new indirect content stream of the document holding Text.
TgtPDStream* NewContentStream(TgtPDDocument& Doc, const std::string& Text) {
  auto dict = std::make_unique<TgtPDDictionary>(Doc.BaseDoc());
  dict->Add("Length", std::make_unique<TgtPDInteger>(static_cast<int64_t>(Text.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(Text), true));
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), NextObjectNumber(Doc), 0);
  stream->SetIsChanged(true);
  TgtPDStream* raw = stream.get();
  Doc.BaseDoc()->AddToCollection(std::move(stream));
  return raw;
}

// A new indirect stream over the same data with its own dictionary.
TgtPDStream* CloneStream(TgtPDDocument& Doc, const TgtPDStream& Source) {
  TgtPDObjectPtr copy = Source.Clone();
  copy->SetObjNumber(NextObjectNumber(Doc));
  copy->SetGenNumber(0);
  copy->SetIsChanged(true);
  auto* raw = static_cast<TgtPDStream*>(copy.get());
  Doc.BaseDoc()->AddToCollection(std::move(copy));
  return raw;
}

std::string Matrix(double a, double b, double c, double d, double e, double f) {
  std::string out;
  for (double v : {a, b, c, d, e, f}) out += FloatToPDFStr(v) + " ";
  return out + "cm\r\n";
}

// The stream objects of a page's contents, in order.
std::vector<TgtPDStream*> ContentStreams(TgtPDPage& Page) {
  std::vector<TgtPDStream*> out;
  TgtPDContents* contents = Page.Contents();
  if (!contents) return out;
  for (int32_t i = 0; i < contents->StreamCount(); ++i)
    if (TgtPDContentStream* cs = contents->GetContentStream(i)) out.push_back(cs->GetStream());
  return out;
}

// The page's contents view; a page without /Contents gets an empty array.
TgtPDContents* ContentsOf(TgtPDPage& Page) {
  if (TgtPDContents* c = Page.Contents()) return c;
  if (TgtPDDictionary* dict = Page.Dictionary())
    dict->SetKeyValue("Contents", std::make_unique<TgtPDArray>(dict->GetParentDoc()));
  return Page.Contents();
}

struct Edges {
  double L, T, R, B;
};

Edges Of(const TgtPDRect* r) { return {r->Left(), r->Top(), r->Right(), r->Bottom()}; }

}  // namespace

// A box the page inherits becomes its own, so that changing it leaves the
// node's box (every sibling's size) alone.
TgtPDRect* TgtPDPageTree::OwnBox(TgtPDPage& Page, bool Media) {
  TgtPDDictionary* dict = Page.Dictionary();
  if (!dict) return nullptr;
  TgtPDRect* box = Media ? Page.Mediabox() : Page.Cropbox();
  if (!box) return nullptr;
  const char* key = Media ? "MediaBox" : "CropBox";
  const TgtPDBaseObject* own = dict->LookUp(key);
  if (own && own->IsArray() && box->GetArray() == own) return box;
  const Edges e = Of(box);
  auto array = std::make_unique<TgtPDArray>(dict->GetParentDoc());
  for (double v : {e.L, e.T, e.R, e.B}) array->Add(std::make_unique<TgtPDReal>(v));
  dict->SetKeyValue(key, std::move(array));
  (Media ? Page.FMediaBox : Page.FCropBox).reset();
  return Media ? Page.Mediabox() : Page.Cropbox();
}

void TgtPDPageTree::StitchPages(int64_t AStitchToPage, int64_t AStitchFromPage) {
  TgtPDPage* to = GetPage(AStitchToPage);
  TgtPDPage* from = GetPage(AStitchFromPage);
  if (!to || !from) return;
  if (to->GetPageWidth() < from->GetPageWidth()) {
    if (TgtPDRect* media = from->Mediabox()) {
      const Edges e = Of(media);
      if (TgtPDRect* own = OwnBox(*to, true)) own->SetValues(e.L, e.T, e.R, e.B);
    }
  }
  TgtPDDocument& doc = *Doc();
  const std::vector<TgtPDStream*> streams = ContentStreams(*from);
  TgtPDContents* contents = ContentsOf(*to);
  if (contents)
    for (TgtPDStream* s : streams)
      contents->AddStream(std::make_unique<TgtPDContentStream>(&doc, CloneStream(doc, *s), to), false);
  CopyResource(AStitchFromPage, AStitchToPage);
}

void TgtPDPageTree::StitchPagesSideBySide(int64_t AStitchToPage, int64_t AStitchFromPage) {
  TgtPDPage* to = GetPage(AStitchToPage);
  TgtPDPage* from = GetPage(AStitchFromPage);
  if (!to || !from) return;
  TgtPDRect* fromMedia = from->Mediabox();
  if (!fromMedia || !to->Mediabox()) return;
  const Edges F = Of(fromMedia);
  const TgtPDRect* fromCrop = from->Cropbox();
  const bool hasFC = fromCrop != nullptr;
  const Edges FC = hasFC ? Of(fromCrop) : F;
  const int32_t toRot = to->Rotate();
  const int32_t fromRot = from->Rotate();

  // The to-page's boxes grow by the from-page's width (its height when the
  // to-page is turned on its side).
  TgtPDRect* T = OwnBox(*to, true);
  TgtPDRect* TC = to->Cropbox() ? OwnBox(*to, false) : nullptr;
  const bool sideways = toRot == 90 || toRot == 270;
  for (TgtPDRect* box : {T, TC}) {
    if (!box) continue;
    if (sideways)
      box->SetBottom(F.B + box->Bottom());
    else
      box->SetRight(F.R + box->Right());
  }

  // Opening stream: the to-page's own content, moved where the turned
  // page shows it.
  std::string open = "q\r\n";
  switch (toRot) {
    case 90: {
      const Edges o = hasFC && TC ? Of(TC) : Of(T);
      open += Matrix(1, 0, 0, 1, o.L, o.T);
      break;
    }
    case 180:
    case 270:
      // The from-page's crop-box width when it has one.
      open += Matrix(1, 0, 0, 1, FC.R - FC.L, 0);
      break;
    default:
      break;
  }
  TgtPDDocument& doc = *Doc();
  TgtPDContents* contents = ContentsOf(*to);
  if (!contents) return;
  contents->AddStream(std::make_unique<TgtPDContentStream>(&doc, NewContentStream(doc, open), to), true);

  // Transform stream: from the end of the to-page's content on, the
  // from-page's content is drawn beside it.
  auto t = [&] { return Of(T); };
  std::string m;
  const Edges t0 = t();
  const double d = t0.R - F.R;
  if (toRot == 0 && fromRot == 90) {
    T->SetRight(F.B + d);
    if (TC) {
      TC->SetRight(F.B + (TC->Right() - F.R));
      const Edges c = Of(TC);
      m = Matrix(0, -1, 1, 0, c.R - FC.B, c.B - FC.T);
    } else {
      const Edges n = t();
      m = Matrix(0, -1, 1, 0, n.R - F.B, n.B - F.T);
    }
  } else if ((toRot == 0 && fromRot == 180) || (toRot == 180 && fromRot == 0)) {
    if (TC) {
      TC->SetRight(FC.R + (TC->Right() - F.R));
      const Edges c = Of(TC);
      m = toRot == 0 ? Matrix(-1, 0, 0, -1, c.R, c.T + c.B) : Matrix(-1, 0, 0, -1, c.B - c.T, c.T + c.B);
      TC->SetRight(TC->Right() - FC.L);
    } else {
      m = toRot == 0 ? Matrix(-1, 0, 0, -1, t0.R, t0.T + t0.B) : Matrix(-1, 0, 0, -1, t0.B - t0.T, t0.T + t0.B);
    }
  } else if (toRot == 90 && fromRot == 90) {
    m = Matrix(1, 0, 0, 1, 0, F.B);
  } else if (toRot == 180 && fromRot == 90) {
    const Edges c = TC ? Of(TC) : t0;
    m = Matrix(0, 1, -1, 0, c.R - F.R, c.T - F.T);
  } else if (toRot == 180 && fromRot == 180 && TC) {
    TC->SetRight(FC.R + (TC->Right() - F.R));
    m = Matrix(1, 0, 0, 1, 0, 0);
    TC->SetRight(TC->Right() - FC.L);
  } else {
    m = Matrix(1, 0, 0, 1, d, 0);
  }
  contents->AddStream(std::make_unique<TgtPDContentStream>(&doc, NewContentStream(doc, "Q\r\n" + m), to), false);

  // The from-page's streams themselves: each page keeps its own views over
  // the shared stream objects, which the document owns.
  for (TgtPDStream* s : ContentStreams(*from))
    contents->AddStream(std::make_unique<TgtPDContentStream>(&doc, s, to), false);
  CopyResource(AStitchFromPage, AStitchToPage);
}

}  // namespace pdf
