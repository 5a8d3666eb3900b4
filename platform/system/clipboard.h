#pragma once
// The clipboard as the core libraries see it. One backend serves the whole
// process: the in-memory one by default (tests, tools), the desktop's once
// the program installs its own.
#include <map>
#include <memory>
#include <string>

namespace graphics {
class Bitmap;
}

namespace sys {

// Names of the standard formats; any other name is a registered format such
// as "HTML Format" or "Rich Text Format".
inline constexpr char16_t kFormatText[] = u"CF_TEXT";                // 8-bit text
inline constexpr char16_t kFormatUnicodeText[] = u"CF_UNICODETEXT";  // UTF-16LE
inline constexpr char16_t kFormatBitmap[] = u"CF_BITMAP";

// Each Set call adds its format to what is on the clipboard (replacing the
// same format); Clear empties it, as a copy command does first.
class Clipboard {
 public:
  virtual ~Clipboard();
  virtual void Clear() = 0;
  // 8-bit text in the ANSI code page.
  virtual void SetText(const std::string& text) = 0;
  virtual void SetUnicodeText(const std::u16string& text) = 0;
  virtual void SetBitmap(std::shared_ptr<const graphics::Bitmap> bitmap) = 0;
  virtual void SetFormat(const std::u16string& name, const std::string& bytes) = 0;
  // The Unicode text, else the 8-bit text; "" when there is no text.
  virtual std::u16string GetText() = 0;
  // Either text format answers for both, as the desktop converts them.
  virtual bool HasFormat(const std::u16string& name) = 0;
};

// The process's clipboard.
Clipboard& TheClipboard();
// Installs a backend (borrowed; it must outlive its use); nullptr brings
// back the in-memory one.
void SetClipboardBackend(Clipboard* backend);

class MemoryClipboard : public Clipboard {
 public:
  void Clear() override;
  void SetText(const std::string& text) override;
  void SetUnicodeText(const std::u16string& text) override;
  void SetBitmap(std::shared_ptr<const graphics::Bitmap> bitmap) override;
  void SetFormat(const std::u16string& name, const std::string& bytes) override;
  std::u16string GetText() override;
  bool HasFormat(const std::u16string& name) override;

  // The bytes stored under a format name; "" when absent.
  std::string FormatBytes(const std::u16string& name) const;
  const std::shared_ptr<const graphics::Bitmap>& Bitmap() const { return bitmap_; }

 private:
  std::map<std::u16string, std::string> formats_;
  std::shared_ptr<const graphics::Bitmap> bitmap_;
};

}  // namespace sys
