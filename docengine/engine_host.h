#pragma once
// What the settings objects need of an engine. A concrete engine implements
// this next to its component base; settings find out whether their parent is
// an engine by asking the parent object for this interface.
#include <string>

#include "docengine/types.h"
#include "platform/graphics/color.h"
#include "platform/rtl/classes.h"

namespace graphics {
class Picture;
}

namespace docengine {

class TgtPageSettings;
class TgtPreferences;
class TgtDocInfo;
class TgtDocSettings;

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  virtual TgtUnitType MeasurementUnit() const = 0;
  // Also writes the new factor into the engine's unit-bearing settings.
  virtual void SetMeasurementUnit(TgtUnitType unit) = 0;
  // Engine pixels per measurement unit.
  virtual double NativeConversionFactor() const = 0;
  // Whether the engine can write images in that format; description may
  // name the format.
  virtual bool IsImageFormatSupported(TgtOutputImageFormat format, std::u16string& description) = 0;

  // The page settings for pages begun next; SetPage copies.
  virtual TgtPageSettings& Page() = 0;
  virtual void SetPage(const TgtPageSettings& page) = 0;
  virtual TgtPreferences& Preferences() = 0;
  virtual void SetPreferences(const TgtPreferences& preferences) = 0;
  virtual TgtDocInfo& DocInfo() = 0;
  virtual void SetDocInfo(const TgtDocInfo& info) = 0;

  virtual graphics::Color BackgroundColor() const = 0;
  virtual void SetBackgroundColor(graphics::Color color) = 0;
  virtual TgtBackgroundDisplayType BackgroundImageDisplayType() const = 0;
  virtual void SetBackgroundImageDisplayType(TgtBackgroundDisplayType type) = 0;
  virtual void SetBackgroundImage(const graphics::Picture& picture) = 0;

  // The shared settings this engine is registered with are being freed:
  // an engine holding a reference to them drops it here.
  virtual void DocSettingsFreed(TgtDocSettings& settings) { (void)settings; }
};

// The engine behind a settings object's parent, or nullptr when the parent
// is something else (or none).
inline EngineHost* AsEngine(rtl::Object* parent) { return dynamic_cast<EngineHost*>(parent); }

// The base of the engines' setup dialogs. The engine sets Engine before it
// shows the dialog when a document begins and clears it afterwards; only the
// modal result matters to the engine. The dialogs themselves live with the
// user interface.
class TgtBaseDlg : public rtl::Component {
 public:
  enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

  explicit TgtBaseDlg(rtl::Component* owner = nullptr) : rtl::Component(owner) {}
  EngineHost* Engine() const { return FEngine; }
  void SetEngine(EngineHost* engine) { FEngine = engine; }
  virtual int ShowModal() = 0;

 private:
  EngineHost* FEngine = nullptr;
};

}  // namespace docengine
