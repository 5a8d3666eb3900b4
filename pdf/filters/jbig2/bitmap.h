#pragma once
// The one bitmap type of the JBIG2 decoder: rows of (width + 7) / 8 bytes,
// most significant bit leftmost, 1 black. Bits past the width are padding,
// left 0 by the decoders. No bitmap is larger than graphics::kMaxPixelCount
// pixels: a larger size raises TgtJBIG2Exception before anything is
// allocated.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdf {

// Combination operators of region and page segments; any other value
// replaces.
enum TgtCombinationOperator : int { coOR = 0, coAND = 1, coXOR = 2, coXNOR = 3, coREPLACE = 4 };

struct TgtJBIG2Rect {
  int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TgtImageBitmap {
 public:
  TgtImageBitmap(int64_t Awidth, int64_t Aheight);
  // Raises what the constructor raises for a size it refuses.
  static void CheckSize(int64_t Awidth, int64_t Aheight);

  int32_t GetWidth() const { return Fwidth; }
  int32_t GetHeight() const { return Fheight; }
  int32_t GetRowStride() const { return FrowStride; }
  int64_t GetByteIndex(int64_t Ax, int64_t Ay) const { return Ay * FrowStride + (Ax >> 3); }
  static int GetBitOffset(int64_t Ax) { return static_cast<int>(Ax & 7); }
  // 0 outside the bitmap.
  int GetPixel(int64_t Ax, int64_t Ay) const {
    if (Ax < 0 || Ay < 0 || Ax >= Fwidth || Ay >= Fheight) return 0;
    return (FbyteArray[static_cast<size_t>(GetByteIndex(Ax, Ay))] >> (7 - (Ax & 7))) & 1;
  }
  void SetPixel(int64_t Ax, int64_t Ay, int AValue);
  uint8_t GetByte(int64_t AIndex) const { return FbyteArray[static_cast<size_t>(AIndex)]; }
  void SetByte(int64_t AIndex, uint8_t AValue) { FbyteArray[static_cast<size_t>(AIndex)] = AValue; }
  uint8_t* Row(int64_t Ay) { return FbyteArray.data() + Ay * FrowStride; }
  const uint8_t* Row(int64_t Ay) const { return FbyteArray.data() + Ay * FrowStride; }
  std::vector<uint8_t>& GetByteArray() { return FbyteArray; }
  const std::vector<uint8_t>& GetByteArray() const { return FbyteArray; }
  // Every byte, padding included, set to AValue.
  void SetByteArray(uint8_t AValue);

  static uint8_t CombineBytes(uint8_t AValue1, uint8_t AValue2, int AOp);
  // Combines each pixel of the source into the pixel at (x + i, y + j) of
  // this bitmap where that lies inside; the rest of this bitmap, and its
  // padding, keep their values.
  void Blit(const TgtImageBitmap& AbitmapToBlit, int64_t AtargetStartX, int64_t AtargetStartY,
            int ACombinationOperator);
  // A new bitmap of the rectangle Left..Right-1, Top..Bottom-1 (white
  // where it runs outside this one).
  TgtImageBitmap GetRegionOfInterest(const TgtJBIG2Rect& ARect) const;

 private:
  int32_t Fheight = 0, Fwidth = 0;
  std::vector<uint8_t> FbyteArray;
  int32_t FrowStride = 0;
};

}  // namespace pdf
