#include "app/translations.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QString>

namespace app {

void TranslationRegistry::Add(std::u16string key, Setter set) {
  texts_.push_back({std::move(key), std::move(set)});
}

void TranslationRegistry::AddCombo(QComboBox* combo, std::vector<std::u16string> keys) {
  combos_.push_back({combo, std::move(keys)});
}

void TranslationRegistry::Apply(const Translator& translate) const {
  for (const Text& t : texts_) t.set(QString::fromStdU16String(translate(t.key)));
  for (const Combo& c : combos_) {
    // Entries are replaced in place, so neither the index nor the handlers
    // see a change.
    const QSignalBlocker block(c.combo);
    const int index = c.combo->currentIndex();
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const QString text = QString::fromStdU16String(translate(c.keys[i]));
      const int at = static_cast<int>(i);
      if (at < c.combo->count()) {
        c.combo->setItemText(at, text);
      } else {
        c.combo->addItem(text);
      }
    }
    c.combo->setCurrentIndex(index);
  }
}

}  // namespace app
