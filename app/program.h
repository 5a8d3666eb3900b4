#pragma once
// The program's entry, split from main() so that tests can run it.
#include <memory>
#include <string>

class QApplication;

namespace app {

struct ProductConfiguration;
class Prompts;
class Shell;

// Qt's application object. Qt takes the environment's locale; numbers the
// program writes and reads always use ".", so LC_NUMERIC goes back to "C".
// argc must outlive the application.
std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// Creates the main window and runs the message loop until it closes; when
// the start failed, returns 1 at once without a loop.
int RunProgram(const ProductConfiguration& config, const std::u16string& programFolder,
               Prompts& prompts, Shell& shell);

}  // namespace app
