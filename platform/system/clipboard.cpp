#include "platform/system/clipboard.h"

#include <atomic>

#include "platform/rtl/codepage.h"

namespace sys {
namespace {

std::atomic<Clipboard*> installed{nullptr};

}  // namespace

Clipboard::~Clipboard() = default;

Clipboard& TheClipboard() {
  if (Clipboard* backend = installed.load()) return *backend;
  static MemoryClipboard memory;
  return memory;
}

void SetClipboardBackend(Clipboard* backend) { installed.store(backend); }

void MemoryClipboard::Clear() {
  formats_.clear();
  bitmap_.reset();
}

void MemoryClipboard::SetText(const std::string& text) { formats_[kFormatText] = text; }

void MemoryClipboard::SetUnicodeText(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  formats_[kFormatUnicodeText] = std::move(bytes);
}

void MemoryClipboard::SetBitmap(std::shared_ptr<const graphics::Bitmap> bitmap) {
  bitmap_ = std::move(bitmap);
}

void MemoryClipboard::SetFormat(const std::u16string& name, const std::string& bytes) {
  formats_[name] = bytes;
}

std::u16string MemoryClipboard::GetText() {
  std::u16string text;
  if (auto it = formats_.find(kFormatUnicodeText); it != formats_.end()) {
    const std::string& b = it->second;
    for (size_t i = 0; i + 1 < b.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                    static_cast<unsigned char>(b[i + 1]) << 8);
  } else if (auto it8 = formats_.find(kFormatText); it8 != formats_.end()) {
    text = rtl::MultiByteToWide(rtl::CP_ACP, it8->second);
  }
  // A block may carry its terminating zero; the text ends there.
  if (size_t zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
  return text;
}

bool MemoryClipboard::HasFormat(const std::u16string& name) {
  if (name == kFormatBitmap) return bitmap_ != nullptr;
  if (name == kFormatText || name == kFormatUnicodeText)
    return formats_.count(kFormatText) || formats_.count(kFormatUnicodeText);
  return formats_.count(name) != 0;
}

std::string MemoryClipboard::FormatBytes(const std::u16string& name) const {
  auto it = formats_.find(name);
  return it != formats_.end() ? it->second : std::string();
}

}  // namespace sys
