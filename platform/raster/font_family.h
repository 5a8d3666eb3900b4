#pragma once
// A font family by name, resolved to a face through gdi's font mapper (the
// same files and metrics every other measurement uses). Metrics are in the
// face's design units.
#include <cstdint>
#include <string>
#include <string_view>

namespace gdi {
struct FaceData;
struct Face;
}

namespace raster {

class FontFamily {
 public:
  // A name that is not installed gives a family that is not available;
  // its metrics are those of the face the mapper substitutes.
  explicit FontFamily(std::u16string_view name);

  bool IsAvailable() const { return available_; }
  const std::u16string& GetFamilyName() const { return name_; }

  uint16_t GetEmHeight(int style) const;
  uint16_t GetCellAscent(int style) const;
  uint16_t GetCellDescent(int style) const;
  // The cell height plus whatever line gap the horizontal header adds.
  uint16_t GetLineSpacing(int style) const;

  // internal: the face serving a style (FontStyleBold / FontStyleItalic bits).
  gdi::Face ResolveFace(int style) const;
  const gdi::FaceData& FaceFor(int style) const;

 private:
  std::u16string name_;
  bool available_ = false;
};

}  // namespace raster
