#pragma once
// An image XObject, or an inline image of a content stream: its dictionary
// read lazily (inline abbreviations accepted), its colour space, colour map
// and masks, and its conversion into a bitmap (with alpha where a mask says
// so), a BMP or PBM file or the JPEG data as stored.
#include <array>
#include <cstdint>
#include <memory>

#include "pdf/content/color_space.h"
#include "pdf/content/image_color_map.h"
#include "pdf/core/pd_stream.h"
#include "pdf/pages/xobject.h"

namespace graphics {
class Bitmap;
}
namespace rtl {
class Stream;
}

namespace pdf {

class TgtPDState;

enum TgtOutFormat : uint8_t { ofBMP, ofPPM, ofPBM, ofJPEG };
enum TgtImageOutFormat : uint8_t { iofBMP, iofCCITT3, iofCCITT4 };
enum TgtIntentType : uint8_t { itAbsoluteColorimetric, itRelativeColorimetric, itSaturation, itPerceptual };

// Largest factor ReduceBitmap takes along one axis.
constexpr int32_t kMaxReduction = 256;
// Shrinks the bitmap by whole factors: each pixel becomes the average of a
// block of FactorX x FactorY (the last blocks of a row or column smaller),
// colours weighted by straight alpha. Factors are clamped to 1..
// kMaxReduction. 8-bit bitmaps keep their format only with the gray ramp;
// other formats below 24 bits become 32-bit.
void ReduceBitmap(graphics::Bitmap& Bitmap, int32_t FactorX, int32_t FactorY);

struct TgtColorKeyRange {
  std::array<double, 4> MinRange{};
  std::array<double, 4> MaxRange{};
};

class TgtPDImage : public TgtPDXObject {
 public:
  // ABaseObject: the image stream; AResource: the resource view or page
  // that holds it. All borrowed.
  TgtPDImage(TgtPDDocument* AParentDoc, TgtPDElement* AResource, TgtPDBaseObject* ABaseObject);
  ~TgtPDImage() override;

  // /Width (/W) and /Height (/H) when integers, kept once read. -1 while
  // the base object is no stream; a /Width that is not an integer (or is
  // missing) reads 0, such a /Height -1.
  int32_t Width();
  void SetWidth(int32_t Value) { FWidth = Value; }
  int32_t Height();
  void SetHeight(int32_t Value) { FHeight = Value; }
  // /BitsPerComponent (/BPC) when an integer; 1 for a stencil mask without
  // it; -1 otherwise.
  int32_t BitsPerComponent();
  void SetBitsPerComponent(int32_t Value) { FBitsPerComponent = Value; }
  // /ImageMask (/IM) is the boolean true.
  bool ImageMask();
  // /ColorSpace (/CS) through the colour-space factory; a name the factory
  // does not know is looked up in the /ColorSpace resources of the parent
  // element (a resource view, or a page's resources). Kept; nullptr when
  // there is none.
  TgtPDColorSpace* ColorSpace();
  // Over BitsPerComponent, ColorSpace and /Decode (/D); kept. 16-bit
  // samples reach the map as their high byte, so their map is an 8-bit one.
  TgtPDImageColorMap* ColorMap();
  // The kind of the stream's outermost decoder; stWeird without a stream.
  TgtStreamType ImageType();
  // A /Mask stream as an image (same document, parent and state); for a
  // /Mask array nullptr, with the colour-key ranges filled.
  TgtPDImage* Mask();
  bool HasColorKeyMask();
  const TgtColorKeyRange& ColorKeyRange() { return FColorKeyRange; }
  // /SMask as an image, its sample reader reset for AlphaComp; a /Matte
  // array sets the matte colour and IsSMaskMatteColor.
  TgtPDImage* SoftMask();
  bool IsSMaskMatteColor();
  const std::array<double, 4>& SMaskMatteColour() const { return FSMaskMatteColour; }
  // The soft mask's next sample, or -1 without a soft mask or once its data
  // has ended. Every call advances the reader.
  int AlphaComp();
  // The mask stream, rewound; nothing in the toolkit fills it.
  rtl::Stream* MaskImage();
  void SetMaskImage(std::unique_ptr<rtl::Stream> Value);

  bool IsInlineImage() const { return FIsInlineImage; }
  void SetIsInlineImage(bool Value) { FIsInlineImage = Value; }
  TgtIntentType Intent() const { return FIntentType; }
  void SetIntent(TgtIntentType Value) { FIntentType = Value; }
  bool Interpolate() const { return false; }
  // A stencil mask, or an image whose last conversion produced alpha.
  bool HasImageMask() const { return FHasImageMask; }
  // The state whose fill colour paints stencil masks (black without one);
  // borrowed. Masks already read take it too: the image outlives the
  // drawing whose state it was given before.
  void SetState(TgtPDState* Value) {
    FState = Value;
    if (FMask) FMask->SetState(Value);
    if (FSoftMask) FSoftMask->SetState(Value);
  }
  TgtPDState* State() const { return FState; }

  // The image as a bitmap: 8-bit gray, or 32-bit B, G, R, A where masks or
  // colour keys give alpha. An image without a size gives an empty bitmap;
  // one beyond graphics::kMaxPixelCount raises graphics::InvalidGraphic
  // before anything is allocated. With reduce factors above 1 (ReduceBitmap's
  // blocks) the bitmap is that much smaller; unmasked images are reduced as
  // their rows are decoded, so their full-size bitmap never exists.
  void SaveToBitmap(graphics::Bitmap& OutBitmap, int32_t ReduceX = 1, int32_t ReduceY = 1);
  // True when SaveToBitmap gives the same pixels wherever the image is
  // drawn: an image stream of its own object, not a stencil (painted in the
  // state's fill colour), and neither it nor its masks naming a colour
  // space that the resources of where it is drawn define.
  bool SameInEveryDrawing();
  // A BMP file of the bitmap (a JPEG 2000 image without a /Mask stream: the
  // decoder's BMP as it is), from position 0; nothing without a size.
  void SaveToStream(rtl::Stream& Stream);
  // With JpegAsJpeg, a DCT image of one bit per component or three colour
  // components as the JPEG data stored (ofJPEG); otherwise a one-bit gray
  // image as a PBM file (ofPBM), anything else as a 24-bit BMP (ofBMP). An
  // inline DCT image is a BMP and leaves OutFormat as it was.
  void SaveToStream(rtl::Stream& Stream, bool JpegAsJpeg, TgtOutFormat& OutFormat);

  // All -1 at creation; the conversions do not read it.
  std::array<double, 513> Decode;

 private:
  friend class ImageConverter;
  TgtPDStream* Stream() const;
  TgtPDDictionary* Dict() const { return StreamDict(); }
  // The value under the full key, else under the inline abbreviation.
  TgtPDBaseObject* Entry(const char* key, const char* abbreviation) const;
  TgtPDColorSpace* NamedResourceColorSpace(const std::string& name);

  int32_t FWidth = -1, FHeight = -1, FBitsPerComponent = -1;
  int32_t FImageMask = -1;
  bool FHasImageMask = false;
  TgtPDColorSpace* FColorSpace = nullptr;
  std::unique_ptr<TgtPDColorSpace> FOwnColorSpace;
  bool FColorSpaceFromResources = false;  // a name looked up where the image is drawn
  std::unique_ptr<TgtPDImageColorMap> FColorMap;
  TgtIntentType FIntentType = itAbsoluteColorimetric;
  TgtPDState* FState = nullptr;
  std::unique_ptr<TgtPDImage> FSoftMask;
  bool FSoftMaskRead = false;
  std::unique_ptr<TgtPDImageStream> FSoftMaskStream;
  bool FIsInlineImage = false;
  std::unique_ptr<rtl::Stream> FMaskStream;
  std::unique_ptr<TgtPDImage> FMask;
  bool FMaskRead = false;
  bool FHasColorKeyMask = false;
  TgtColorKeyRange FColorKeyRange;
  std::array<double, 4> FSMaskMatteColour{};
  bool FIsSMaskMatteColor = false;
  int64_t FAlphaLeft = 0;
};

}  // namespace pdf
