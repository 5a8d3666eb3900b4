#pragma once
// The annotation classes that MakeAnnot creates besides widgets: notes and
// text markup, shapes and links, attachments and multimedia. Each sets its
// type; their own entries are read by the views that need them.
#include <memory>

#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/annot.h"

namespace pdf {

enum TgtMarkUpType : uint8_t { maHighlight, maUnderline, maSquiggly, maStrikeOut };

// A class whose constructor over a dictionary runs the annotation's own
// (Opacity 100), and one whose constructor sets only the three references
// (Opacity 0). Both have the constructor for a new annotation.
template <TgtPDAnnotType Type>
class TgtPDSimpleAnnot : public TgtPDAnnot {
 public:
  TgtPDSimpleAnnot() { FAnnotType = Type; }
  TgtPDSimpleAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDAnnot(AParentDoc, AParentElement, ABaseObject) {
    FAnnotType = Type;
  }
};

template <TgtPDAnnotType Type>
class TgtPDRefsAnnot : public TgtPDAnnot {
 public:
  TgtPDRefsAnnot() { FAnnotType = Type; }
  TgtPDRefsAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
    FAnnotType = Type;
  }
};

class TgtPDTextAnnot : public TgtPDSimpleAnnot<annotText> {
  using TgtPDSimpleAnnot::TgtPDSimpleAnnot;
};
class TgtPDInkAnnot : public TgtPDSimpleAnnot<annotInk> {
  using TgtPDSimpleAnnot::TgtPDSimpleAnnot;
};

class TgtPDFreeTextAnnot : public TgtPDSimpleAnnot<annotFreeText> {
 public:
  TgtPDFreeTextAnnot() = default;
  TgtPDFreeTextAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDSimpleAnnot(AParentDoc, AParentElement, ABaseObject) {}
  TgtFont* Font() {
    if (!FFont) FFont = std::make_unique<TgtFont>();
    return FFont.get();
  }

 private:
  std::unique_ptr<TgtFont> FFont = std::make_unique<TgtFont>();
};

class TgtPDCaretAnnot : public TgtPDRefsAnnot<annotCaret> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDRubberStampAnnot : public TgtPDRefsAnnot<annotStamp> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDPopUpAnnot : public TgtPDRefsAnnot<annotPopup> {
 public:
  TgtPDPopUpAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDRefsAnnot(AParentDoc, AParentElement, ABaseObject) {}
};

// The markup family: the kind picks the type of a new annotation; over a
// dictionary each kind sets its own.
class TgtPDMarkUpAnnot : public TgtPDAnnot {
 public:
  explicit TgtPDMarkUpAnnot(TgtMarkUpType AMarkupType) {
    FAnnotType = static_cast<TgtPDAnnotType>(static_cast<int>(annotHighlight) + static_cast<int>(AMarkupType));
  }
  TgtPDMarkUpAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDAnnot(AParentDoc, AParentElement, ABaseObject) {}
};

template <TgtPDAnnotType Type>
class TgtPDMarkUpKind : public TgtPDMarkUpAnnot {
 public:
  TgtPDMarkUpKind(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDMarkUpAnnot(AParentDoc, AParentElement, ABaseObject) {
    FAnnotType = Type;
  }
};
class TgtPDHighlightAnnot : public TgtPDMarkUpKind<annotHighlight> {
  using TgtPDMarkUpKind::TgtPDMarkUpKind;
};
class TgtPDUnderlineAnnot : public TgtPDMarkUpKind<annotUnderline> {
  using TgtPDMarkUpKind::TgtPDMarkUpKind;
};
class TgtPDSquigglyAnnot : public TgtPDMarkUpKind<annotSquiggly> {
  using TgtPDMarkUpKind::TgtPDMarkUpKind;
};
class TgtPDStrikeOutAnnot : public TgtPDMarkUpKind<annotStrikeOut> {
  using TgtPDMarkUpKind::TgtPDMarkUpKind;
};

// Shapes and links: over a dictionary only the three references.
class TgtPDLineAnnot : public TgtPDRefsAnnot<annotLine> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDSquareAnnot : public TgtPDRefsAnnot<annotSquare> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDCircleAnnot : public TgtPDRefsAnnot<annotCircle> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDPolygonAnnot : public TgtPDRefsAnnot<annotPolygon> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDPolyLineAnnot : public TgtPDRefsAnnot<annotPolyLine> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
class TgtPDLinkAnnot : public TgtPDRefsAnnot<annotLink> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};

// Attachments and multimedia; screen, movie and sound only over a
// dictionary.
class TgtPDFileAttachmentAnnot : public TgtPDRefsAnnot<annotFileAttachment> {
  using TgtPDRefsAnnot::TgtPDRefsAnnot;
};
template <TgtPDAnnotType Type>
class TgtPDMediaAnnot : public TgtPDAnnot {
 public:
  TgtPDMediaAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDAnnot(RefsOnly{}, AParentDoc, AParentElement, ABaseObject) {
    FAnnotType = Type;
  }
};
class TgtPDScreenAnnot : public TgtPDMediaAnnot<annotScreen> {
  using TgtPDMediaAnnot::TgtPDMediaAnnot;
};
class TgtPDMovieAnnot : public TgtPDMediaAnnot<annotMovie> {
  using TgtPDMediaAnnot::TgtPDMediaAnnot;
};
class TgtPDSoundAnnot : public TgtPDMediaAnnot<annotSound> {
  using TgtPDMediaAnnot::TgtPDMediaAnnot;
};

}  // namespace pdf
