#include <QApplication>

#include "app/allocator.h"
#include "app/pdf_settings_dialog.h"
#include "app/product_config.h"
#include "app/program.h"
#include "app/qt_prompts.h"
#include "app/shell.h"
#include "docs/readers/document_classes.h"
#include "platform/raster/emfplus.h"
#include "platform/rtl/paths.h"

int main(int argc, char** argv) {
  app::KeepLargeBlocksForReuse();
  raster::InstallEmfPlusPlayer();  // pictures drawn only in EMF+ records show in previews
  readers::RegisterDocumentClasses();  // before any window: conversions find their document classes
  auto application = app::CreateApplication(argc, argv);
  app::InstallPDFSettingsDialog();
  const app::ProductConfiguration config = app::ShippedConfiguration();
  app::QtPrompts prompts(config.ProductTitle);
  app::SystemShell shell;
  return app::RunProgram(config, rtl::ProgramFolder(), prompts, shell);
}
