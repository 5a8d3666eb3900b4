#include "pdf/content/content_stream.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "pdf/content/image_color_map.h"
#include "pdf/content/operands.h"
#include "pdf/content/pattern.h"
#include "pdf/core/embeded_stream.h"
#include "pdf/core/parser.h"
#include "pdf/core/pd_document.h"
#include "pdf/filters/filter_manager.h"
#include "pdf/filters/filter_stream.h"
#include "pdf/pages/contents.h"
#include "pdf/pages/image.h"
#include "pdf/pages/page.h"
#include "pdf/pages/rect.h"
#include "pdf/pages/resource.h"
#include "pdf/pages/xobject.h"
#include "platform/rtl/streams.h"

namespace pdf {

namespace {

// The streams being interpreted on this thread, innermost first: a form,
// cell or glyph procedure that reaches itself again is skipped rather than
// recursing until the stack runs out.
struct Chain {
  const Chain* up;
  const void* stream;
  int32_t depth;
  TgtPDResource* resources;
};

thread_local const Chain* gChain = nullptr;  // NOLINT
// Saves open over the whole chain, for the cap.
thread_local int32_t gOpenSaves = 0;  // NOLINT
// The clip a form's stream left pending (W with no paint after it). The
// current path is not part of the state a form saves, so the caller's next
// paint takes it, as other readers do.
thread_local TgtClip gLeftClip = clipNone;  // NOLINT

using operands::Int;
using operands::NameOf;
using operands::Num;

// An operand as a fixed-point colour component: integers times 65536,
// reals times 65536 rounded; names (pattern components) 0.
TgtColorComp Component(const TgtPDBaseObject* o) {
  if (o->IsInteger()) {
    const int64_t v = static_cast<const TgtPDInteger*>(o)->GetValue();
    constexpr int64_t lim = int64_t{1} << 46;
    return std::clamp<int64_t>(v, -lim, lim) * kColorOne;
  }
  if (!o->IsReal()) return 0;
  const double v = static_cast<double>(static_cast<const TgtPDReal*>(o)->GetValue()) * kColorOne;
  if (std::isnan(v)) return 0;
  constexpr double lim = 4503599627370496.0;  // 2^52
  return std::llround(std::clamp(v, -lim, lim));
}

// The colour of the first Count operands, every other component 0.
TgtColor ColorOf(const TgtArgumentList& Args, int32_t Count) {
  TgtColor c;
  for (int32_t i = 0; i < Count && i < 32; ++i) c.Comps[static_cast<size_t>(i)] = Component(Args[i].get());
  return c;
}

bool IsWhite(int c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool IsDelimiter(int c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

// Leaves the stream just after the first "EI" from its position on that has
// a white-space byte before it (the byte before the position counts as
// white space: it is the one that follows "ID") and white space, a
// delimiter or the end after it. Without one the stream is left at its end.
void SkipToEI(TgtStream& s) {
  int before = ' ';
  int c = s.GetChar();
  while (c >= 0) {
    if (c == 'E' && IsWhite(before)) {
      const int next = s.GetChar();
      if (next == 'I') {
        const int after = s.LookChar();
        if (after < 0 || IsWhite(after) || IsDelimiter(after)) return;
      }
      before = c;
      c = next;
      continue;
    }
    before = c;
    c = s.GetChar();
  }
}

// The window the inline image's decoders read through. Decoders read in
// blocks, which a bare window answers with nothing; here a block read is
// a run of character reads, so the base stream still advances only by what
// was read.
class InlineWindow final : public TgtEmbededStream {
 public:
  explicit InlineWindow(TgtStream* base) : TgtEmbededStream(base, 0, false) {}
  using TgtEmbededStream::Read;
  uint32_t Read(uint8_t* Buffer, uint32_t Count) override {
    uint32_t n = 0;
    for (int c; n < Count && (c = GetChar()) >= 0;) Buffer[n++] = static_cast<uint8_t>(c);
    return n;
  }
};

struct OpSpec {
  std::string_view op;
  int32_t numArgs;
  std::initializer_list<TgtOperandKind> kinds;
  TgtOperationFunc fn;
};

// The kinds given, the last one repeated over the remaining positions of
// an "at most" operator.
std::array<TgtOperandKind, kMaxArgs> Kinds(std::initializer_list<TgtOperandKind> given, int32_t numArgs) {
  std::array<TgtOperandKind, kMaxArgs> k;
  k.fill(okNone);
  size_t i = 0;
  for (TgtOperandKind g : given) k[i++] = g;
  if (numArgs < 0 && given.size() > 0)
    for (; i < static_cast<size_t>(-numArgs) && i < k.size(); ++i) k[i] = *(given.end() - 1);
  return k;
}

}  // namespace

bool CheckOperand(const TgtPDBaseObject* Obj, TgtOperandKind Kind) {
  if (!Obj) return false;
  switch (Kind) {
    case okBoolean:
      return Obj->IsBoolean();
    case okInteger:
      return Obj->IsInteger();
    case okNumber:
      return Obj->IsNumber();
    case okString:
      return Obj->IsString();
    case okName:
      return Obj->IsName();
    case okArray:
      return Obj->IsArray();
    case okDictOrName:
      return Obj->IsDict() || Obj->IsName();
    case okNumberOrName:
      return Obj->IsNumber() || Obj->IsName();
    case okNone:
      return false;
  }
  return false;
}

TgtPDContentStream::TgtPDContentStream(TgtPDDocument* AParentDoc, TgtPDStream* AStream,
                                       TgtPDElement* AParentElement) {
  FParentDoc = AParentDoc;
  FBaseObject = AStream;
  FParentElement = AParentElement;
}

TgtPDContentStream::~TgtPDContentStream() = default;

// ---- the operator table -----------------------------------------------------

const std::vector<TgtOperator>& TgtPDContentStream::OperatorTable() {
  using C = TgtPDContentStream;
  static const std::vector<TgtOperator> table = [] {
    constexpr TgtOperandKind N = okNumber, S = okString, Nm = okName, A = okArray, I = okInteger;
    const OpSpec specs[] = {
        {"'", 1, {S}, &C::Op_Quote},
        {"\"", 3, {N, N, S}, &C::Op_DoubleQuote},
        {"b", 0, {}, &C::Op_b},
        {"B", 0, {}, &C::Op_B},
        {"b*", 0, {}, &C::Op_bStar},
        {"B*", 0, {}, &C::Op_BStar},
        {"BDC", 2, {Nm, okDictOrName}, &C::OpNothing},
        {"BI", 0, {}, &C::OpBI},
        {"BMC", 1, {Nm}, &C::OpNothing},
        {"BT", 0, {}, &C::OpBT},
        {"BX", 0, {}, &C::OpBX},
        {"c", 6, {N, N, N, N, N, N}, &C::Op_c},
        {"cm", 6, {N, N, N, N, N, N}, &C::Op_cm},
        {"cs", 1, {Nm}, &C::Op_cs},
        {"CS", 1, {Nm}, &C::Op_CS},
        {"d", 2, {A, N}, &C::Op_d},
        {"d0", 2, {N, N}, &C::OpNothing},
        {"d1", 6, {N, N, N, N, N, N}, &C::OpNothing},
        {"Do", 1, {Nm}, &C::Op_Do},
        {"DP", 2, {Nm, okDictOrName}, &C::OpNothing},
        {"EI", 0, {}, &C::OpNothing},
        {"EMC", 0, {}, &C::OpNothing},
        {"ET", 0, {}, &C::Op_ET},
        {"EX", 0, {}, &C::OpEX},
        {"f", 0, {}, &C::Op_f},
        {"F", 0, {}, &C::Op_f},
        {"f*", 0, {}, &C::Op_fStar},
        {"g", 1, {N}, &C::Op_g},
        {"G", 1, {N}, &C::Op_G},
        {"gs", 1, {Nm}, &C::Op_gs},
        {"h", 0, {}, &C::Op_h},
        {"i", 1, {N}, &C::Op_i},
        {"ID", 0, {}, &C::OpNothing},
        {"j", 1, {I}, &C::Op_j},
        {"J", 1, {I}, &C::Op_J},
        {"k", 4, {N, N, N, N}, &C::Op_k},
        {"K", 4, {N, N, N, N}, &C::Op_K},
        {"l", 2, {N, N}, &C::Op_l},
        {"m", 2, {N, N}, &C::Op_m},
        {"M", 1, {N}, &C::Op_M},
        {"MP", 1, {Nm}, &C::OpNothing},
        {"n", 0, {}, &C::Op_n},
        {"q", 0, {}, &C::Op_q},
        {"Q", 0, {}, &C::Op_Q},
        {"re", 4, {N, N, N, N}, &C::Op_re},
        {"rg", 3, {N, N, N}, &C::Op_rg},
        {"RG", 3, {N, N, N}, &C::Op_RG},
        {"ri", 1, {Nm}, &C::OpNothing},
        {"s", 0, {}, &C::Op_s},
        {"S", 0, {}, &C::Op_S},
        {"sc", -4, {N}, &C::Op_sc},
        {"SC", -4, {N}, &C::Op_SC},
        {"scn", -33, {okNumberOrName}, &C::Op_scn},
        {"SCN", -33, {okNumberOrName}, &C::Op_SCN},
        {"sh", 1, {Nm}, &C::Op_sh},
        {"T*", 0, {}, &C::Op_TStar},
        {"Tc", 1, {N}, &C::Op_Tc},
        {"Td", 2, {N, N}, &C::Op_Td},
        {"TD", 2, {N, N}, &C::Op_TD},
        {"Tf", 2, {Nm, N}, &C::Op_Tf},
        {"Tj", 1, {S}, &C::Op_Tj},
        {"TJ", 1, {A}, &C::Op_TJ},
        {"TL", 1, {N}, &C::Op_TL},
        {"Tm", 6, {N, N, N, N, N, N}, &C::Op_Tm},
        {"Tr", 1, {I}, &C::Op_Tr},
        {"Ts", 1, {N}, &C::Op_Ts},
        {"Tw", 1, {N}, &C::Op_Tw},
        {"Tz", 1, {N}, &C::Op_Tz},
        {"v", 4, {N, N, N, N}, &C::Op_v},
        {"w", 1, {N}, &C::Op_w},
        {"W", 0, {}, &C::Op_W},
        {"W*", 0, {}, &C::Op_WStar},
        {"y", 4, {N, N, N, N}, &C::Op_y},
    };
    std::vector<TgtOperator> t;
    for (const OpSpec& s : specs) t.push_back({s.op, s.numArgs, Kinds(s.kinds, s.numArgs), s.fn});
    // Looked up by bytes: any order under which the lookup finds the same
    // records gives the same results.
    std::sort(t.begin(), t.end(), [](const TgtOperator& a, const TgtOperator& b) { return a.Op < b.Op; });
    return t;
  }();
  return table;
}

namespace {

// A word of one to three bytes as one number (its length in the top byte).
uint32_t ShortWordKey(std::string_view w) {
  uint32_t key = static_cast<uint32_t>(w.size()) << 24;
  for (size_t i = 0; i < w.size(); ++i) key |= uint32_t{static_cast<uint8_t>(w[i])} << (8 * i);
  return key;
}

}  // namespace

const TgtOperator* TgtPDContentStream::FindOperator(std::string_view Op) {
  const std::vector<TgtOperator>& t = OperatorTable();
  // Every operator of every stream is looked up: the short ones (all the
  // table holds) by a number rather than by comparing words.
  if (!Op.empty() && Op.size() <= 3) {
    static const std::vector<std::pair<uint32_t, const TgtOperator*>> keyed = [&t] {
      std::vector<std::pair<uint32_t, const TgtOperator*>> k;
      for (const TgtOperator& o : t)
        if (!o.Op.empty() && o.Op.size() <= 3) k.emplace_back(ShortWordKey(o.Op), &o);
      std::sort(k.begin(), k.end());
      return k;
    }();
    const uint32_t key = ShortWordKey(Op);
    auto it = std::lower_bound(keyed.begin(), keyed.end(), key,
                               [](const std::pair<uint32_t, const TgtOperator*>& a, uint32_t b) { return a.first < b; });
    return it != keyed.end() && it->first == key ? it->second : nullptr;
  }
  auto it = std::lower_bound(t.begin(), t.end(), Op, [](const TgtOperator& a, std::string_view b) { return a.Op < b; });
  return it != t.end() && it->Op == Op ? &*it : nullptr;
}

int32_t TgtPDContentStream::OperatorCount() { return static_cast<int32_t>(OperatorTable().size()); }

// ---- interpretation ---------------------------------------------------------

void TgtPDContentStream::Display(TgtPDExportDevice* ExportDev, int32_t PageNum, TgtPDRect* CropBox, TgtPDRect* Box,
                                 int32_t Rotate, double hDPI, double vDPI) {
  if (!ExportDev) return;
  FExportDev = ExportDev;
  FhDPI = hDPI, FvDPI = vDPI, FRotate = Rotate, FBox = Box, FCropBox = CropBox, FPageNum = PageNum;
  // The page that shows this stream: the contents view's page, else the
  // document's page of that number.
  TgtPDPage* page = nullptr;
  for (TgtPDElement* e = FParentElement; e && !page; e = e->ParentElement()) page = dynamic_cast<TgtPDPage*>(e);
  if (!page && FParentDoc) page = static_cast<TgtPDDocument*>(FParentDoc)->GetPage(PageNum);
  TgtPDResource* resources = page ? page->Resource() : nullptr;
  if (!FState) {
    std::array<double, 4> frame{};
    if (CropBox) frame = {CropBox->Left(), CropBox->Top(), CropBox->Right(), CropBox->Bottom()};
    FOwnState = std::make_unique<TgtPDState>(hDPI, vDPI, Rotate, CropBox ? &frame : nullptr);
    FState = FOwnState.get();
  }
  FState->SetPageNumber(PageNum);
  FBaseMatrix = FState->CTM();
  ExportDev->SetDefaultCTM(*FState->CTM());
  ExportDev->UpdateAll(*FState);
  try {
    Interpret(resources);
  } catch (const std::exception&) {
    // What was drawn stays; the page frame completes in the caller.
  }
}

void TgtPDContentStream::DispalyObject(TgtPDExportDevice* AExportDev, TgtPDState* aState,
                                       TgtPDResource* AResources) {
  if (!AExportDev || !aState) return;
  FExportDev = AExportDev;
  FState = aState;
  Interpret(AResources);
}

void TgtPDContentStream::Interpret(TgtPDResource* Resources) {
  FPageResource = Resources;
  TgtPDStream* stream = GetStream();
  // A dictionary in place of the stream's data shows nothing, nor does data
  // coded as an image: its samples are no operators.
  if (!stream || !stream->IsStream() || !stream->GetStream() || DecodesToImage(stream->GetDict())) return;
  int32_t depth = 0;
  for (const Chain* c = gChain; c; c = c->up) {
    if (c->stream == stream) return;
    depth = std::max(depth, c->depth + 1);
  }
  if (depth >= kMaxNesting) return;
  Chain here{gChain, stream, depth, Resources};
  gChain = &here;

  // The bytes are read once: the inline images then read from a stream that
  // can go back, and an outer reader of the same object is not disturbed.
  stream->Reset();
  auto* memory = new rtl::MemoryStream(ReadWholeStream(*stream->GetStream()));
  TgtPDParser parser(nullptr, new TgtPDLexer(new TgtMemoryStream(memory, true), true), false);
  FParser = &parser;
  FUpdateLevel = 0;
  FClip = clipNone;
  FIgnoreUndef = 0;
  FBaseState = FState;
  FSaveDepth = 0;
  FOverCap = 0;
  struct Guard {
    TgtPDContentStream& cs;
    const Chain* up;
    ~Guard() {
      cs.FreeArgs();
      cs.UnwindSaves();
      cs.FParser = nullptr;
      gChain = up;
    }
  } guard{*this, here.up};
  RunOperators();
  gLeftClip = FClip;
}

void TgtPDContentStream::RunOperators() {
  for (;;) {
    TgtPDObjectPtr o = FParser->GetObject();
    if (o->IsEOF()) break;
    if (o->IsCommand()) {
      ExecuteOperator(*o, NumArgs);
      FreeArgs();
    } else if (NumArgs < kKeptArgs) {
      Args[static_cast<size_t>(NumArgs++)] = std::move(o);
    }
  }
}

void TgtPDContentStream::ExecuteOperator(const TgtPDBaseObject& Op, int32_t Count) {
  const TgtOperator* op = FindOperator(static_cast<const TgtPDCommand&>(Op).Value());
  if (!op) return;
  int32_t used = Count;
  if (op->NumArgs >= 0) {
    if (Count < op->NumArgs) return;
    used = op->NumArgs;
  } else if (Count > -op->NumArgs) {
    return;
  }
  for (int32_t i = 0; i < used; ++i)
    if (!CheckOperand(Args[static_cast<size_t>(i)].get(), op->ArgChk[static_cast<size_t>(i)])) return;
  (this->*op->Operation)(Args, used);
}

void TgtPDContentStream::FreeArgs() {
  for (int32_t i = 0; i < NumArgs; ++i) Args[static_cast<size_t>(i)].reset();
  NumArgs = 0;
}

// ---- states -----------------------------------------------------------------

void TgtPDContentStream::SaveState() {
  if (gOpenSaves >= kMaxSaves) {
    ++FOverCap;
    return;
  }
  FExportDev->SaveState(*FState);
  std::unique_ptr<TgtPDState> current = FSaveDepth == 0 ? std::unique_ptr<TgtPDState>(FBaseState) : std::move(FTop);
  FTop = TgtPDState::Save(std::move(current));
  FState = FTop.get();
  ++FSaveDepth;
  ++gOpenSaves;
}

void TgtPDContentStream::RestoreState() {
  if (FOverCap > 0) {
    --FOverCap;
    return;
  }
  FExportDev->EndExGState(*FState);
  if (FSaveDepth > 0) {
    std::unique_ptr<TgtPDState> back = TgtPDState::Restore(std::move(FTop));
    --FSaveDepth;
    --gOpenSaves;
    if (FSaveDepth == 0) {
      // The caller's state again: never owned here.
      FState = back.release();
    } else {
      FTop = std::move(back);
      FState = FTop.get();
    }
  }
  FExportDev->RestoreState(*FState);
}

void TgtPDContentStream::UnwindSaves() {
  FOverCap = 0;
  while (FSaveDepth > 0) {
    try {
      RestoreState();
    } catch (...) {
      // A device that fails here still gets its state popped.
      if (FSaveDepth > 0 && FTop && FTop.get() == FState) {
        std::unique_ptr<TgtPDState> back = TgtPDState::Restore(std::move(FTop));
        --FSaveDepth;
        --gOpenSaves;
        if (FSaveDepth == 0)
          FState = back.release();
        else
          FTop = std::move(back), FState = FTop.get();
      }
    }
  }
}

// ---- resources --------------------------------------------------------------

// A form or glyph procedure whose resources lack a name it uses finds it
// with its callers, out to the page, as other readers do; without this the
// picture or font it calls for would be left out.
TgtPDResource* TgtPDContentStream::ResourcesAt(int32_t Level) const {
  // While this stream runs, the chain's innermost entry is its own.
  const Chain* c = gChain && gChain->resources == FPageResource ? gChain->up : nullptr;
  const TgtPDResource* last = nullptr;
  // A stream without resources of its own (a Type 3 font's, a pattern's)
  // starts with its caller's.
  for (TgtPDResource* r = FPageResource;; r = c->resources, c = c->up) {
    if (r && r != last && Level-- == 0) return r;
    if (r) last = r;
    if (!c) return nullptr;
  }
}

// ---- paths ------------------------------------------------------------------

void TgtPDContentStream::FinishPath() {
  if (FState->IsCurrentPoint() && FClip != clipNone) {
    if (FClip == clipNormal)
      FExportDev->Clip(*FState);
    else
      FExportDev->EvenOddClip(*FState);
  }
  FClip = clipNone;
  FState->ClearPath();
}

void TgtPDContentStream::Paint(bool Close, bool FillNonZero, bool FillEvenOdd, bool Stroke) {
  if (!FState->IsCurrentPoint()) return;
  if (FState->IsCurrentPath()) {
    if (Close) FState->ClosePath();
    if (FillNonZero) FExportDev->Fill(*FState);
    if (FillEvenOdd) FExportDev->EvenOddFill(*FState);
    if (Stroke) FExportDev->Stroke(*FState);
  }
  FinishPath();
}

void TgtPDContentStream::Op_b(TgtArgumentList&, int32_t) { Paint(true, true, false, true); }
void TgtPDContentStream::Op_B(TgtArgumentList&, int32_t) { Paint(false, true, false, true); }
void TgtPDContentStream::Op_bStar(TgtArgumentList&, int32_t) { Paint(true, false, true, true); }
void TgtPDContentStream::Op_BStar(TgtArgumentList&, int32_t) { Paint(false, false, true, true); }
void TgtPDContentStream::Op_f(TgtArgumentList&, int32_t) { Paint(false, true, false, false); }
void TgtPDContentStream::Op_fStar(TgtArgumentList&, int32_t) { Paint(false, false, true, false); }
void TgtPDContentStream::Op_s(TgtArgumentList&, int32_t) { Paint(true, false, false, true); }
void TgtPDContentStream::Op_S(TgtArgumentList&, int32_t) { Paint(false, false, false, true); }
void TgtPDContentStream::Op_n(TgtArgumentList&, int32_t) { FinishPath(); }
void TgtPDContentStream::Op_W(TgtArgumentList&, int32_t) { FClip = clipNormal; }
void TgtPDContentStream::Op_WStar(TgtArgumentList&, int32_t) { FClip = clipEO; }

void TgtPDContentStream::Op_m(TgtArgumentList& A, int32_t) { FState->MoveTo(Num(A[0].get()), Num(A[1].get())); }

void TgtPDContentStream::Op_l(TgtArgumentList& A, int32_t) {
  if (FState->IsCurrentPoint()) FState->LineTo(Num(A[0].get()), Num(A[1].get()));
}

void TgtPDContentStream::Op_c(TgtArgumentList& A, int32_t) {
  if (!FState->IsCurrentPoint()) return;
  FState->CurveTo(Num(A[0].get()), Num(A[1].get()), Num(A[2].get()), Num(A[3].get()), Num(A[4].get()),
                  Num(A[5].get()));
}

void TgtPDContentStream::Op_v(TgtArgumentList& A, int32_t) {
  if (!FState->IsCurrentPoint()) return;
  const TgtPDPath& p = *FState->Path();
  FState->CurveTo(p.LastX(), p.LastY(), Num(A[0].get()), Num(A[1].get()), Num(A[2].get()), Num(A[3].get()));
}

void TgtPDContentStream::Op_y(TgtArgumentList& A, int32_t) {
  if (!FState->IsCurrentPoint()) return;
  const double x3 = Num(A[2].get()), y3 = Num(A[3].get());
  FState->CurveTo(Num(A[0].get()), Num(A[1].get()), x3, y3, x3, y3);
}

void TgtPDContentStream::Op_h(TgtArgumentList&, int32_t) {
  if (FState->IsCurrentPoint()) FState->ClosePath();
}

// The true size: a zero-size rectangle clips everything away and a thin
// rule in a scaled space stays thin.
void TgtPDContentStream::Op_re(TgtArgumentList& A, int32_t) {
  const double x = Num(A[0].get()), y = Num(A[1].get()), w = Num(A[2].get()), h = Num(A[3].get());
  FState->MoveTo(x, y);
  FState->LineTo(x + w, y);
  FState->LineTo(x + w, y + h);
  FState->LineTo(x, y + h);
  FState->ClosePath();
}

// ---- graphics state ---------------------------------------------------------

void TgtPDContentStream::Op_q(TgtArgumentList&, int32_t) { SaveState(); }
void TgtPDContentStream::Op_Q(TgtArgumentList&, int32_t) { RestoreState(); }

void TgtPDContentStream::Op_cm(TgtArgumentList& A, int32_t) {
  const TgtPDMatrix m(Num(A[0].get()), Num(A[1].get()), Num(A[2].get()), Num(A[3].get()), Num(A[4].get()),
                      Num(A[5].get()));
  FState->ConcatCTM(m);
  FExportDev->UpdateCTM(*FState, m);
  FFontChanged = true;
}

void TgtPDContentStream::Op_w(TgtArgumentList& A, int32_t) {
  FState->SetLineWidth(Num(A[0].get()));
  FExportDev->UpdateLineWidth(*FState);
}

void TgtPDContentStream::Op_J(TgtArgumentList& A, int32_t) {
  FState->SetLineCap(Int(A[0].get()));
  FExportDev->UpdateLineCap(*FState);
}

void TgtPDContentStream::Op_j(TgtArgumentList& A, int32_t) {
  FState->SetLineJoin(Int(A[0].get()));
  FExportDev->UpdateLineJoin(*FState);
}

void TgtPDContentStream::Op_M(TgtArgumentList& A, int32_t) {
  FState->SetMiterLimit(Num(A[0].get()));
  FExportDev->UpdateMiterLimit(*FState);
}

void TgtPDContentStream::Op_i(TgtArgumentList& A, int32_t) {
  FState->SetFlatness(Num(A[0].get()));
  FExportDev->UpdateFlatness(*FState);
}

void TgtPDContentStream::Op_d(TgtArgumentList& A, int32_t) {
  const auto* array = static_cast<const TgtPDArray*>(A[0].get());
  std::vector<float> dash(static_cast<size_t>(std::max(array->GetLength(), 0)));
  for (int32_t i = 0; i < array->GetLength(); ++i) dash[static_cast<size_t>(i)] = static_cast<float>(Num(array->Get(i)));
  FState->SetLineDash(dash.data(), static_cast<int32_t>(dash.size()), Num(A[1].get()));
  FExportDev->UpdateLineDash(*FState);
}

void TgtPDContentStream::Op_gs(TgtArgumentList& A, int32_t) {
  FExportDev->EndExGState(*FState);
  const std::string name = NameOf(A[0].get());
  TgtPDGState* gs = FindResource([&](TgtPDResource& r) { return r.LookUpGState(name); });
  if (!gs) return;
  if (const long double a = gs->StrokeAlpha(); a != -1) FState->SetStrokeOpacity(static_cast<double>(a));
  FExportDev->UpdateStrokeOpacity(*FState);
  if (const long double a = gs->NonStrokeAlpha(); a != -1) FState->SetFillOpacity(static_cast<double>(a));
  FExportDev->UpdateFillOpacity(*FState);
  const TgtPDDictionary* mask = gs->SMask();
  // /G is a stream, so always a reference: resolved here.
  TgtPDBaseObject* group = mask ? mask->LookUp("G") : nullptr;
  if (!group) return;
  std::unique_ptr<TgtPDXObject> x =
      TgtPDXObject::MakeXObject(static_cast<TgtPDDocument*>(FParentDoc), FPageResource, "Tag", group);
  if (auto* form = dynamic_cast<TgtPDForm*>(x.get())) {
    FExportDev->SetCurrentDrawingIsSMask(true);
    FExportDev->SetCurrentSoftMask(mask);
    FExportDev->DrawFormXObject(*FState, form);
    FExportDev->SetCurrentSoftMask(nullptr);
    FExportDev->UpdateExGStateforGroup(*FState);
  }
}

// ---- colour -------------------------------------------------------------------

void TgtPDContentStream::SetDeviceColor(TgtArgumentList& A, int32_t Count, TgtColorSpaceMode Mode, bool Stroking) {
  TgtPDColorSpace* space = nullptr;
  if (Mode == csDeviceGray)
    space = new TgtPDDeviceGrayColorSpace();
  else if (Mode == csDeviceRGB)
    space = new TgtPDDeviceRGBColorSpace();
  else
    space = new TgtPDDeviceCMYKColorSpace();
  const TgtColor color = ColorOf(A, Count);
  if (Stroking) {
    FState->SetStrokeColorSpace(space);
    FState->SetStrokeCSOwned(true);
    FExportDev->UpdateStrokeColorSpace(*FState);
    FState->SetStrokeColor(color);
    FExportDev->UpdateStrokeColor(*FState);
  } else {
    FState->SetFillColorSpace(space);
    FState->SetFillCSOwned(true);
    FExportDev->UpdateFillColorSpace(*FState);
    FState->SetFillPattern(nullptr);
    FState->SetFillColor(color);
    FExportDev->UpdateFillColor(*FState);
  }
}

void TgtPDContentStream::Op_g(TgtArgumentList& A, int32_t n) { SetDeviceColor(A, n, csDeviceGray, false); }
void TgtPDContentStream::Op_G(TgtArgumentList& A, int32_t n) { SetDeviceColor(A, n, csDeviceGray, true); }
void TgtPDContentStream::Op_rg(TgtArgumentList& A, int32_t n) { SetDeviceColor(A, n, csDeviceRGB, false); }
void TgtPDContentStream::Op_RG(TgtArgumentList& A, int32_t n) { SetDeviceColor(A, n, csDeviceRGB, true); }
void TgtPDContentStream::Op_k(TgtArgumentList& A, int32_t n) { SetDeviceColor(A, n, csDeviceCMYK, false); }
void TgtPDContentStream::Op_K(TgtArgumentList& A, int32_t n) { SetDeviceColor(A, n, csDeviceCMYK, true); }

void TgtPDContentStream::SetColorSpace(const std::string& Name, bool Stroking) {
  TgtPDColorSpace* space = FindResource([&](TgtPDResource& r) { return r.LookUpColorSpace(Name); });
  const bool owned = !space;
  if (!space) {
    if (Name == "DeviceRGB")
      space = new TgtPDDeviceRGBColorSpace();
    else if (Name == "DeviceGray")
      space = new TgtPDDeviceGrayColorSpace();
    else if (Name == "DeviceCMYK")
      space = new TgtPDDeviceCMYKColorSpace();
    else if (Name == "Pattern")
      space = new TgtPDPatternColorSpace();
    else
      return;
  }
  TgtColor color;
  space->GetDefaultColor(color);
  if (Stroking) {
    FState->SetStrokeColorSpace(space);
    FState->SetStrokeCSOwned(owned);
    FExportDev->UpdateStrokeColorSpace(*FState);
    FState->SetStrokeColor(color);
    FExportDev->UpdateStrokeColor(*FState);
  } else {
    FState->SetFillColorSpace(space);
    FState->SetFillCSOwned(owned);
    FExportDev->UpdateFillColorSpace(*FState);
    if (space->GetMode() != csPattern) {
      FState->SetFillColor(color);
      FExportDev->UpdateFillColor(*FState);
    }
  }
}

void TgtPDContentStream::Op_cs(TgtArgumentList& A, int32_t) { SetColorSpace(NameOf(A[0].get()), false); }
void TgtPDContentStream::Op_CS(TgtArgumentList& A, int32_t) { SetColorSpace(NameOf(A[0].get()), true); }

void TgtPDContentStream::Op_sc(TgtArgumentList& A, int32_t n) {
  FState->SetFillPattern(nullptr);
  FState->SetFillColor(ColorOf(A, n));
  FExportDev->UpdateFillColor(*FState);
}

void TgtPDContentStream::Op_SC(TgtArgumentList& A, int32_t n) {
  const TgtPDColorSpace* space = FState->StrokeColorSpace();
  if (space && space->GetNoOfComps() != n) return;
  FState->SetStrokePattern(nullptr);
  FState->SetStrokeColor(ColorOf(A, n));
  FExportDev->UpdateStrokeColor(*FState);
}

void TgtPDContentStream::Op_scn(TgtArgumentList& A, int32_t n) {
  const TgtPDColorSpace* space = FState->FillColorSpace();
  if (space && space->GetMode() == csPattern) {
    const TgtPDBaseObject* name = n > 0 ? A[static_cast<size_t>(n - 1)].get() : nullptr;
    if (!name || !name->IsName()) return;
    const std::string tag = NameOf(name);
    if (TgtPDPattern* pattern = FindResource([&](TgtPDResource& r) { return r.LookUpPattern(tag, ptTiling); })) {
      FState->SetFillPattern(pattern);
      // An uncoloured pattern takes its colour from the components before
      // the name; inside a cell the pattern is drawn in the cell's space.
      if (n > 1) pattern->SetFillColor(ColorOf(A, n - 1), n - 1);
      pattern->SetIsInnerPattern(FIsPatternStream);
    }
    return;
  }
  FState->SetFillPattern(nullptr);
  if (space && space->GetNoOfComps() != n) return;
  FState->SetFillColor(ColorOf(A, n));
  FExportDev->UpdateFillColor(*FState);
}

void TgtPDContentStream::Op_SCN(TgtArgumentList& A, int32_t n) {
  const TgtPDColorSpace* space = FState->StrokeColorSpace();
  if (space && space->GetMode() == csPattern) {
    if (n > 1) {
      // The underlying space's components come before the pattern name.
      const TgtPDColorSpace* under = static_cast<const TgtPDPatternColorSpace*>(space)->GetUnder();
      if (!under || under->GetNoOfComps() != n - 1) return;
      FState->SetStrokeColor(ColorOf(A, n - 1));
      FExportDev->UpdateStrokeColor(*FState);
    }
    const TgtPDBaseObject* name = n > 0 ? A[static_cast<size_t>(n - 1)].get() : nullptr;
    if (name && name->IsName()) {
      const std::string tag = NameOf(name);
      if (TgtPDPattern* pattern = FindResource([&](TgtPDResource& r) { return r.LookUpPattern(tag, ptTiling); }))
        FState->SetStrokePattern(pattern);
    }
    return;
  }
  FState->SetStrokePattern(nullptr);
  if (space && space->GetNoOfComps() != n) return;
  FState->SetStrokeColor(ColorOf(A, n));
  FExportDev->UpdateStrokeColor(*FState);
}

// The shading paints through the fill pattern for one call only: a later
// fill without a colour operator must not paint it again.
void TgtPDContentStream::Op_sh(TgtArgumentList& A, int32_t n) {
  if (n != 1) return;
  const std::string name = NameOf(A[0].get());
  TgtPDPattern* pattern = FindResource([&](TgtPDResource& r) { return r.LookUpPattern(name, ptShading); });
  TgtPDShadingPattern* shading = AsShadingPattern(pattern);
  if (!shading) return;
  TgtPDPattern* previous = FState->FillPattern();
  FExportDev->ProcessShadingPattern(*FState, shading, *FState->CTM(), false);
  FState->SetFillPattern(pattern);
  FExportDev->DoPathShade(*FState);
  FState->SetFillPattern(previous);
}

// ---- external objects, text, compatibility --------------------------------------

void TgtPDContentStream::Op_Do(TgtArgumentList& A, int32_t) {
  const std::string name = NameOf(A[0].get());
  TgtPDXObject* x = FindResource([&](TgtPDResource& r) { return r.LookUpXObject(name); });
  if (!x) return;
  if (auto* image = dynamic_cast<TgtPDImage*>(x))
    FExportDev->DrawImage(*FState, image);
  else if (auto* form = dynamic_cast<TgtPDForm*>(x)) {
    gLeftClip = clipNone;
    FExportDev->DrawFormXObject(*FState, form);
    if (gLeftClip != clipNone) FClip = gLeftClip;
    gLeftClip = clipNone;
  }
}

void TgtPDContentStream::OpBX(TgtArgumentList&, int32_t) { ++FIgnoreUndef; }

void TgtPDContentStream::OpEX(TgtArgumentList&, int32_t) {
  if (FIgnoreUndef > 0) --FIgnoreUndef;
}

void TgtPDContentStream::OpBI(TgtArgumentList&, int32_t) { ReadInlineImage(); }

void TgtPDContentStream::ReadInlineImage() {
  auto dict = std::make_unique<TgtPDDictionary>(nullptr);
  TgtPDObjectPtr stop;
  for (;;) {
    TgtPDObjectPtr key = FParser->GetObject();
    if (key->IsEOF()) return;
    if (key->IsCommand()) {
      stop = std::move(key);
      break;
    }
    if (!key->IsName()) continue;
    TgtPDObjectPtr value = FParser->GetObject();
    if (value->IsEOF()) return;
    if (value->IsCommand()) {
      stop = std::move(value);
      break;
    }
    dict->SetKeyValue(NameOf(key.get()), std::move(value));
  }
  // Without "ID" the parser has read on past whatever followed: no data.
  if (!stop->IsCommand("ID")) return;
  TgtStream* raw = FParser->GetStream();
  // One white-space byte after "ID" is not data; a CR LF there counts as
  // one.
  int64_t start = raw->GetPosition();
  if (start > 0) {
    raw->SetPosition(start - 1, rtl::SeekOrigin::Beginning);
    if (raw->GetChar() == '\r' && raw->LookChar() == '\n') ++start;
    raw->SetPosition(start, rtl::SeekOrigin::Beginning);
  }
  auto* window = new InlineWindow(raw);
  TgtStreamRef keep(window);
  window->IncRef();  // the reference a filter chain takes over
  std::unique_ptr<TgtPDStream> data = TgtPDFilterManager::GetFilter(dict, window);
  if (!data) {
    window->DecRef();
    data = std::make_unique<TgtPDStream>(TgtStreamRef::Share(window), std::move(dict));
  }
  TgtPDElement* holder = FPageResource;
  if (!holder) {
    holder = FParentElement;
    if (holder && dynamic_cast<TgtPDContents*>(holder)) holder = holder->ParentElement();
  }
  {
    TgtPDImage image(static_cast<TgtPDDocument*>(FParentDoc), holder, data.get());
    image.SetIsInlineImage(true);
    FExportDev->DrawImage(*FState, &image);
  }
  data.reset();
  raw->SetPosition(start, rtl::SeekOrigin::Beginning);
  SkipToEI(*raw);
}

}  // namespace pdf
