#pragma once
// The handler of OpenType fonts with CFF outlines ("OTTO"): the TrueType
// handler reads the table directory and the TrueType tables; the 'CFF '
// table goes to a CFF handler of its own, which answers for outlines, glyph
// names and properties.
#include <memory>

#include "pdf/fonts/programs/cff_handler.h"
#include "pdf/fonts/programs/ttf_handler.h"

namespace pdf {

class TgtOTFHandler : public TgtTTFHandler {
 public:
  TgtOTFHandler();
  ~TgtOTFHandler() override;

  // Accepts an "OTTO" font whose 'CFF ' table the CFF handler takes; errors
  // in the tables of an accepted font raise. The stream stands at 0 after.
  bool Check(rtl::Stream* AStream) override;
  bool Check(rtl::Stream* AStream, uint32_t ATTCOffset);
  // These five go to the CFF handler; without one there is no outline and
  // no glyph or property.
  const TgtGlyphDrawingData* GetOutlineForGlyphName(const std::u16string& AGlyphName, float AFontsize, int32_t Adpi,
                                                    TgtFontEncoding AEncoding) override;
  const TgtGlyphDrawingData* GetOutlineForCharCode(int32_t ACharCode, float AFontsize, int32_t Adpi,
                                                   TgtFontEncoding AEncoding) override;
  const TgtGlyphDrawingData* GetOutlineForGlyphID(int32_t AGlyphId, float AFontsize, int32_t Adpi,
                                                  TgtFontEncoding AEncoding) override;
  const TgtGlyphIdNameDict& GetGlyphIdNameDict() override;
  TgtFontProperties GetAllProperties() override;

  TgtType1CFFHandler* CFFHandler() const { return FCFFHandler.get(); }
  void ReadCFFTable(uint32_t length, uint32_t offset);

 protected:
  void ReadTable(std::u16string_view tag, uint32_t length, uint32_t offset) override;

 private:
  bool ReadOTFDirectory();

  std::unique_ptr<rtl::MemoryStream> FCFFData;  // the 'CFF ' table's bytes
  std::unique_ptr<TgtType1CFFHandler> FCFFHandler;
  bool FCFFAccepted = false;
  TgtGlyphIdNameDict FNoGlyphs;
};

}  // namespace pdf
