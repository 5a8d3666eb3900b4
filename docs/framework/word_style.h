#pragma once
// A style of a Word document's style table, as far as the formatting
// records refer to it: its id and display name. The style table and the
// merging of styles build on it.
#include <string>

namespace framework {

class TgtStyle {
 public:
  TgtStyle() = default;
  explicit TgtStyle(const std::u16string& AStyleID) : FStyleID(AStyleID) {}
  virtual ~TgtStyle() = default;
  TgtStyle(const TgtStyle&) = delete;
  TgtStyle& operator=(const TgtStyle&) = delete;

  const std::u16string& StyleID() const { return FStyleID; }
  void SetStyleID(const std::u16string& value) { FStyleID = value; }
  const std::u16string& StyleName() const { return FStyleName; }
  void SetStyleName(const std::u16string& value) { FStyleName = value; }

 private:
  std::u16string FStyleID;
  std::u16string FStyleName;
};

}  // namespace framework
