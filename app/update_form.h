#pragma once
// The update window and the update check behind it. The check and the
// download advance from a timer on the window's thread, a slice at a time,
// so the program never waits on the network.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace net {
class Download;
class UpdateCheck;
}  // namespace net

namespace app {

class Tupdaterform : public QDialog {
  Q_OBJECT

 public:
  struct Hooks {
    // A newer version is published: true to download it.
    std::function<bool(const std::u16string& version)> updateAvailable;
    // The download is complete at path (the run parameters cannot be used).
    std::function<void(const std::u16string& path)> downloaded;
  };

  static constexpr int kPollIntervalMs = 50;

  explicit Tupdaterform(Hooks hooks, QWidget* parent = nullptr);
  ~Tupdaterform() override;

  // Starts the check of the page at url against currentVersion; where the
  // download lands (the temporary folder when empty).
  void StartCheck(const std::u16string& url, const std::u16string& currentVersion,
                  const std::u16string& folder = {});
  void CancelBtnClick();

  bool Busy() const;
  // Why the last check or download ended without an update, for a log.
  const std::string& LastReason() const { return reason_; }
  QLabel* InfoLabel() const { return info_; }
  QProgressBar* ProgressBar() const { return progress_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void Tick();
  void WebUpdaterUpdateAvailable();
  void WebUpdaterBeforeDownload();
  void WebUpdaterDownload();
  void FinishDownload();

  Hooks hooks_;
  QLabel* info_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer* timer_ = nullptr;
  std::unique_ptr<net::UpdateCheck> check_;
  std::unique_ptr<net::Download> download_;
  std::u16string folder_;
  std::string reason_;
};

}  // namespace app
