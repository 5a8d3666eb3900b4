#pragma once
// The appearance streams PrepareAP writes for a changed text field, list
// box, combo box or push button: one form XObject per state, laid out in
// an upright W x H box that /Matrix turns by the field's orientation, and
// drawn with a font of the page's resources, of the form's /DR, or a new
// one. Shown strings are escaped as the object writer escapes literal
// strings. Texts are 8-bit (the system code page).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "pdf/interactive/form_field.h"
#include "platform/graphics/font.h"

namespace gdi {
class SizedFont;
}

namespace pdf {

class TgtPDPage;

// The advances of one font in screen pixels: each 8-bit code is measured
// once, through the font engine's per-glyph-rounded advances, which is what
// the screen's text extent of that one character gives.
class TgtFieldTextMeasure {
 public:
  explicit TgtFieldTextMeasure(const graphics::Font& Font);
  ~TgtFieldTextMeasure();
  // 0 for every code when the font cannot be made.
  int32_t CharWidth(char C);

 private:
  std::unique_ptr<gdi::SizedFont> FSized;
  std::array<int32_t, 256> FWidths;
};

// Breaks Text for a box AWidth pixels wide: a carriage return ends a
// segment (keeping the return), a blank, ",", "-", ".", ":" or ";" ends
// one too; whenever the running width reaches AWidth, CR LF and the
// current segment go out and the width starts again from 0. The running
// width only restarts at a carriage return or a break.
std::string WrapFieldText(const std::string& Text, TgtFieldTextMeasure& Measure, double AWidth);

// The content, in the object writer's literal-string form, "(...)".
std::string ShownString(const std::string& Text);

enum TgtFieldAPState : uint8_t { apsNormal, apsDown, apsRollOver };

class TgtFieldAppearance {
 public:
  // The field must have a dictionary and lie on Page.
  TgtFieldAppearance(TgtPDFormField& Field, TgtPDPage& Page);

  // The new direct /AP dictionary by field type (empty for a type that has
  // none); its streams are new indirect objects.
  std::unique_ptr<TgtPDDictionary> CreateFieldAppearance();

  // The resource name of the font the streams draw with, and the font
  // dictionary (borrowed) their /Resources name; resolved once.
  const std::string& FontName();

  std::string TextFieldContent(bool MultiLine);
  std::string ComboBoxContent();
  std::string PushButtonContent(TgtFieldAPState State, double X, double Y);

  double Width() const { return FW; }
  double Height() const { return FH; }

 private:
  // A new stream object for one state; its number.
  int32_t CreateFieldAppearanceStream(TgtFieldAPState State);
  void GetFieldFont();
  // The caption position of all three button states.
  void CaptionPosition(double& X, double& Y);
  graphics::Font PlatformFont(int32_t Size) const;

  TgtPDFormField& FField;
  TgtPDPage& FPage;
  double FW = 0, FH = 0;
  bool FFontResolved = false;
  std::string FFontName;
  TgtPDBaseObject* FFontDict = nullptr;
};

}  // namespace pdf
