// InsertAnnotation: the dictionary of a new annotation with the common
// entries and those of its kind, its appearance stream drawn with plain
// operators, and the embedded file of a file attachment, shared by every
// attachment of the same path in the document.
#include <cmath>

#include "pdf/core/gt_methods.h"
#include "pdf/core/pd_document.h"
#include "pdf/core/pd_stream.h"
#include "pdf/core/streams.h"
#include "pdf/core/wide_strings.h"
#include "pdf/interactive/annot_entries.h"
#include "pdf/interactive/annot_kinds.h"
#include "pdf/interactive/text_strings.h"
#include "pdf/pages/interactive/page_annots.h"
#include "pdf/pages/new_object.h"
#include "pdf/pages/page.h"
#include "platform/graphics/color.h"
#include "platform/rtl/codepage.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"

namespace pdf {

namespace {

using gtMethods::FloatToPDFStr;
using interactive::NewLiteral;

TgtPDObjectPtr Name(std::string_view n) { return std::make_unique<TgtPDName>(n); }
TgtPDObjectPtr Int(int64_t v) { return std::make_unique<TgtPDInteger>(v); }
TgtPDObjectPtr Real(double v) { return std::make_unique<TgtPDReal>(v); }
TgtPDObjectPtr Ref(int32_t n) { return std::make_unique<TgtPDIndirectRef>(n, 0); }

std::unique_ptr<TgtPDArray> Reals(TgtPDBaseDoc* Base, const std::vector<double>& Values) {
  auto a = std::make_unique<TgtPDArray>(Base);
  for (double v : Values) a->Add(Real(v));
  return a;
}

std::string Now() { return gtMethods::FormatPDFDate(rtl::Now()); }

const char* StyleName(TgtLineStyle S) { return S <= laSlash ? LineStyleName(S) : ""; }

// The interior colour of the kinds that have one, and whether it is
// transparent; nullptr for the others.
struct Interior {
  TgtPDColorValue Color;
  bool Transparent = false;
};
bool InteriorOf(TgtPDAnnot& A, Interior& I) {
  if (auto* l = dynamic_cast<TgtPDLineAnnot*>(&A)) {
    I = {l->InteriorColor(), l->TransparantInterior()};
  } else if (auto* s = dynamic_cast<TgtPDShapeAnnot*>(&A)) {
    I = {s->InteriorColor(), s->TransparantInterior()};
  } else if (auto* p = dynamic_cast<TgtPDPolyLineAnnot*>(&A)) {
    I = {p->InteriorColor(), p->TransparantInterior()};
  } else {
    return false;
  }
  return true;
}

std::string Colour(const TgtPDColorValue& C) {
  return FloatToPDFStr(C.Value[0]) + " " + FloatToPDFStr(C.Value[1]) + " " + FloatToPDFStr(C.Value[2]);
}

// The vertices of a polygon or polyline, the ink list or the quad points:
// the kind's point text.
bool PointText(TgtPDAnnot& A, std::u16string& Text) {
  if (auto* v = dynamic_cast<TgtPDVertices*>(&A)) {
    Text = v->GetVertices();
  } else if (auto* i = dynamic_cast<TgtPDInkAnnot*>(&A)) {
    Text = i->InkList();
  } else if (auto* m = dynamic_cast<TgtPDMarkUpAnnot*>(&A)) {
    Text = m->GetQuadPoints();
  } else {
    return false;
  }
  return true;
}

// x2 - x1 of two numbers as they are written.
std::string Span(const std::string& From, const std::string& To) {
  return FloatToPDFStr(static_cast<double>(gtMethods::PDFStrToFloat(To) - gtMethods::PDFStrToFloat(From)));
}

}  // namespace

namespace annotwriter {

std::vector<double> PdfPoints(const std::u16string& Text, double H) {
  std::vector<double> out;
  const std::vector<std::u16string> values = interactive::SplitValues(Text);
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = static_cast<double>(gtMethods::PDFStrToFloat(rtl::WideToAnsi(values[i])));
    out.push_back(i % 2 == 1 ? H - v : v);
  }
  return out;
}

std::string AppearanceContent(TgtPDAnnot& A, double H) {
  static const std::string kCrLf = "\r\n";
  const bool stamp = dynamic_cast<TgtPDRubberStampAnnot*>(&A) != nullptr;
  const bool line = dynamic_cast<TgtPDLineAnnot*>(&A) != nullptr;
  const bool square = dynamic_cast<TgtPDSquareAnnot*>(&A) != nullptr;
  const bool polygon = dynamic_cast<TgtPDPolygonAnnot*>(&A) != nullptr;
  const bool polyline = dynamic_cast<TgtPDPolyLineAnnot*>(&A) != nullptr;
  if (!stamp && !line && !square && !polygon && !polyline) return kCrLf;

  const double bw = A.BorderWidth();
  std::string out = FloatToPDFStr(bw) + " w ";
  if (A.BorderStyle() == absDashed) out += " [3 2] 0 d ";
  out += Colour(A.Color()) + " RG ";
  Interior in;
  if (!stamp && InteriorOf(A, in)) {
    const double* c = in.Color.Value;
    out += c[0] == c[1] && c[1] == c[2] ? std::string(" 1 g ") : Colour(in.Color) + " rg ";
  }
  const TgtPDRect r = A.Rect() ? *A.Rect() : TgtPDRect();
  if (square || stamp) {
    const std::string x1 = FloatToPDFStr(r.Left() + 1), x2 = FloatToPDFStr(r.Right() - 1);
    const std::string y1 = FloatToPDFStr(H - r.Bottom() + 1), y2 = FloatToPDFStr(H - r.Top() - 1);
    out += x1 + " " + y1 + " " + Span(x1, x2) + " " + Span(y1, y2);
    if (square) return out + " re B " + kCrLf;
    return out + " re S " + x1 + " " + y1 + " m " + x2 + " " + y2 + " l S " + x2 + " " + y1 + " " + " m " + x1 + " " +
           y2 + " l S" + kCrLf;
  }
  if (line) {
    return out + FloatToPDFStr(r.Left() + bw) + " " + FloatToPDFStr(H - r.Top() - bw) + " m " +
           FloatToPDFStr(r.Right() - bw) + " " + FloatToPDFStr(H - r.Bottom() + bw) + " l S " + kCrLf;
  }
  std::u16string text;
  PointText(A, text);
  const std::vector<double> p = PdfPoints(text, H);
  for (size_t i = 0; i + 1 < p.size(); i += 2)
    out += FloatToPDFStr(p[i]) + " " + FloatToPDFStr(p[i + 1]) + (i == 0 ? " m " : " l ");
  return out + (polygon ? " h B " : " S ");
}

std::string FreeTextStyle(TgtPDAnnot& A) {
  auto* ft = dynamic_cast<TgtPDFreeTextAnnot*>(&A);
  TgtFont* font = ft ? ft->Font() : nullptr;
  if (!font) return {};
  const graphics::FontStyles style = font->Style();
  std::string out = "font:";
  out += style.Has(graphics::FontStyle::fsItalic) ? "italic " : "normal ";
  out += style.Has(graphics::FontStyle::fsBold) ? "bold " : "normal ";
  out += std::to_string(font->Size()) + "pt " + font->Name() + ";";
  static const char* const kAlign[] = {"left", "center", "right"};
  const TgtFreeTextAllign q = ft->TextAllign();
  out += std::string("text-align:") + (q <= ftRightJustified ? kAlign[q] : "") + ";color:#";
  // A system colour is drawn as the desktop shows it.
  const graphics::Color rgb = graphics::ColorToRGB(font->Color());
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", graphics::GetRValue(rgb), graphics::GetGValue(rgb),
                graphics::GetBValue(rgb));
  return out + hex;
}

}  // namespace annotwriter

namespace {

// One insertion: what may fail (point texts, the attached file) is read
// before the first object enters the document.
class TgtAnnotWriter {
 public:
  TgtAnnotWriter(TgtPDPage& Page, TgtPDDocument& Doc) : FPage(Page), FDoc(Doc), FBase(Doc.BaseDoc()) {
    FH = Page.GetPageHeight();
  }

  // The new dictionary's number, 0 for a class that is not written.
  int32_t Insert(TgtPDAnnot& A);

 private:
  const char* KindName(TgtPDAnnot& A);
  void Common(TgtPDAnnot& A, TgtPDDictionary& D, bool Appearance);
  void After(TgtPDAnnot& A, TgtPDDictionary& D);
  int32_t AppearanceStream(TgtPDAnnot& A, std::string Content);
  TgtPDObjectPtr AttachedFile(TgtPDFileAttachmentAnnot& A);

  TgtPDPage& FPage;
  TgtPDDocument& FDoc;
  TgtPDBaseDoc* FBase;
  double FH = 0;
  std::vector<double> FPoints;
  std::string FContent;
};

const char* TgtAnnotWriter::KindName(TgtPDAnnot& A) {
  // The order decides for classes that derive from another kind.
  if (dynamic_cast<TgtPDFileAttachmentAnnot*>(&A)) return "FileAttachment";
  if (dynamic_cast<TgtPDLineAnnot*>(&A)) return "Line";
  if (dynamic_cast<TgtPDCircleAnnot*>(&A)) return "Circle";
  if (dynamic_cast<TgtPDSquareAnnot*>(&A)) return "Square";
  if (dynamic_cast<TgtPDCaretAnnot*>(&A)) return "Caret";
  if (dynamic_cast<TgtPDPolyLineAnnot*>(&A)) return "PolyLine";
  if (dynamic_cast<TgtPDPolygonAnnot*>(&A)) return "Polygon";
  if (dynamic_cast<TgtPDLinkAnnot*>(&A)) return "Link";
  if (dynamic_cast<TgtPDRubberStampAnnot*>(&A)) return "Stamp";
  if (dynamic_cast<TgtPDInkAnnot*>(&A)) return "Ink";
  if (dynamic_cast<TgtPDTextAnnot*>(&A)) return "Text";
  if (dynamic_cast<TgtPDFreeTextAnnot*>(&A)) return "FreeText";
  if (dynamic_cast<TgtPDMarkUpAnnot*>(&A)) return "MarkUp";
  return nullptr;
}

int32_t TgtAnnotWriter::Insert(TgtPDAnnot& A) {
  const char* kind = KindName(A);
  if (!kind) return 0;
  const std::string_view k = kind;
  auto* attachment = dynamic_cast<TgtPDFileAttachmentAnnot*>(&A);
  // Everything that can fail comes first.
  std::u16string points;
  if (PointText(A, points)) FPoints = annotwriter::PdfPoints(points, FH);
  if (!attachment) FContent = annotwriter::AppearanceContent(A, FH);
  TgtPDObjectPtr fileSpec = attachment ? AttachedFile(*attachment) : nullptr;

  const int32_t number = NextObjectNumber(FDoc);
  auto d = std::make_unique<TgtPDDictionary>(number, 0, FBase);
  TgtPDDictionary& D = *d;
  D.SetIsChanged(true);
  FBase->AddToCollection(std::move(d));
  if (attachment) {
    D.SetKeyValue("Type", Name("Annot"));
    D.SetKeyValue("Subtype", Name("FileAttachment"));
    A.SetColor(attachment->IconColor());
    const TgtFileAttachmentIcon icon = attachment->AttachmentIcon();
    D.SetKeyValue("Name", Name(icon <= faTag ? AttachmentIconName(icon) : ""));
  } else if (k == "MarkUp") {
    const TgtPDAnnotType t = A.AnnotType();
    if (t >= annotHighlight && t <= annotStrikeOut) D.SetKeyValue("Subtype", Name(AnnotTypeName(t)));
  } else {
    D.SetKeyValue("Subtype", Name(k));
  }
  Common(A, D, !attachment);
  if (attachment) {
    D.SetKeyValue("Subj", NewLiteral(attachment->Subject()));
    D.SetKeyValue("T", NewLiteral(attachment->Author()));
    D.SetKeyValue("FS", std::move(fileSpec));
    D.SetKeyValue("F", Int(0));
  } else {
    After(A, D);
  }
  return number;
}

void TgtAnnotWriter::Common(TgtPDAnnot& A, TgtPDDictionary& D, bool Appearance) {
  const TgtPDRect r = A.Rect() ? *A.Rect() : TgtPDRect();
  D.SetKeyValue("Rect", Reals(FBase, {r.Left(), FH - r.Top(), r.Right(), FH - r.Bottom()}));
  const TgtPDColorValue c = A.Color();
  D.SetKeyValue("C", Reals(FBase, {c.Value[0], c.Value[1], c.Value[2]}));
  D.SetKeyValue("F", Int(A.Flags().Bits & 0x3FF));
  D.SetKeyValue("CA", Real(A.Opacity()));
  D.SetKeyValue("Type", Name("Annot"));
  D.SetKeyValue("T", NewLiteral(A.Title()));
  D.SetKeyValue("NM", NewLiteral(A.Name()));
  D.SetKeyValue("Contents", NewLiteral(A.Contents()));
  auto bs = std::make_unique<TgtPDDictionary>(FBase);
  static const char* const kStyles[] = {"S", "D", "B", "I", "U"};
  const TgtAnnotBorderStyle style = A.BorderStyle();
  if (style == absDashed) {
    auto dash = std::make_unique<TgtPDArray>(FBase);
    dash->Add(Int(3));
    dash->Add(Int(2));
    bs->Add("D", std::move(dash));
  }
  bs->Add("Type", Name("Border"));
  bs->Add("S", Name(style <= absUnderline ? kStyles[style] : ""));
  bs->Add("W", Real(A.BorderWidth()));
  D.SetKeyValue("BS", std::move(bs));
  if (Appearance) {
    auto ap = std::make_unique<TgtPDDictionary>(FBase);
    ap->Add("N", Ref(AppearanceStream(A, std::move(FContent))));
    D.SetKeyValue("AP", std::move(ap));
  }
  D.SetKeyValue("M", std::make_unique<TgtPDString>(Now(), false));
}

void TgtAnnotWriter::After(TgtPDAnnot& A, TgtPDDictionary& D) {
  Interior in;
  if (InteriorOf(A, in) && !in.Transparent) {
    const double* ic = in.Color.Value;
    D.SetKeyValue("IC", Reals(FBase, {ic[0], ic[1], ic[2]}));
  }
  auto endings = [&](TgtPDLineEndings& e) {
    auto le = std::make_unique<TgtPDArray>(FBase);
    le->Add(Name(StyleName(e.LineBeginningStyle())));
    le->Add(Name(StyleName(e.LineEndingStyle())));
    D.SetKeyValue("LE", std::move(le));
  };
  auto effect = [&](TgtPDShapeAnnot& s) {
    auto be = std::make_unique<TgtPDDictionary>(FBase);
    be->Add("S", Name(s.IsCloudy() ? "C" : "S"));
    be->Add("I", Real(s.Intensity()));
    D.SetKeyValue("BE", std::move(be));
  };
  if (auto* l = dynamic_cast<TgtPDLineAnnot*>(&A)) {
    D.SetKeyValue("L", Reals(FBase, {l->X1(), FH - l->Y1(), l->X2(), FH - l->Y2()}));
    endings(*l);
  } else if (auto* c = dynamic_cast<TgtPDCircleAnnot*>(&A)) {
    effect(*c);
  } else if (auto* s = dynamic_cast<TgtPDSquareAnnot*>(&A)) {
    effect(*s);
    D.SetKeyValue("CA", Real(A.Opacity()));
  } else if (auto* caret = dynamic_cast<TgtPDCaretAnnot*>(&A)) {
    D.SetKeyValue("Sy", Name(caret->CaretSymbol() == csParagraph ? "P" : "None"));
  } else if (auto* pl = dynamic_cast<TgtPDPolyLineAnnot*>(&A)) {
    endings(*pl);
    D.SetKeyValue("CA", Real(A.Opacity()));
    D.SetKeyValue("Vertices", Reals(FBase, FPoints));
  } else if (auto* pg = dynamic_cast<TgtPDPolygonAnnot*>(&A)) {
    effect(*pg);
    D.SetKeyValue("CA", Real(A.Opacity()));
    D.SetKeyValue("Vertices", Reals(FBase, FPoints));
  } else if (auto* link = dynamic_cast<TgtPDLinkAnnot*>(&A)) {
    const TgtLinkHighlightType h = link->HighLightType();
    D.SetKeyValue("H", Name(h <= lhNone ? LinkHighlightName(h) : ""));
    // A link without action gets no /A.
    if (TgtPDAction* action = link->Action()) D.SetKeyValue("A", FPage.CreateAction(*action));
  } else if (dynamic_cast<TgtPDInkAnnot*>(&A)) {
    auto list = std::make_unique<TgtPDArray>(FBase);
    list->Add(Reals(FBase, FPoints));
    D.SetKeyValue("InkList", std::move(list));
  } else if (auto* t = dynamic_cast<TgtPDTextAnnot*>(&A)) {
    D.SetKeyValue("Open", std::make_unique<TgtPDBoolean>(t->Open()));
  } else if (auto* ft = dynamic_cast<TgtPDFreeTextAnnot*>(&A)) {
    D.SetKeyValue("Q", Int(ft->TextAllign()));
    D.SetKeyValue("DS", NewLiteral(rtl::AnsiToWide(annotwriter::FreeTextStyle(A))));
  } else if (dynamic_cast<TgtPDMarkUpAnnot*>(&A)) {
    D.SetKeyValue("QuadPoints", Reals(FBase, FPoints));
  }
}

int32_t TgtAnnotWriter::AppearanceStream(TgtPDAnnot& A, std::string Content) {
  const TgtPDRect r = A.Rect() ? *A.Rect() : TgtPDRect();
  auto dict = std::make_unique<TgtPDDictionary>(FBase);
  dict->Add("Type", Name("XObject"));
  dict->Add("Subtype", Name("Form"));
  dict->Add("FormType", Int(1));
  dict->Add("BBox", Reals(FBase, {r.Left(), FH - r.Bottom(), r.Right(), FH - r.Top()}));
  dict->Add("Matrix", Reals(FBase, {1, 0, 0, 1, -r.Left(), -(FH - r.Bottom())}));
  auto resources = std::make_unique<TgtPDDictionary>(FBase);
  auto procSet = std::make_unique<TgtPDArray>(FBase);
  procSet->Add(Name("PDF"));
  resources->Add("ProcSet", std::move(procSet));
  dict->Add("Resources", std::move(resources));
  dict->Add("Length", Int(static_cast<int64_t>(Content.size())));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(Content)), true));
  const int32_t number = NextObjectNumber(FDoc);
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), number, 0);
  stream->SetIsChanged(true);
  FBase->AddToCollection(std::move(stream));
  return number;
}

// One file specification per path in the document: later attachments of
// the path refer to the first one's.
TgtPDObjectPtr TgtAnnotWriter::AttachedFile(TgtPDFileAttachmentAnnot& A) {
  const std::u16string path = A.FileName();
  TgtWideStringList& known = FDoc.FileSpecList();
  const int32_t at = known.IndexOf(path);
  if (at >= 0) {
    if (const auto* ref = dynamic_cast<const TgtPDIndirectRef*>(known.GetObject(at))) return ref->Clone();
  }
  TgtPDObjectPtr fileSpec = FPage.CreateEmbeddedFileSpec(A);
  known.AddObject(path, fileSpec->Clone().release());
  return fileSpec;
}

}  // namespace

void TgtPDPage::InsertAnnotation(TgtPDAnnot& Annot) {
  if (!Dictionary() || !Doc() || !Doc()->BaseDoc()) return;
  TgtPDPageAnnots* before = FAnnotList.get();
  const int32_t number = TgtAnnotWriter(*this, *Doc()).Insert(Annot);
  if (number == 0) return;
  TgtPDDictionary* page = Dictionary();
  TgtPDBaseObject* annots = page->LookUp("Annots");
  if (!annots) {
    page->SetKeyValue("Annots", std::make_unique<TgtPDArray>(Doc()->BaseDoc()));
  } else if (!annots->IsArray()) {
    // The old value stays, as the first element of a new array.
    auto wrapped = std::make_unique<TgtPDArray>(Doc()->BaseDoc());
    if (annots->IsDirect()) {
      wrapped->Add(annots->Clone());
    } else {
      wrapped->Add(Ref(annots->GetObjNumber()));
    }
    page->SetKeyValue("Annots", std::move(wrapped));
  }
  auto* list = static_cast<TgtPDArray*>(page->LookUp("Annots"));
  list->Add(Ref(number));
  list->SetIsChanged(true);
  page->SetIsChanged(true);
  if (before) {
    before->Add(TgtPDAnnot::MakeAnnot(Doc(), this, Doc()->BaseDoc()->GetObject(number)));
  } else {
    FAnnotList.reset();
    GetAnnots();
  }
}

TgtPDObjectPtr TgtPDPage::CreateEmbeddedFileSpec(TgtPDFileAttachmentAnnot& Annot) {
  TgtPDDocument* doc = Doc();
  TgtPDBaseDoc* base = doc->BaseDoc();
  const std::u16string path = Annot.FileName();
  // Read first: a file that cannot be read leaves the document as it was.
  std::string bytes;
  {
    rtl::FileStream file(path, rtl::fmOpenRead);
    const int64_t size = file.Size();
    bytes.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    if (size > 0 && file.Read(bytes.data(), size) != size) throw rtl::ReadError("Stream read error");
  }
  const size_t slash = path.find_last_of(u"/\\");
  const std::u16string shortName = slash == std::u16string::npos ? path : path.substr(slash + 1);

  const int32_t fileSpecNumber = NextObjectNumber(*doc);
  auto fileSpec = std::make_unique<TgtPDDictionary>(fileSpecNumber, 0, base);
  fileSpec->SetIsChanged(true);
  fileSpec->Add("Type", Name("Filespec"));
  fileSpec->Add("F", NewLiteral(shortName));
  fileSpec->Add("UF", NewLiteral(shortName));
  TgtPDDictionary& kept = *fileSpec;
  base->AddToCollection(std::move(fileSpec));

  auto dict = std::make_unique<TgtPDDictionary>(base);
  const int64_t size = static_cast<int64_t>(bytes.size());
  dict->Add("Length", Int(size));
  auto params = std::make_unique<TgtPDDictionary>(base);
  params->Add("CreationDate", std::make_unique<TgtPDString>(Now(), false));
  params->Add("ModDate", std::make_unique<TgtPDString>(Now(), false));
  params->Add("Size", Int(size));
  dict->Add("Params", std::move(params));
  TgtStreamRef data(new TgtMemoryStream(new rtl::MemoryStream(std::move(bytes)), true));
  const int32_t streamNumber = NextObjectNumber(*doc);
  auto stream = std::make_unique<TgtPDStream>(std::move(data), std::move(dict), streamNumber, 0);
  stream->SetIsChanged(true);
  base->AddToCollection(std::move(stream));

  auto ef = std::make_unique<TgtPDDictionary>(base);
  ef->Add("F", Ref(streamNumber));
  kept.Add("EF", std::move(ef));
  return Ref(fileSpecNumber);
}

}  // namespace pdf
