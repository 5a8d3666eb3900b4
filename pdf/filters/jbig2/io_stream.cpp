#include "pdf/filters/jbig2/io_stream.h"

#include <algorithm>
#include <cstring>

namespace pdf {

TgtIOStream::TgtIOStream(std::string_view AData, int64_t ALength, int64_t AOffset) : FWrapdStream(AData) {
  const auto size = static_cast<int64_t>(AData.size());
  FOffset = std::clamp<int64_t>(AOffset, 0, size);
  Flength = std::clamp<int64_t>(ALength, 0, size - FOffset);
}

bool TgtIOStream::Fill() {
  if (FStreamPos < 0 || FStreamPos >= Flength) return false;
  const int64_t n = std::min(kWindow, Flength - FStreamPos);
  std::memcpy(FBuffer, FWrapdStream.data() + FOffset + FStreamPos, static_cast<size_t>(n));
  FBuffBase = FStreamPos;
  FBuffTop = FStreamPos + n;
  return true;
}

int TgtIOStream::ReadBit() {
  const int b = CurrentByte();
  if (b < 0) return -1;
  const int bit = (b >> (7 - FBitOffset)) & 1;
  if (++FBitOffset == 8) {
    FBitOffset = 0;
    ++FStreamPos;
  }
  return bit;
}

int64_t TgtIOStream::ReadBits(int ANob) {
  if (FStreamPos >= Flength) return -1;
  int64_t v = 0;
  while (ANob > 0) {
    const int b = CurrentByte();
    if (b < 0) return -1;
    const int avail = 8 - FBitOffset;
    const int take = std::min(avail, ANob);
    v = (v << take) | ((b >> (avail - take)) & ((1 << take) - 1));
    ANob -= take;
    FBitOffset += take;
    if (FBitOffset == 8) {
      FBitOffset = 0;
      ++FStreamPos;
    }
  }
  return v;
}

int64_t TgtIOStream::ReadWhole(int ABytes) {
  if (FStreamPos >= Flength) return -1;
  uint64_t v = 0;
  for (int i = 0; i < ABytes; ++i) {
    const int64_t b = ReadBits(8);
    if (b < 0) return -1;
    v = (v << 8) | static_cast<uint64_t>(b);
  }
  return static_cast<int64_t>(v);
}

int64_t TgtIOStream::Read(uint8_t* ABuff, int64_t AOff, int64_t ALen) {
  if (FStreamPos >= Flength) return -1;
  const int64_t n = std::min(ALen, Flength - FStreamPos);
  if (n <= 0) return 0;
  std::memcpy(ABuff + AOff, FWrapdStream.data() + FOffset + FStreamPos, static_cast<size_t>(n));
  FStreamPos += n;
  return n;
}

void TgtIOStream::Seek(rtl::SeekOrigin AOrigin, int64_t AOffset) {
  int64_t to = AOffset;
  if (AOrigin == rtl::SeekOrigin::Current) to = FStreamPos + AOffset;
  if (AOrigin == rtl::SeekOrigin::End) to = Flength - AOffset;
  FStreamPos = std::clamp<int64_t>(to, 0, Flength);
}

void TgtIOStream::SkipBits() {
  if (FBitOffset != 0) {
    FBitOffset = 0;
    ++FStreamPos;
  }
}

}  // namespace pdf
