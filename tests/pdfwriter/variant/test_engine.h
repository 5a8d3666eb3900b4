#pragma once
// What the second writer's tests share: an engine measuring in pixels at
// 96 dpi on a custom page that shows and opens nothing, and a document
// written to memory.
#include <functional>
#include <string>

#include "docengine/settings.h"
#include "platform/rtl/streams.h"

namespace variant::test_engine {

template <class Engine>
void UseTestPage(Engine& e, double width, double height) {
  e.SetMeasurementUnit(docengine::muPixels);
  e.SetInputXRes(96);
  e.SetInputYRes(96);
  e.Page().SetPaperSize(docengine::TgtPaperSize::Custom);
  e.Page().SetWidth(width);
  e.Page().SetHeight(height);
  e.Preferences().SetOpenAfterCreate(false);
  e.Preferences().SetShowSetupDialog(false);
}

template <class Engine>
std::string WriteToMemory(Engine& e, const std::function<void(Engine&)>& fill) {
  rtl::MemoryStream out;
  e.Preferences().SetOutputToUserStream(true);
  e.SetUserStream(&out);
  e.BeginDoc();
  fill(e);
  e.EndDoc();
  e.SetUserStream(nullptr);
  return out.Bytes();
}

}  // namespace variant::test_engine
