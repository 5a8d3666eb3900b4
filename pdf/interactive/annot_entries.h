#pragma once
// What the annotation kinds share to read and write their entries: the
// annotation's dictionary, document and page height through its public
// view, numbers and names put into arrays that may be short, colour arrays
// and the comma-separated number texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/core/bookmark.h"
#include "pdf/core/containers.h"
#include "pdf/interactive/annot.h"

namespace pdf::interactive {

TgtPDDictionary* DictOf(TgtPDBaseObject* o);
TgtPDArray* ArrayOf(TgtPDBaseObject* o);
// An integer's or a real's value; 0 for anything else.
double NumberOf(const TgtPDBaseObject* o);

TgtPDDictionary* AnnotDict(const TgtPDAnnot& a);
// The base document new objects are bound to, nullptr without a document.
TgtPDBaseDoc* AnnotBaseDoc(const TgtPDAnnot& a);
// The height of the annotation's page, 0 without one.
double AnnotPageHeight(TgtPDAnnot& a);
// Key of the annotation's dictionary, nullptr without one.
TgtPDBaseObject* AnnotEntry(const TgtPDAnnot& a, std::string_view Key);

// Which elements a number writer replaces by a real: any element that is
// no real, or only integers (other kinds then stay).
enum class Replace : uint8_t { NonReal, Integer };
// Element Index takes Value: a real is set, an element Replace names is
// replaced at its place, others stay. A shorter array is lengthened (with
// reals 0 up to Index), so a writer never reaches past the end.
void PutReal(TgtPDArray& Array, int32_t Index, double Value, Replace Which);
// Element Index becomes the name (a name renamed, anything else replaced);
// a shorter array is lengthened with /None.
void PutName(TgtPDArray& Array, int32_t Index, std::string_view Name);

// An array colour: DeviceRGB and the number elements 0..2 it has (only
// reals with RealOnly); the other components keep. Nothing without an
// array.
void ReadColor(TgtPDBaseObject* Entry, TgtPDColorValue& Kept, bool RealOnly);
// Components 0..2 into an array Key (elements that are no real replaced,
// missing ones appended), or a new array of three reals.
void WriteColor(TgtPDDictionary& Dict, TgtPDBaseDoc* BaseDoc, std::string_view Key, const TgtPDColorValue& Value);

// "0.######" numbers joined with commas.
std::u16string NumbersText(const std::vector<double>& Values);
// The comma-separated values as given; an empty text has none.
std::vector<std::u16string> SplitValues(const std::u16string& Text);

}  // namespace pdf::interactive
