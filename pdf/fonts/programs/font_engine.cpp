#include "pdf/fonts/programs/font_engine.h"

#include <optional>

#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/fonts/programs/cid_handler.h"
#include "pdf/fonts/programs/otf_handler.h"
#include "pdf/fonts/programs/ttf_handler.h"
#include "pdf/fonts/programs/type1_handler.h"
#include "platform/rtl/unicode.h"

namespace pdf {

namespace {

constexpr const char* kEncodingNames[kFontEncodingCount] = {
    "Unicode_1_0", "Unicode_1_1", "Unicode_ISO_10646_1993", "Unicode_2_0_BMPonly", "Unicode_2_0_Full",
    "Macintosh_Roman", "Macintosh_Japanese", "Macintosh_Chinese_Traditional", "Macintosh_Korean",
    "Macintosh_Arabic", "Macintosh_Hebrew", "Macintosh_Greek", "Macintosh_Russian", "Macintosh_RSymbol",
    "Macintosh_Devanagari", "Macintosh_Gurmukhi", "Macintosh_Gujarati", "Macintosh_Oriya", "Macintosh_Bengali",
    "Macintosh_Tamil", "Macintosh_Telugu", "Macintosh_Kannada", "Macintosh_Malayalam", "Macintosh_Sinhalese",
    "Macintosh_Burmese", "Macintosh_Khmer", "Macintosh_Thai", "Macintosh_Laotian", "Macintosh_Georgian",
    "Macintosh_Armenian", "Macintosh_Chinese_Simplified", "Macintosh_Tibetan", "Macintosh_Mongolian",
    "Macintosh_Geez", "Macintosh_Slavic", "Macintosh_Vietnamese", "Macintosh_Sindhi", "Microsoft_Symbol",
    "Microsoft_Unicode_BMPonly", "Microsoft_ShiftJIS", "Microsoft_PRC", "Microsoft_Big5", "Microsoft_Wansung",
    "Microsoft_Johab", "Microsoft_Unicode_Full", "Standard", "Expert", "None",
};

[[noreturn]] void Abstract() { throw rtl::Exception(std::u16string(u"Abstract Error")); }

// The formats in the order they are asked. OpenType with CFF outlines must
// come before TrueType, whose test also accepts its table directory; Type 1,
// CFF and CID-keyed CFF follow TrueType. The CFF handler turns CID-keyed
// fonts down, so the CID-keyed handler, last, gets them.
using HandlerFactory = std::unique_ptr<TgtBaseFontHandler> (*)();
constexpr HandlerFactory kHandlerOrder[] = {
    [] { return std::unique_ptr<TgtBaseFontHandler>(new TgtOTFHandler()); },
    [] { return std::unique_ptr<TgtBaseFontHandler>(new TgtTTFHandler()); },
    [] { return std::unique_ptr<TgtBaseFontHandler>(new TgtType1PFBHandler()); },
    [] { return std::unique_ptr<TgtBaseFontHandler>(new TgtType1CFFHandler()); },
    [] { return std::unique_ptr<TgtBaseFontHandler>(new TgtCIDFontHandler()); },
};

struct Matrix {
  double a, b, c, d, e, f;
  TgtOutlinePoint Apply(TgtOutlinePoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
};

class Walker {
 public:
  explicit Walker(const TgtGlyphDrawingData& outline) : items_(outline.Items()) {}

  TgtOutlinePath Run() {
    bool anyShape = false;
    int lastShape = -1;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
      const auto& ins = items_[static_cast<size_t>(i)];
      const auto& A = ins.Arguments;
      switch (ins.Command) {
        case TgtGlyphDrawingCommand::otMoveTo:
          if (i > 0) CloseFigure();
          component_.push_back({{A[0], A[1]}, {}, false});
          break;
        case TgtGlyphDrawingCommand::otLineTo:
          Segment({A[0], A[1]}).segments.push_back({false, {}, {}, {A[2], A[3]}});
          break;
        case TgtGlyphDrawingCommand::otCurveTo:
          Segment({A[0], A[1]}).segments.push_back({true, {A[2], A[3]}, {A[4], A[5]}, {A[6], A[7]}});
          break;
        case TgtGlyphDrawingCommand::otClosePath: CloseFigure(); break;
        case TgtGlyphDrawingCommand::otTransform: pending_ = Matrix{A[0], A[1], A[2], A[3], A[4], A[5]}; break;
        case TgtGlyphDrawingCommand::otAddShape: {
          anyShape = true;
          const bool empty = i - lastShape == 2 && i >= 1 &&
                             items_[static_cast<size_t>(i - 1)].Command == TgtGlyphDrawingCommand::otClosePath;
          if (!empty) FinishComponent(i - lastShape - 1);
          lastShape = i;
          break;
        }
      }
    }
    if (!anyShape) {
      CloseFigure();
      return std::move(component_);
    }
    return std::move(glyph_);
  }

 private:
  // The figure a segment starting at `start` joins: a new one when none is
  // open, else the open one, joined by a line when it ended elsewhere.
  TgtOutlineFigure& Segment(TgtOutlinePoint start) {
    if (component_.empty() || component_.back().closed) {
      component_.push_back({start, {}, false});
      return component_.back();
    }
    TgtOutlineFigure& f = component_.back();
    const TgtOutlinePoint end = f.segments.empty() ? f.start : f.segments.back().end;
    if (end.x != start.x || end.y != start.y) f.segments.push_back({false, {}, {}, start});
    return f;
  }
  void CloseFigure() {
    if (!component_.empty()) component_.back().closed = true;
  }
  void FinishComponent(int added) {
    if (pending_) {
      for (auto& f : component_) {
        f.start = pending_->Apply(f.start);
        for (auto& s : f.segments) {
          s.end = pending_->Apply(s.end);
          if (s.curve) s.c1 = pending_->Apply(s.c1), s.c2 = pending_->Apply(s.c2);
        }
      }
    }
    if (!component_.empty() && added > 1)
      for (auto& f : component_) {
        f.closed = true;
        glyph_.push_back(std::move(f));
      }
    pending_.reset();
    component_.clear();
  }

  const std::pmr::vector<TgtGlyphDrawingInstruction>& items_;
  TgtOutlinePath glyph_, component_;
  std::optional<Matrix> pending_;
};

}  // namespace

std::u16string FontEncodingName(TgtFontEncoding e) {
  const auto i = static_cast<size_t>(e);
  return i < kFontEncodingCount ? rtl::AsciiToU16(kEncodingNames[i]) : std::u16string();
}

void TgtGlyphDrawingData::Add(const TgtGlyphDrawingData& other) {
  if (&other == this) {
    const auto copy = other.items_;
    items_.insert(items_.end(), copy.begin(), copy.end());
    return;
  }
  items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

TgtOutlinePath WalkGlyphOutline(const TgtGlyphDrawingData& outline) { return Walker(outline).Run(); }

// ---- base handler -----------------------------------------------------------

TgtBaseFontHandler::TgtBaseFontHandler() = default;

TgtBaseFontHandler::~TgtBaseFontHandler() {
  if (FFreeStream) delete FStream;
}

TgtFontType TgtBaseFontHandler::GetFontType() { return TgtFontType::ftUnknown; }
std::u16string TgtBaseFontHandler::GetFontName() { return {}; }
bool TgtBaseFontHandler::Check(rtl::Stream* AStream) {
  FStream = AStream;
  return false;
}
const TgtGlyphDrawingData* TgtBaseFontHandler::GetOutlineForGlyphName(const std::u16string&, float, int32_t,
                                                                      TgtFontEncoding) {
  Abstract();
}
const TgtGlyphDrawingData* TgtBaseFontHandler::GetOutlineForCharCode(int32_t, float, int32_t, TgtFontEncoding) {
  Abstract();
}
const TgtGlyphDrawingData* TgtBaseFontHandler::GetOutlineForGlyphID(int32_t, float, int32_t, TgtFontEncoding) {
  Abstract();
}
bool TgtBaseFontHandler::IsCharCodeAvailable(int32_t, TgtFontEncoding) { Abstract(); }
const TgtGlyphIdNameDict& TgtBaseFontHandler::GetGlyphIdNameDict() { Abstract(); }
void TgtBaseFontHandler::Close() { Abstract(); }
TgtFontProperties TgtBaseFontHandler::GetAllProperties() { Abstract(); }

// ---- engine -----------------------------------------------------------------

TgtFontEngine::TgtFontEngine() = default;
TgtFontEngine::~TgtFontEngine() = default;

TgtBaseFontHandler* TgtFontEngine::CreateFontFromStream(rtl::Stream* Stream) {
  for (HandlerFactory make : kHandlerOrder) {
    std::unique_ptr<TgtBaseFontHandler> handler = make();
    if (!handler->Check(Stream)) continue;  // a rejected handler is destroyed at once
    FFontHandlers.push_back(std::move(handler));
    return FFontHandlers.back().get();
  }
  return nullptr;
}

TgtBaseFontHandler* TgtFontEngine::CreateFontFromFile(const std::string& FileName) {
  auto memory = std::make_unique<rtl::MemoryStream>();
  memory->LoadFromFile(FileName);
  TgtBaseFontHandler* handler = CreateFontFromStream(memory.get());
  if (handler) {
    handler->SetFreeStream(true);
    memory.release();
  }
  return handler;
}

TgtBaseFontHandler* TgtFontEngine::CreateFontFromFile(const std::u16string& FileName) {
  return CreateFontFromFile(rtl::ToUtf8(FileName));
}

}  // namespace pdf
