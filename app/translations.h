#pragma once
// The window's translatable texts: every caption, item and combo entry is
// registered once with its English key and re-applied when the language
// changes.
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QString;

namespace app {

class TranslationRegistry {
 public:
  using Translator = std::function<std::u16string(const std::u16string&)>;
  using Setter = std::function<void(const QString&)>;

  // A text whose translation is handed to set.
  void Add(std::u16string key, Setter set);
  // A combo whose entries are the keys, in this order; the selected index
  // survives every re-translation.
  void AddCombo(QComboBox* combo, std::vector<std::u16string> keys);

  void Apply(const Translator& translate) const;

 private:
  struct Text {
    std::u16string key;
    Setter set;
  };
  struct Combo {
    QComboBox* combo;
    std::vector<std::u16string> keys;
  };
  std::vector<Text> texts_;
  std::vector<Combo> combos_;
};

}  // namespace app
