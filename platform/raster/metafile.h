#pragma once
// Enhanced metafiles as pictures: recorded through a Graphics (EMF+
// records, GDI records or both in one file) and written to a stream when
// the recording ends, or read from a stream (EMF with or without EMF+
// records, WMF) and drawn with Graphics::DrawImage.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/raster/types.h"

namespace gdi {
class DC;
}
namespace rtl {
class Stream;
}

namespace raster {

class Graphics;

// What a recording holds: GDI records only, EMF+ records only, or both
// drawing the same page (readers without EMF+ use the GDI records).
enum class EmfType { EmfOnly = 3, EmfPlusOnly = 4, EmfPlusDual = 5 };
enum class MetafileType { Invalid = 0, Wmf = 1, WmfPlaceable = 2, Emf = 3, EmfPlusOnly = 4, EmfPlusDual = 5 };
// Units of a recording's frame: the reference device's pixels, or the
// 0.01 mm of the EMF header.
enum class MetafileFrameUnit { Pixel = 2, Gdi = 7 };

struct MetafileHeader {
  MetafileType Type = MetafileType::Invalid;
  uint32_t Size = 0;       // bytes of the EMF (a WMF's after conversion)
  float DpiX = 96, DpiY = 96;  // the reference device's
  Rect Bounds;             // the drawn bounds, reference device pixels
  Rect Frame;              // the frame, 0.01 mm (left, top, width, height)
  bool IsEmfPlus() const { return Type == MetafileType::EmfPlusOnly || Type == MetafileType::EmfPlusDual; }
};

class Metafile {
 public:
  // Starts a recording on the reference device (the screen when null). The
  // frame (null: the drawn bounds) places the picture; the bytes go to the
  // stream, from its current position, when the Graphics drawing on it is
  // deleted (or the metafile, if none was made). InvalidParameter for an
  // empty frame.
  Metafile(rtl::Stream& stream, gdi::DC* referenceDC, const RectF* frame, MetafileFrameUnit unit, EmfType type,
           std::u16string_view description = u"");
  // The same recording kept by the metafile alone: its bytes are taken with
  // TakeEmf once the recording ends, not copied into a stream.
  Metafile(gdi::DC* referenceDC, const RectF* frame, MetafileFrameUnit unit, EmfType type,
           std::u16string_view description = u"");
  // A picture from its bytes (EMF, or WMF turned into EMF);
  // InvalidParameter for anything else or damaged headers.
  explicit Metafile(std::string_view bytes);
  explicit Metafile(std::string&& bytes);
  // A picture read from bytes the caller keeps unchanged for the metafile's
  // life: a page's recording played where it was made is not copied first.
  // An EMF is read in place; a WMF is converted as ever.
  struct Borrowed {};
  Metafile(std::string_view bytes, Borrowed);
  // The picture in the stream, read from position 0.
  static std::unique_ptr<Metafile> FromStream(rtl::Stream& stream);
  ~Metafile();
  Metafile(const Metafile&) = delete;
  Metafile& operator=(const Metafile&) = delete;

  bool IsRecording() const { return dc_ != nullptr; }
  // WrongState while recording.
  MetafileHeader GetMetafileHeader() const;
  // The EMF's bytes; empty while recording.
  std::string_view GetEmf() const { return bytes_; }
  // The bytes of a recording that has ended, handed over; the metafile is
  // empty afterwards (WrongState while recording).
  std::string TakeEmf();
  // The frame's size in reference pixels.
  float GetWidth() const;
  float GetHeight() const;

 private:
  friend class Graphics;
  void EndRecording();
  void Read(std::string_view bytes, bool borrowed);
  void Load();

  gdi::DC* dc_ = nullptr;
  rtl::Stream* stream_ = nullptr;
  EmfType type_ = EmfType::EmfOnly;
  Graphics* graphics_ = nullptr;
  bool graphicsMade_ = false;
  std::string emf_;
  std::string_view bytes_;  // emf_, or the borrowed bytes
  MetafileType sourceType_ = MetafileType::Emf;
  MetafileHeader header_;
};

}  // namespace raster
