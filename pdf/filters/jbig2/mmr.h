#pragma once
// MMR generic regions: ITU-T T.6 two-dimensional rows as JBIG2 uses them.
// The code look-up tables are built once per process from the T.4 code
// table that the fax encoder writes with: codes of up to 8 bits are found
// with one look-up of the next 8 bits, longer ones with a second look-up of
// the 5 bits after those.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pdf/filters/jbig2/bitmap.h"

namespace pdf {

class TgtIOStream;

class TgtMMRDecompressor {
 public:
  // The data lies at Astream's current position up to its end.
  TgtMMRDecompressor(int64_t Awidth, TgtIOStream& Astream, int64_t Aheight);
  // A new bitmap of width x height. An end-of-facsimile-block code, or the
  // end of the data, leaves the remaining rows white; damaged codes end the
  // picture where they are met.
  std::unique_ptr<TgtImageBitmap> Uncompress();
  // Bytes of the data taken, counted from the first.
  int64_t BytesConsumed() const { return (FOffset + 7) >> 3; }

  // Row results besides a count of changing elements.
  static constexpr int kEOL = -1;
  static constexpr int kEOF = -3;

 private:
  // The 24 bits from the current offset; zero bits past the data.
  uint32_t Window() const;
  // Fills FrunOffsets with the changing elements of one row; their count,
  // or kEOF.
  int DecodeRow(int32_t count);
  // One run (make-up codes closed by a terminating code) of the colour;
  // -1 on a damaged code.
  int32_t ReadRun(bool black);

  int64_t Fwidth, Fheight;
  std::string_view FData;
  int64_t FStart = 0, FLength = 0;
  int64_t FOffset = 0;  // bit offset into the data
  std::vector<int32_t> FreferenceOffsets, FrunOffsets;
  int32_t FrefCount = 0;
};

}  // namespace pdf
