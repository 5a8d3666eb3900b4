#pragma once
// The second PDF writer: the main writer under the second engine's rules,
// with the differences of its own file format:
//   - the header's second line is "%" and the bytes E2 E3 CF D3;
//   - the header version comes from the preferences when a document starts;
//   - streams follow the compression settings (off: stored, without a
//     filter entry; the level by its position: zlib 0, 1 or the default);
//   - an unencrypted file's trailer has no /ID; an encrypted one names the
//     identifier its keys were derived from, as the main writer's does;
//   - attachments given before BeginDoc belong to the document it begins,
//     and EndDoc starts a new, empty list;
//   - the setup dialog is never shown: the document goes on as confirmed;
//   - outline items are numbered level by level (outlines.cpp).
// Everything else (lifecycle, objects, pages, resources, information,
// cross-reference table) is the main writer's.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docengine/variant/engine_rules.h"
#include "pdfwriter/pdf_engine.h"
#include "pdfwriter/variant/pdf_crypt.h"
#include "pdfwriter/variant/settings.h"
#include "pdfwriter/variant/signing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/md5.h"

namespace variant {

class TgtCustomPDFEngine : public EngineRules<pdfwriter::TgtExPDFEngine> {
 public:
  explicit TgtCustomPDFEngine(rtl::Component* owner = nullptr);

  TgtPDFPreferences& Preferences() override {
    return static_cast<TgtPDFPreferences&>(docengine::TgtCustomDocumentEngine::Preferences());
  }
  // The engine's own settings object, which keeps the owner rule.
  TgtPDFEncryptionSettings& Encryption() const {
    return static_cast<TgtPDFEncryptionSettings&>(pdfwriter::TgtExPDFEngine::Encryption());
  }
  // Takes the object over; a null one changes nothing.
  void SetEncryption(std::unique_ptr<TgtPDFEncryptionSettings> value) {
    pdfwriter::TgtExPDFEngine::SetEncryption(std::move(value));
  }

  void EndDoc() override;

  // A file to embed under its name (the path as the main writer takes it);
  // this writer keeps no descriptions. It overrides the main writer's, so a
  // caller holding the base class gets the same path rule.
  void AttachFile(const std::u16string& path, const std::u16string& name) override {
    EngineRules::AttachFile(path, name);
  }

  // The MD5 digest of first's bytes followed by second's.
  static rtl::Md5Digest MakeFileID(std::string_view first, std::string_view second);

  // The lines of the visible signature: one per option shown, each with its
  // label when labels are on, an empty text giving the label alone (or an
  // empty line); a signing time at midnight shows the time of `now`.
  static std::vector<std::u16string> AppearanceLines(const TgtSignature& signature, rtl::TDateTime now);

  std::u16string ClassName() const override { return u"TgtCustomPDFEngine"; }

  // JPEG data placed unchanged, in this writer's argument order.
  using EngineRules::DrawJPEGDirect;
  void DrawJPEGDirect(const docengine::TgtRect& rect, int imagePixelWidth, rtl::Stream& stream,
                      int imagePixelHeight) {
    EngineRules::DrawJPEGDirect(rect, imagePixelWidth, imagePixelHeight, stream);
  }

 protected:
  void StartDocument() override;
  int RunSetupDialog() override;
  std::string UnencryptedIdEntry() override { return {}; }
  std::string_view BinaryMarker() const override { return "\xE2\xE3\xCF\xD3"; }
  void ResetAttachmentsAtBeginDoc() override {}
  std::optional<int> StreamDeflateLevel() const override;

  // --- pictures, background, PDF/A packet (images.cpp) ----------------------------------
  std::unique_ptr<pdfwriter::TgtPDFImageSettings> CreateImageSettingsEntry() const override;
  pdfwriter::TgtBackgroundPlacement PaintedBackground(double pageWidth, double pageHeight, double pictureWidth,
                                                      double pictureHeight, double x, double y) const override;
  std::string ImageFrameBackground(const docengine::TgtImageItem& item, const std::string& outline) override;
  std::string XmpPacket(const std::string& date) override;

  // --- page graphics (shapes.cpp) ----------------------------------------------------------
  // The main writer's shapes, paths and clips, except: shape numbers are
  // not rounded, a pen of width 0 is written 0.001 wide, a rounded
  // rectangle's width sits inside its stroke colour text, a solidly filled
  // chord or pie is stroked with "s", open poly-shapes are never filled, and
  // a path selected as clip clips the page.
 public:
  std::string LineWidthText(const graphics::Pen& pen) const override;

 protected:
  void RenderLine(const graphics::Pen& pen, double x1, double y1, double x2, double y2) override;
  void RenderEllipse(const graphics::Pen& pen, const graphics::Brush* brush, double x1, double y1, double x2,
                     double y2) override;
  void RenderPolygon(const docengine::TgtPoint* points, int count, const graphics::Brush* brush,
                     const graphics::Pen& pen, bool closed) override;
  void RenderPolyBezier(const docengine::TgtPoint* points, int count, const graphics::Pen& pen) override;
  void RenderPolyShape(docengine::TgtPolyShapeItem& item, bool closed) override;
  void RenderPathItem(docengine::TgtPathItem& item) override;
  double RectangleNumber(double points) const override { return points; }
  std::string RoundRectStrokeSetup(const std::string& width, const std::string& rgb) const override;
  std::string FilledArcStroke(bool hatch) const override { return hatch ? " b" : " s"; }
  std::string_view PatternDictionaryEnd() const override { return "\r\n"; }
  // Where the current figure of the path began (engine pixels): a closed
  // figure selected as clip is closed back to it. None until a shape starts
  // a figure of the path begun last.
  std::optional<docengine::TgtPoint> FInitialPos;

  // Numbered level by level (outlines.cpp).
  void WriteOutlines() override;

  // Signing (signature.cpp): the main writer's field objects and signature,
  // with this writer's lines, no font fitting, quoted words kept together,
  // a signing time in the dictionary, and a value made whatever the password.
  std::vector<std::u16string> SignatureAppearanceLines(const TgtSignature& signature) override;
  SignatureAppearanceRules AppearanceRules() const override;
  std::u16string SignatureDictionaryDate(const TgtSignature& signature) const override;
  bool SignsWithoutPassword() const override { return true; }
  void WriteSignatureWidget() { WriteSignatureFieldObjects(); }
  void SignDocument() { CompleteSignature(); }

  // Substitutes and fallback faces come from the font link (text_analysis.h).
  std::unique_ptr<pdfwriter::TgtMapFont> CreateMapFont() const override;

  // Text (text.cpp): the main writer's runs, stores, fonts, links and
  // decorations, except: text and background colours go through the PDF/A
  // colour space, every face keeps its metafile spacing, a run leaves an
  // intersect clip open for its restore, the baseline lies at the face's
  // ascent below the top, and a size given by cell height becomes points.
  std::string RunFillOperators(const std::string& rgb) const override { return GetCSForFill(rgb); }
  bool IgnoresMetafileSpacing(const graphics::Font&) const override { return false; }
  bool ClosesInsertClipAfterRun() const override { return false; }
  void SettleTextFont(graphics::Font& font) override;
  double RunAscentPixels(const pdfwriter::TgtPDFFontInfo& info, double size) const override;
};

// Form fields, annotations, actions, custom information and fax coding come
// with the main writer's extended engine, which this variant's chain already
// holds; only the bytes of ExWriterRules differ:
//   - field dictionaries carry no widget flags ("/F "), so only the
//     read-only, required and no-export preferences count; radio items keep
//     "/F 4" and write their rectangle without blanks inside the brackets;
//   - a signed document's AcroForm has no "/SigFlags";
//   - the signature field shows every option, whatever the settings said;
//   - push buttons and normal check boxes colour through the colour space
//     of a PDF/A file;
//   - annotations carry no flags, and the attachment icons are numbered
//     Graph, PushPin, Paperclip, Tag.
// Custom information gets no PDF/A identification of its own: a file that is
// not PDF/A must not claim to be, and a PDF/A file's one packet has it.
// The screen resolution other writers of this family refresh on the way is
// the fixed reference screen's here, so there is nothing to refresh.
class TgtExPDFEngine : public TgtCustomPDFEngine {
 public:
  using TgtCustomPDFEngine::TgtCustomPDFEngine;
  std::u16string ClassName() const override { return u"TgtExPDFEngine"; }

 protected:
  TgtExWriterRules ExWriterRules() const override;
};

// The engine the conversion framework creates for every PDF it saves.
class TgtPDFEngine : public TgtExPDFEngine {
 public:
  using TgtExPDFEngine::TgtExPDFEngine;
  std::u16string ClassName() const override { return u"TgtPDFEngine"; }
};

}  // namespace variant

extern template class variant::EngineRules<pdfwriter::TgtExPDFEngine>;
