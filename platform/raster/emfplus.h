#pragma once
// Playing the EMF+ records of an enhanced metafile (the ones carried in
// GDICOMMENT records that begin "EMF+") onto a Graphics.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/raster/types.h"

namespace raster {

class Graphics;

struct EmfPlusPlayResult {
  bool emfPlus = false;          // the file holds EMF+ records at all
  bool dual = false;             // its EMF+ header says the GDI records draw the same page
  std::vector<uint16_t> skipped;  // record types met but not drawn, each once, in order of meeting
};

// True when the file's first record after the header is an EMF+ comment.
bool HasEmfPlus(std::string_view emf);

// The EMF+ record types of the file this player does not draw, each once,
// in order of meeting.
std::vector<uint16_t> EmfPlusTypesNotPlayed(std::string_view emf);

// The record type's name ("FillPath", "DrawString", ...); "Unknown" otherwise.
std::string_view EmfPlusRecordName(uint16_t type);

// Draws the EMF+ records so that the metafile's frame fills dest (in the
// graphics' current world units); the graphics' transform, clip and
// settings are as before afterwards. The GDI records are not played, except
// those after a GetDC record (up to the next EMF+ record). A damaged
// record (bad object ids, bad object data, values out of range, counts
// past its data) is skipped and listed in the result, the drawing goes on;
// one whose size runs outside its comment ends that comment. EmfError from
// the file's own record walk passes through. Record types this player
// lacks, and drawing that refers to objects it could not build, are skipped
// and listed likewise. Each play has a budget of records and points; beyond
// it the play stops with GdipError (Aborted).
EmfPlusPlayResult PlayEmfPlus(Graphics& graphics, std::string_view emf, const RectF& dest);

// Lets gdi::PlayEnhMetaFile draw EMF+-only pictures onto raster contexts
// (memory contexts with a bitmap, cairo-surface contexts) through
// PlayEmfPlus. Programs that preview or print pictures call it once at start.
void InstallEmfPlusPlayer();

}  // namespace raster
