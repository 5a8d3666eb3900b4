#pragma once
// The recording context: every call that draws or changes state on it is
// appended as an enhanced metafile record, in logical units, as GDI records
// it; objects get their creating record on first selection at the lowest
// free handle index. Closing writes the end-of-file record and the header.
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/dc.h"

namespace gdi {

class MetafileDC : public DC {
 public:
  // refCaps: the reference device's GetDeviceCaps answers, by index.
  MetafileDC(std::vector<int> refCaps, const Rect* frame, std::u16string description);
  int DeviceCaps(int index) const override;
  MetafileDC* AsMetafile() override { return this; }

  void Record(std::string record);
  // An EMR_GDICOMMENT record of the data, written straight into the file.
  void RecordComment(std::string_view data);
  void Reserve(size_t more);
  // Widens the drawing bounds by a device rectangle (inclusive corners).
  // Inside a path bracket the figures widen the path's bounds instead; they
  // reach the drawing bounds when the path is filled or stroked.
  void AddBounds(const Rect& device);
  // Whether the bounds gathered so far hold the device rectangle.
  bool BoundsHold(const Rect& device) const {
    return hasBounds_ && device.left >= bounds_.left && device.top >= bounds_.top && device.right <= bounds_.right &&
           device.bottom <= bounds_.bottom;
  }
  void ResetPathBounds() { hasPathBounds_ = false; }
  // The path's device bounds ((0, 0, -1, -1) when empty), optionally added
  // to the drawing bounds.
  Rect PathBounds(bool draw);

  // The record index of an object: 0x80000000 | n for stock objects;
  // otherwise its handle, with its creating record written on first use.
  uint32_t Handle(GdiObject* object);
  // SELECTOBJECT (SELECTPALETTE for palettes).
  void RecordSelect(GdiObject* object);
  // DELETEOBJECT when the object holds a handle here; the handle is freed.
  void ObjectDeleted(GdiObject* object);
  // Text records are always preceded by their font's creating record and a
  // selection, also for stock fonts, so replays see each text's font.
  void SelectFontForText();
  void ForgetTextFont() { textFont_ = nullptr; }

  // Table entries for objects that exist only as records (an embedded
  // metafile's objects): the lowest free index, kept until released.
  uint32_t ReserveHandle();
  void ReleaseHandle(uint32_t index);

  // The finished file: header, records, EOF.
  std::string Close();

 private:
  std::string CreatingRecord(GdiObject* object, uint32_t index) const;

  std::vector<int> caps_;
  bool hasFrame_ = false;
  Rect frame_;
  std::u16string description_;
  // The header's room (headerBytes_), then the records: closing writes the
  // header there and hands the file over without copying the records.
  size_t headerBytes_ = 0;
  std::string records_;
  uint32_t recordCount_ = 0;
  std::vector<GdiObject*> handles_{nullptr};  // index 0 is reserved
  size_t handleHigh_ = 1;                     // table size ever used, index 0 included
  bool hasBounds_ = false;
  Rect bounds_;
  bool hasPathBounds_ = false;
  Rect pathBounds_;
  GdiObject* textFont_ = nullptr;
};

}  // namespace gdi
