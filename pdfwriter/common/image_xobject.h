#pragma once
// Image XObjects as both writer variants write them: the resource names,
// the pieces of the image dictionary, and what a JPEG file's header says
// about the data that is passed through unchanged.
#include <cstdint>
#include <string>
#include <string_view>

namespace pdfwriter {

// The part after "Img" of an image's resource name: the resource index
// followed by the position of the object in that resource's list. A
// position of two or more digits is set off with "_", so that index 1
// position 11 ("1_11") and index 11 position 1 ("111") cannot meet.
std::string ImageNameSuffix(int index, int position);

// "n 0 obj", CR LF, "<< /Type/XObject/Subtype/Image/Name/Img" suffix,
// "/Width w/Height h/BitsPerComponent b": the start every image dictionary
// shares. The entries that differ follow it.
std::string ImageDictionaryHead(int32_t objNo, std::string_view nameSuffix, int width, int height,
                                int bitsPerComponent);
// "/Length n>>", CR LF, "stream", CR LF.
std::string ImageDictionaryTail(int64_t length);
// CR LF, "endstream", CR LF, "endobj", CR LF.
std::string ImageObjectEnd();

// What the start of a JPEG file tells about its samples.
struct JpegHeaderInfo {
  int Width = 0;
  int Height = 0;
  int Components = 0;  // 1 gray, 3 colour, 4 CMYK or YCCK
  // An Adobe APP14 marker: such 4-component files hold inverted values.
  bool Adobe = false;
  int Precision = 0;     // bits per sample
  uint8_t Frame = 0;     // the frame header's marker: 0xC0 baseline, 0xC2 progressive...
};

// Reads the markers up to the first frame header. False when the data is
// not a JPEG file or ends before its frame header.
bool ReadJpegHeader(std::string_view data, JpegHeaderInfo& info);

// The colour space name and, for Adobe CMYK, the decode array that a
// DCT image of that header needs: "DeviceGray", "DeviceRGB" or
// "DeviceCMYK".
std::string JpegColorSpace(const JpegHeaderInfo& info);
std::string JpegDecodeEntry(const JpegHeaderInfo& info);

// Whether a DCT image can carry the data as it is: 8-bit samples, one,
// three or four components, a size in the frame header, Huffman coded
// (baseline, extended or progressive). Other JPEG files (12-bit, lossless,
// arithmetic coded) are decoded and encoded again instead.
bool JpegPassesThrough(const JpegHeaderInfo& info);

}  // namespace pdfwriter
