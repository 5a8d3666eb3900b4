#pragma once
// The metafile picture: holds the bytes of an enhanced metafile (EMF) or of
// a Windows metafile (WMF) and knows their sizes. Reading and playing the
// records is the gdi library's business.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/graphic.h"

namespace graphics {

// Turns a WMF (with or without placeable header) into EMF bytes; raises
// InvalidGraphic for a damaged file. The record code lives in the gdi
// library, which installs it; until then WMF files are held as they are.
using WmfConverter = std::string (*)(std::string_view wmf);
void SetWmfConverter(WmfConverter converter);

class Metafile : public Graphic {
 public:
  Metafile();
  Metafile(const Metafile&);
  Metafile& operator=(const Metafile&);
  ~Metafile() override;

  // Pixels at 96 per inch: round(MMWidth x 96 / 2540) for EMF; from the
  // bounding box and Inch for WMF (0 while Inch is 0).
  int Width() const override;
  int Height() const override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  bool Empty() const override { return data_.empty(); }

  // EMF, placeable WMF (22-byte header first) or plain WMF; raises
  // InvalidGraphic "Invalid metafile" for anything else or for a size
  // field that runs past the stream (a placeable WMF's size field may count
  // the placeable header too). Reads exactly the metafile's bytes.
  void LoadFromStream(rtl::Stream& stream) override;
  // EMF bytes as held, or a WMF with a placeable header (plain when Inch is
  // 0). Nothing is written for an empty metafile.
  void SaveToStream(rtl::Stream& stream) const override;
  void Assign(const Graphic& source) override;
  std::u16string ClassName() const override { return u"TMetafile"; }
  std::unique_ptr<Graphic> NewSame() const override;

  // True after loading an EMF, false after a WMF. The flag is kept as set;
  // turning the held bytes from one form into the other is left to the gdi
  // library, which owns the record code.
  bool Enhanced() const { return enhanced_; }
  void SetEnhanced(bool value) { enhanced_ = value; }
  // Whether the held bytes are an EMF (else a WMF without placeable header).
  bool HoldsEmf() const { return holdsEmf_; }
  // The picture as EMF bytes: the held EMF, or the WMF as converted when it
  // was set (empty when no converter was installed).
  const std::string& EnhancedData() const { return holdsEmf_ ? data_ : converted_; }

  // Size in 0.01 mm.
  int MMWidth() const;
  int MMHeight() const;
  void SetMMWidth(int value);
  void SetMMHeight(int value);
  // WMF logical units per inch (placeable header), 0 when unknown.
  int Inch() const { return inch_; }
  void SetInch(int value) { inch_ = value; }

  // The metafile's bytes: the whole EMF, or the WMF records after any
  // placeable header.
  const std::string& Data() const { return data_; }
  // Replace the content; the bytes are checked as LoadFromStream checks
  // them. For a WMF, the size is the given bounding box in units of inch.
  void SetEmfData(std::string bytes);
  void SetWmfData(std::string bytes, int inch, int left, int top, int right, int bottom);
  void Clear();

 private:
  std::string data_;
  std::string converted_;  // a WMF's EMF form
  bool holdsEmf_ = false;
  bool enhanced_ = true;
  // EMF: frame size in 0.01 mm; WMF: bounding box in logical units.
  int mmWidth_ = 0, mmHeight_ = 0;
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int inch_ = 0;
};

}  // namespace graphics
