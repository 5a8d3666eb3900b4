#pragma once
// The annotation classes that MakeAnnot creates besides widgets: notes and
// text markup, shapes and links, attachments and multimedia. They follow the
// base's conventions: getters read an entry of the expected kind and keep
// it, setters write it back and keep the value; a class made without a
// dictionary only holds values, for the page that builds its dictionary.
//
// Coordinates at these interfaces are top-down: every y read from or
// written into the dictionary goes through H - y, H the height of the
// annotation's page (0 without a page). Numbers kept as text (quad points,
// vertices, ink list) are comma-separated and written "0.######".
#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/gt_font.h"
#include "pdf/interactive/annot.h"
#include "pdf/interactive/destination.h"
#include "pdf/interactive/file_spec.h"
#include "platform/rtl/streams.h"

namespace pdf {

enum TgtMarkUpType : uint8_t { maHighlight, maUnderline, maSquiggly, maStrikeOut };
enum TgtFreeTextIntent : uint8_t { ftCallout, ftTypeWriter, ftNone };
enum TgtFreeTextAllign : uint8_t { ftLeftJustified, ftCentered, ftRightJustified };
enum TgtCaretSymbol : uint8_t { csParagraph, csNone };
enum TgtRubberStampIcon : uint8_t {
  riApproved,
  riExperimental,
  riNotApproved,
  riAsIs,
  riExpired,
  riNotForPublicRelease,
  riConfidential,
  riFinal,
  riSold,
  riDepartmental,
  riForComment,
  riTopSecret,
  riDraft,
  riForPublicRelease,
};
enum TgtPolygonIntent : uint8_t { itPolygonCloud, itPolygonDimension };
enum TgtPolyLineIntent : uint8_t { itPolyLineDimension, itNone };
enum TgtLinkHighlightType : uint8_t { lhInvert, lhOutline, lhPush, lhNone };
enum TgtFileAttachmentIcon : uint8_t { faGraph, faPaperclip, faPushPin, faTag };
enum TgtMoviePlayMode : uint8_t { mmOnce, mmOpen, mmRepeat, mmPalindrome };
enum TgtSoundAnnotIcon : uint8_t { siSpeaker, siMic };
enum TgtSoundEncoding : uint8_t { seRaw, seSigned, semuLaw, seALaw };

struct TgtDiamension {
  double Width = 0;
  double Height = 0;
};

// The PDF names of the kinds, for the page that writes new annotations:
// /LE names, /Name of an attachment icon, the /H letter.
const char* LineStyleName(TgtLineStyle Value);
const char* AttachmentIconName(TgtFileAttachmentIcon Value);
const char* LinkHighlightName(TgtLinkHighlightType Value);

// ---- notes, free text, ink, caret, stamp, markup, popup --------------------

class TgtPDTextAnnot : public TgtPDAnnot {
 public:
  TgtPDTextAnnot();
  TgtPDTextAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // /Open, /State and /StateModel of another kind raise ExBadAnnotation
  // "Bad Annotation object" and leave the kept value. /State and
  // /StateModel are read again at every call.
  bool Open();
  void SetOpen(bool Value);
  std::u16string State();
  void SetState(const std::u16string& Value);
  std::u16string StateModel();
  void SetStateModel(const std::u16string& Value);

 private:
  bool FOpen = false;
  std::u16string FState;
  std::u16string FStateModel;
};

class TgtPDFreeTextAnnot : public TgtPDAnnot {
 public:
  TgtPDFreeTextAnnot();
  TgtPDFreeTextAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // The owned font, made again when missing.
  TgtFont* Font();
  // /IT: the two intent names; ftNone writes an empty name. A setter
  // changes a name /IT or adds a missing one; another kind stays.
  TgtFreeTextIntent Intent();
  void SetIntent(TgtFreeTextIntent Value);
  // /Q 1 and 2; other values keep. Written as an integer likewise.
  TgtFreeTextAllign TextAllign();
  void SetTextAllign(TgtFreeTextAllign Value);

 private:
  std::unique_ptr<TgtFont> FFont;
  TgtFreeTextIntent FIntent = ftNone;
  TgtFreeTextAllign FTextAllign = ftLeftJustified;
};

class TgtPDInkAnnot : public TgtPDAnnot {
 public:
  TgtPDInkAnnot();
  TgtPDInkAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // One stroke, "x1,y1,x2,y2,..." top-down; held only (/InkList is not
  // read).
  const std::u16string& InkList() const { return FInkList; }
  void SetInkList(const std::u16string& Value) { FInkList = Value; }

 private:
  std::u16string FInkList;
};

class TgtPDCaretAnnot : public TgtPDAnnot {
 public:
  TgtPDCaretAnnot();
  TgtPDCaretAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // /Sy /P gives csParagraph; every other name keeps.
  TgtCaretSymbol CaretSymbol();
  void SetCaretSymbol(TgtCaretSymbol Value);

 private:
  TgtCaretSymbol FSymbol = csParagraph;
};

class TgtPDRubberStampAnnot : public TgtPDAnnot {
 public:
  TgtPDRubberStampAnnot();
  TgtPDRubberStampAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // Always riDraft; writing has no effect.
  TgtRubberStampIcon IconName() const { return riDraft; }
  void SetIconName(TgtRubberStampIcon) {}
  // /Name, read while the kept text is empty.
  std::u16string StampName();
  void SetStampName(const std::u16string& Value);

 private:
  TgtRubberStampIcon FIconName = riApproved;
  std::u16string FStampName;
};

class TgtPDMarkUpAnnot : public TgtPDAnnot {
 public:
  // A new annotation of the kind's type.
  explicit TgtPDMarkUpAnnot(TgtMarkUpType AMarkupType);
  TgtPDMarkUpAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // The text the setter kept ("x1,y1,...,x4,y4", top-down); /QuadPoints is
  // not read.
  const std::u16string& GetQuadPoints() const { return FQuadPoints; }
  // Elements 0..7 of an array /QuadPoints take the points, y flipped
  // (elements that are no real are replaced, missing ones appended); the
  // text keeps them unflipped.
  void SetQuadPoints(double AFX1, double AFY1, double AFX2, double AFY2, double AFX3, double AFY3, double AFX4,
                     double AFY4);

 private:
  std::u16string FQuadPoints;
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

class TgtPDPopUpAnnot : public TgtPDAnnot {
 public:
  TgtPDPopUpAnnot() { FAnnotType = annotPopup; }
  TgtPDPopUpAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // Held values the popup never sets: false and none.
  bool IsOpen() const { return FIsOpen; }
  void SetIsOpen(bool) {}
  TgtPDAnnot* Parent() const { return FParent; }
  void SetParent(TgtPDAnnot*) {}

 private:
  bool FIsOpen = false;
  TgtPDAnnot* FParent = nullptr;
};

// ---- shapes and links ------------------------------------------------------

// Lines, polygons and polylines: /LE element 0 and 1. A getter reads while
// the kept style is not laNone; a setter writes an existing /LE (a short
// one is lengthened with /None) or adds [name /None] / [/None name].
class TgtPDLineEndings {
 public:
  TgtLineStyle LineBeginningStyle() { return Read(0, FLineBeginningStyle); }
  void SetLineBeginningStyle(TgtLineStyle Value) { Write(0, FLineBeginningStyle, Value); }
  TgtLineStyle LineEndingStyle() { return Read(1, FLineEndingStyle); }
  void SetLineEndingStyle(TgtLineStyle Value) { Write(1, FLineEndingStyle, Value); }

 protected:
  explicit TgtPDLineEndings(TgtPDAnnot& AOwner, TgtLineStyle AInitial);

 private:
  TgtLineStyle Read(int32_t Index, TgtLineStyle& Kept);
  void Write(int32_t Index, TgtLineStyle& Kept, TgtLineStyle Value);

  TgtPDAnnot& FOwner;
  TgtLineStyle FLineBeginningStyle;
  TgtLineStyle FLineEndingStyle;
};

class TgtPDLineAnnot : public TgtPDAnnot, public TgtPDLineEndings {
 public:
  TgtPDLineAnnot();
  TgtPDLineAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // /L [x1 y1 x2 y2]; a setter changes an existing /L only (an element
  // that is neither real nor integer stays).
  double X1() { return Coord(0, FX1); }
  void SetX1(double Value) { SetCoord(0, FX1, Value); }
  double Y1() { return Coord(1, FY1); }
  void SetY1(double Value) { SetCoord(1, FY1, Value); }
  double X2() { return Coord(2, FX2); }
  void SetX2(double Value) { SetCoord(2, FX2, Value); }
  double Y2() { return Coord(3, FY2); }
  void SetY2(double Value) { SetCoord(3, FY2, Value); }
  // /IC; a setter without /IC adds a three-real array.
  TgtPDColorValue InteriorColor();
  void SetInteriorColor(const TgtPDColorValue& Value);
  // A real /LL read while the kept value is -1; writing has no effect.
  double LeaderLines();
  void SetLeaderLines(double) {}
  TgtPDDictionary* Measure() const { return nullptr; }
  bool TransparantInterior() const { return FTransparantInterior; }
  void SetTransparantInterior(bool Value) { FTransparantInterior = Value; }

 private:
  double Coord(int32_t Index, double& Kept);
  void SetCoord(int32_t Index, double& Kept, double Value);

  TgtPDColorValue FInteriorColor;
  double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0;
  double FLeaderLines = 0;
  bool FTransparantInterior = false;
};

// Squares, circles and polygons: /IC and the border effect /BE.
class TgtPDShapeAnnot : public TgtPDAnnot {
 public:
  // A polygon reads only real /IC components.
  TgtPDColorValue InteriorColor();
  void SetInteriorColor(const TgtPDColorValue& Value);
  // /BE /I read while the kept value is -1 (an annotation over a
  // dictionary not read yet). A /BE the setter adds holds /I, and for a
  // square also /CA 0.
  double Intensity();
  void SetIntensity(double Value);
  // /BE /S /C sets true; nothing read sets false.
  bool IsCloudy();
  void SetIsCloudy(bool Value);
  bool TransparantInterior() const { return FTransparantInterior; }
  void SetTransparantInterior(bool Value) { FTransparantInterior = Value; }

 protected:
  explicit TgtPDShapeAnnot(TgtPDAnnotType AType);
  TgtPDShapeAnnot(TgtPDAnnotType AType, TgtPDDocument* AParentDoc, TgtPDElement* AParentElement,
                  TgtPDBaseObject* ABaseObject);

 private:
  const TgtPDAnnotType FShapeKind;
  TgtPDColorValue FInteriorColor;
  double FIntensity = 0;
  bool FIsCloudy = false;
  bool FTransparantInterior = false;
};

class TgtPDSquareAnnot : public TgtPDShapeAnnot {
 public:
  TgtPDSquareAnnot() : TgtPDShapeAnnot(annotSquare) {}
  TgtPDSquareAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDShapeAnnot(annotSquare, AParentDoc, AParentElement, ABaseObject) {}
};

class TgtPDCircleAnnot : public TgtPDShapeAnnot {
 public:
  TgtPDCircleAnnot() : TgtPDShapeAnnot(annotCircle) {}
  TgtPDCircleAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject)
      : TgtPDShapeAnnot(annotCircle, AParentDoc, AParentElement, ABaseObject) {}
};

// Polygons and polylines: /Vertices as "x1,y1,x2,y2,...".
class TgtPDVertices {
 public:
  // The values of an array /Vertices, unflipped (the list is filled again
  // at each call); without one, what SetVertices kept; empty when neither.
  std::u16string GetVertices();
  // Keeps the values and writes an array /Vertices, odd positions flipped
  // (missing elements appended; elements neither real nor integer stay).
  // A value that is no number raises rtl::ConvertError before anything
  // changes.
  void SetVertices(const std::u16string& Value);

 protected:
  explicit TgtPDVertices(TgtPDAnnot& AOwner) : FOwner(AOwner) {}

 private:
  TgtPDAnnot& FOwner;
  std::unique_ptr<std::vector<std::u16string>> FVertices;
};

class TgtPDPolygonAnnot : public TgtPDShapeAnnot, public TgtPDLineEndings, public TgtPDVertices {
 public:
  TgtPDPolygonAnnot();
  TgtPDPolygonAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  TgtPolygonIntent Intent() const { return FIntent; }
  void SetIntent(TgtPolygonIntent) {}

 private:
  TgtPolygonIntent FIntent = itPolygonCloud;
};

class TgtPDPolyLineAnnot : public TgtPDAnnot, public TgtPDLineEndings, public TgtPDVertices {
 public:
  TgtPDPolyLineAnnot();
  TgtPDPolyLineAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);

  // Held: writing has no effect.
  TgtPDColorValue InteriorColor() const { return FInteriorColor; }
  void SetInteriorColor(const TgtPDColorValue&) {}
  TgtPolyLineIntent Intent() const { return FIntent; }
  void SetIntent(TgtPolyLineIntent) {}
  bool TransparantInterior() const { return FTransparantInterior; }
  void SetTransparantInterior(bool Value) { FTransparantInterior = Value; }

 private:
  TgtPDColorValue FInteriorColor;
  TgtPolyLineIntent FIntent = itPolyLineDimension;
  bool FTransparantInterior = false;
};

class TgtPDLinkAnnot : public TgtPDAnnot {
 public:
  TgtPDLinkAnnot();
  TgtPDLinkAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDLinkAnnot() override;

  // Made once from a dictionary /A (the link keeps it); a set action stays
  // its giver's and is not written.
  TgtPDAction* Action();
  void SetAction(TgtPDAction* Value);
  // Made once from an array /Dest, else an array /D of the /A dictionary;
  // a named destination gives none.
  TgtPDDestination* Destination();
  // /H N, I, O, P.
  TgtLinkHighlightType HighLightType();
  void SetHighLightType(TgtLinkHighlightType Value);
  TgtPDDictionary* Dest() const { return nullptr; }
  TgtPDArray* QuadPoints() const { return nullptr; }

 private:
  TgtLinkHighlightType FHighLightType = lhInvert;
  TgtPDAction* FAction = nullptr;
  std::unique_ptr<TgtPDAction> FMadeAction;
  bool FActionRead = false;
  std::unique_ptr<TgtPDDestination> FDestination;
  bool FDestinationRead = false;
};

// ---- attachments and multimedia --------------------------------------------

class TgtPDFileAttachmentAnnot : public TgtPDAnnot {
 public:
  // A new attachment: push pin, red icon colour, an empty file
  // specification.
  TgtPDFileAttachmentAnnot();
  TgtPDFileAttachmentAnnot(TgtPDDocument* AParentDoc, TgtPDElement* AParentElement, TgtPDBaseObject* ABaseObject);
  ~TgtPDFileAttachmentAnnot() override;

  // /Name Graph, Paperclip, PushPin, Tag; other names keep.
  TgtFileAttachmentIcon AttachmentIcon();
  void SetAttachmentIcon(TgtFileAttachmentIcon Value);
  // /C; a setter adds /C when missing.
  TgtPDColorValue IconColor();
  void SetIconColor(const TgtPDColorValue& Value);
  // /T and /Subj, read while the kept text is empty.
  std::u16string Author();
  void SetAuthor(const std::u16string& Value);
  std::u16string Subject();
  void SetSubject(const std::u16string& Value);
  const std::u16string& AttachmentName() const { return FAttachName; }
  void SetAttachmentName(const std::u16string& Value) { FAttachName = Value; }
  // The file name of the /FS file specification, which is made once (a
  // string /FS gives one without an object); empty without one. Writing
  // makes it first (without /FS, one that only holds the name).
  std::u16string FileName();
  void SetFileName(const std::u16string& Value);
  TgtPDFileSpec* FileSpec() const { return FFileSpec.get(); }
  // The embedded file's bytes written at position 0 of AStream, which is
  // not truncated; nothing is written without embedded data.
  void SaveToStream(rtl::Stream* AStream);

 private:
  TgtPDFileSpec* MakeFileSpec();

  TgtPDColorValue FIconColor;
  std::u16string FSubject;
  std::u16string FAuthor;
  std::u16string FAttachName;
  TgtFileAttachmentIcon FFileAttachmentIcon = faGraph;
  std::unique_ptr<TgtPDFileSpec> FFileSpec;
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

// Held values only: the movie dictionary is not read and setters have no
// effect.
class TgtPDMovieAnnot : public TgtPDMediaAnnot<annotMovie> {
 public:
  using TgtPDMediaAnnot::TgtPDMediaAnnot;

  const std::u16string& Title() const { return FTitle; }
  void SetTitle(const std::u16string&) {}
  const std::u16string& FileName() const { return FFileName; }
  void SetFileName(const std::u16string&) {}
  TgtDiamension Aspect() const { return FAspect; }
  void SetAspect(TgtDiamension) {}
  int32_t Rotate() const { return FRotate; }
  void SetRotate(int32_t) {}
  bool HasPoster() const { return FHasPoster; }
  void SetHasPoster(bool) {}
  double Rate() const { return FRate; }
  void SetRate(double) {}
  double Volume() const { return FVolume; }
  void SetVolume(double) {}
  bool ShowControls() const { return FShowControls; }
  void SetShowControls(bool) {}
  TgtMoviePlayMode PlayMode() const { return FPlayMode; }
  void SetPlayMode(TgtMoviePlayMode) {}
  bool Synchronous() const { return FSynchronous; }
  void SetSynchronous(bool) {}
  double XPos() const { return FXPos; }
  void SetXPos(double) {}
  double YPos() const { return FYPos; }
  void SetYPos(double) {}

 private:
  std::u16string FTitle;
  std::u16string FFileName;
  TgtDiamension FAspect;
  int32_t FRotate = 0;
  bool FHasPoster = false;
  double FRate = 0;
  double FVolume = 0;
  bool FShowControls = false;
  TgtMoviePlayMode FPlayMode = mmOnce;
  bool FSynchronous = false;
  double FXPos = 0;
  double FYPos = 0;
};

// Held values only, as the movie's.
class TgtPDSoundAnnot : public TgtPDMediaAnnot<annotSound> {
 public:
  using TgtPDMediaAnnot::TgtPDMediaAnnot;

  rtl::Stream* SoundStream() const { return FSoundStream; }
  void SetSoundStream(rtl::Stream*) {}
  TgtSoundAnnotIcon IconName() const { return FIconName; }
  void SetIconName(TgtSoundAnnotIcon) {}
  double SampleRate() const { return FSamplingRate; }
  void SetSampleRate(double) {}
  int32_t NoOfSoundChannels() const { return FNoOfSoundChannels; }
  void SetNoOfSoundChannels(int32_t) {}
  int32_t NoOfBitsPerSample() const { return FNoOfBitsPerSample; }
  void SetNoOfBitsPerSample(int32_t) {}
  TgtSoundEncoding SoundEncoding() const { return FSoundEncoding; }
  void SetSoundEncoding(TgtSoundEncoding) {}

 private:
  rtl::Stream* FSoundStream = nullptr;
  TgtSoundAnnotIcon FIconName = siSpeaker;
  double FSamplingRate = 0;
  int32_t FNoOfSoundChannels = 0;
  int32_t FNoOfBitsPerSample = 0;
  TgtSoundEncoding FSoundEncoding = seRaw;
};

}  // namespace pdf
