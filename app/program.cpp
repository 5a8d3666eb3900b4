#include "app/program.h"

#include <QApplication>
#include <clocale>

#include "app/main_window.h"

namespace app {

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv) {
  auto application = std::make_unique<QApplication>(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return application;
}

int RunProgram(const ProductConfiguration& config, const std::u16string& programFolder,
               Prompts& prompts, Shell& shell) {
  TForm2 window(config, programFolder, prompts, shell);
  if (window.StartAborted()) return 1;
  window.show();
  return QApplication::exec();
}

}  // namespace app
