#pragma once
// Pictures and drawn objects of a Word 97-2003 file: inline pictures kept
// in the Data stream (a picture header, then drawing records), and floating
// pictures and text boxes anchored in the text, whose shapes, properties
// and picture bytes lie in the drawing records of the table stream.
//
// Everything here is read from the file and distrusted: record lengths are
// bounded by their container and their stream, counts by the bytes that
// hold them, container nesting by a fixed depth, and compressed metafiles
// by the size their header declares and an absolute cap.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "docs/framework/enums.h"
#include "docs/framework/word_drawings.h"
#include "docs/readers/doc/doc_binary.h"

namespace framework {
class TgtResourceCollection;
}

namespace readers {

// One shape anchor: the shape id, its rectangle (pixels, relative to the
// frames bx and by name), its frames, its wrap and whether it lies below
// the text.
struct TgtSPA {
  int64_t Lid = 0;
  gdi::Rect Rect{0, 0, 0, 0};
  uint32_t Bx = 0, By = 0, Wr = 0, Wrk = 0;
  bool FBelowText = false;
  bool FAnchorLock = false;
};

// The anchors of one story: CPs (story-relative, ascending as stored) and
// their anchors in the same order.
struct TgtPlcfSpa {
  std::vector<uint32_t> CP;
  std::vector<TgtSPA> Spa;
  const TgtSPA* Find(uint32_t ACp) const;
};

struct TgtFTXBXSReusable {
  int64_t INextReuse = 0, CReusable = 0;
};
struct TgtFTXBXNonReusable {
  int64_t CTxbx = 0, CTxbxEdit = 0;
};

// One text-box story: CPs within the text-box story of its kind, the end
// inclusive (its last paragraph mark).
struct TgtFTXBXS {
  bool Reusable = false;
  TgtFTXBXSReusable FTXBXSReusable;
  TgtFTXBXNonReusable FTXBXNonReusable;
  int64_t Lid = 0;
  uint32_t CpStart = 0, CpEnd = 0;
};

// What the drawing records say about one shape. The picture is named by
// its place in the blip store (1-based; 0 none) rather than copied: the
// bytes go into a resource once however many shapes show them.
struct TgtShapesProperties {
  std::u16string ShapeName;
  double WrapDistLeft = 114300, WrapDistTop = 0, WrapDistRight = 114300, WrapDistBottom = 0;  // EMU
  uint32_t Pib = 0;
  framework::TgtDrawingHAlignment HAlignment = framework::dhaNoAlignment;
  framework::TgtDrawingVAlignment VAlignment = framework::dvaNoAlignment;
  int32_t LineWidth = 0;
  framework::TgtRGBColor FillColor{255, 255, 255};
  framework::TgtRGBColor LineColor{0, 0, 0};
  // Pixels; 0.1 inch until the shape says otherwise.
  double MarginLeft = 9.6, MarginRight = 9.6, MarginTop = 9.6, MarginBottom = 9.6;
  framework::TgtAutoFit ShapeAutoFit = framework::afNoAutoFit;
  // The frames the shape's own position is measured from, when it names
  // them (0 margin, 1 page, 2 column or paragraph, 3 character or line);
  // they take the place of the anchor's. -1: not named.
  int32_t PosRelH = -1, PosRelV = -1;
  // A group: its own coordinate space and its members (shapes and groups,
  // by id), each placed in that space by its child anchor.
  bool IsGroup = false;
  int32_t GroupRect[4] = {0, 0, 0, 0};
  std::vector<int64_t> Children;
  bool HasChildAnchor = false;
  int32_t ChildAnchor[4] = {0, 0, 0, 0};
};

// The drawing data of one document, read once before any paragraph is
// built.
class TgtDOCDrawings {
 public:
  // Deepest nesting of group containers that is walked.
  static constexpr int kMaxContainerDepth = 64;
  // The largest picture a blip may hold once inflated.
  static constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;

  // The anchors at AFc/ALcb of the table stream (main text or headers).
  static TgtPlcfSpa ReadShapeAnchors(TgtBinaryReader& ATable, uint32_t AFc, uint32_t ALcb, uint32_t AStoryLength);
  // Text-box stories at AFc/ALcb, by shape id; the first entry of an id is
  // kept.
  static std::map<int64_t, TgtFTXBXS> ReadTextBoxStories(TgtBinaryReader& ATable, uint32_t AFc, uint32_t ALcb);
  // The drawing group and drawings at AFc/ALcb of the table stream; blip
  // bytes come from the WordDocument stream. Raises EDOCDamaged for
  // containers nested too deep; what was read before stays.
  void ReadDrawingGroup(TgtBinaryReader& ATable, TgtBinaryReader& AWord, uint32_t AFc, uint32_t ALcb);

  const std::map<int64_t, TgtShapesProperties>& ShapesProperties() const { return FShapesProperties; }
  const TgtShapesProperties* Shape(int64_t ALid) const;
  // Whether the shape shows a picture of the blip store.
  bool IsImage(const TgtShapesProperties& AShape) const;
  size_t BlipCount() const { return FBinaryImages.size(); }
  // The bytes of blip APib (1-based) as the picture decoders take them;
  // empty when it has none.
  const std::string& Blip(uint32_t APib) const;

  // The name of blip APib's resource in the collection, adding it on first
  // use (its bytes move into the resource then).
  std::u16string BlipResource(uint32_t APib, framework::TgtResourceCollection& AResources);

  // The picture record at the reader's position (its 8-byte header first)
  // made into a whole picture file; ALimit bounds the record. Empty when
  // the record is no picture.
  static std::string ReadPictureRecord(TgtBinaryReader& AReader, uint64_t ALimit);

 private:
  void WalkDrawingGroup(TgtBinaryReader& R, uint64_t AEnd, TgtBinaryReader& AWord);
  void WalkDrawing(TgtBinaryReader& R, uint64_t AEnd, int ADepth);
  // Both give the id of the shape they read (a group's: its first
  // shape's), or -1.
  int64_t WalkGroup(TgtBinaryReader& R, uint64_t AEnd, int ADepth);
  int64_t WalkShape(TgtBinaryReader& R, uint64_t AEnd);
  void ReadBlipStore(TgtBinaryReader& R, uint64_t AEnd, TgtBinaryReader& AWord);
  void ReadProperties(TgtBinaryReader& R, uint64_t AEnd, uint32_t ACount, int64_t AShapeId);

  std::map<int64_t, TgtShapesProperties> FShapesProperties;
  // Picture bytes of the blip store, in store order; a moved-out entry's
  // resource name is kept beside it.
  std::vector<std::string> FBinaryImages;
  std::vector<std::u16string> FBlipResources;
};

// The rest of a picture record after its 8-byte header (of type AType,
// instance AInstance), made into a picture file: metafiles inflated when
// compressed, device-independent bitmaps given a file header. Raises
// EDOCDamaged or rtl::DeflateError for bytes that cannot be one.
std::string PictureFile(uint16_t AType, uint16_t AInstance, std::string_view ABody);

}  // namespace readers
