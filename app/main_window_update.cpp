// The about box and the update check of the main window.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "app/about_form.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "app/update_form.h"

namespace app {

void TForm2::BuildUpdateMachinery() {
  aboutForm_ = std::make_unique<TFormAbout>(config_);
  Tupdaterform::Hooks hooks;
  hooks.updateAvailable = [this](const std::u16string& version) {
    return prompts_.YesNo(PromptKind::Warning,
                          TranslateText(u"The new version %s is available. Update the program?", version));
  };
  hooks.downloaded = [this](const std::u16string& path) {
    // The desktop decides how to open the new setup; then this program ends
    // so that it can be replaced.
    shell_.Open(path, u"open");
    if (quitRequest_) quitRequest_();
  };
  updaterForm_ = std::make_unique<Tupdaterform>(std::move(hooks));
  quitRequest_ = [] { QCoreApplication::quit(); };

  connect(aboutAction_, &QAction::triggered, this, [this] { Guarded([&] { ABout1Click(); }); });
  translations_.Add(u"Close", [this](const QString& t) { aboutForm_->CloseButton()->setText(t); });
  translations_.Add(u"Update Software", [this](const QString& t) { updaterForm_->setWindowTitle(t); });
  translations_.Add(u"Downloading new version. Please wait...",
                    [this](const QString& t) { updaterForm_->InfoLabel()->setText(t); });
  translations_.Add(u"Cancel", [this](const QString& t) { updaterForm_->CancelButton()->setText(t); });
}

void TForm2::ABout1Click() {
  aboutForm_->Fill(config_);
  aboutForm_->exec();
}

}  // namespace app
