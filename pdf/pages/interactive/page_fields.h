#pragma once
// Form fields on a page: the objects AddFormField writes for a field that a
// caller filled in memory (field and widget dictionaries, appearance
// streams, the form's entries, the signature placeholder), the page's list
// of field views, and the pieces of both that tests reach: rectangles,
// flags and the exact content of every appearance.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/interactive/form_fields.h"
#include "pdf/pages/rect.h"

namespace pdf {

class TgtPDDocument;
class TgtPDPage;

// The key and size of the signature placeholder: a name of blanks under
// this key is the room the signing save writes the signature dictionary
// into.
inline constexpr const char* kSignaturePlaceholderKey = "Dodidevi";
inline constexpr size_t kSignaturePlaceholderBlanks = 15500;

// The field views of one page, one per widget of /Annots in list order
// (built once), plus the copies AddFormField binds to new dictionaries.
// Views made here are owned here; the form layer's own views (through the
// document's field lookup) are borrowed.
class TgtPDPageFormFields {
 public:
  std::vector<TgtPDFormField*> Fields;
  std::vector<std::unique_ptr<TgtPDFormField>> Owned;
};

// The field rectangle (top-down Left, Top, Right, Bottom) turned for the
// orientation on a page of width W and height H.
TgtPDRect RotateFieldRect(const TgtPDRect& R, TgtPDFormFieldOrientation O, double W, double H);

// /Ff and /F of a field.
struct TgtFieldFlags {
  int64_t Ff = 0, F = 4;
};
TgtFieldFlags GetFieldFlags(TgtPDFormField& Field);

// Size x 0.75 to the nearest integer, a half to the even neighbour.
int64_t ThreeQuarters(int32_t Size);

// The ZapfDingbats character of a selection symbol (radio widgets: circle
// for anything unknown).
char SymbolCode(TgtSelectionSymbol Symbol);

// The content of each appearance, in the box 0..W x 0..H, drawn with the
// font resource FontName. Texts between parentheses are escaped as the
// object writer escapes literal strings.
struct TgtFieldLook {
  double W = 0, H = 0;
  std::string FontName;
  TgtPDColorValue Back, Border;
  int32_t FontSize = 0;
  std::string FontColor;  // "r g b", four decimals each
};
// State 0 normal, 1 roll-over, 2 down; (X, Y) the caption position.
std::string PushButtonAppearance(const TgtFieldLook& L, int State, const std::string& Caption, double X, double Y);
// State 0 Yes, 1 Off, 2 down.
std::string CheckBoxAppearance(const TgtFieldLook& L, int State);
// On or off, normal or down look; C the symbol character.
std::string RadioItemAppearance(const TgtFieldLook& L, bool On, bool Down, char C);
std::string TextFieldAppearance(const TgtFieldLook& L, bool MultiLine, const std::string& Value);
std::string ChoiceBoxAppearance(const TgtFieldLook& L, const std::string& Value);

// The signature's lines as the visible signature lists them (no lines
// without a certificate named).
std::vector<std::u16string> BuildSignatureLines(TgtPDSignature& Sig);
// The visible signature's content in the box L.W x L.H: the background
// (only when the colour is set and not negative), the lines fitted into the
// field's rectangle, the field font lowered by 2 per failed fit (kept by
// the field) until it fits or falls below 4.
std::string SignatureAppearanceContent(TgtPDSignatureField& F, const TgtFieldLook& L);
// True for a colour that paints: set, with no negative component.
bool HasFillColor(const TgtPDColorValue& C);
// The placeholder value of a signature being added or filled: a new
// indirect dictionary holding only the key of the blanks, numbered after
// the document's last object; it becomes the base document's signature
// object, and the signature's values fill its signature record. The new
// object's number.
int32_t CreateSignaturePlaceholder(TgtPDDocument& Doc, TgtPDSignature& S);
// "D:YYYYMMDDHHMMSS..." as "YYYY.MM.DD HH:MM:SS".
std::string SignatureDateText(const std::string& PdfDate);

}  // namespace pdf
