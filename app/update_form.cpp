#include "app/update_form.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <climits>

#include "platform/net/http.h"
#include "platform/net/update_check.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/unicode.h"

namespace app {

namespace {
constexpr int kMargin = 15;
}

Tupdaterform::Tupdaterform(Hooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QStringLiteral("Update Software"));
  info_ = new QLabel(QStringLiteral("Downloading new version. Please wait..."), this);
  info_->setGeometry(kMargin, kMargin, 320, 20);
  progress_ = new QProgressBar(this);
  progress_->setGeometry(kMargin, 42, 320, 18);
  progress_->setTextVisible(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setGeometry(kMargin + 320 - 75, 72, 75, 25);
  // The client area ends 15 pixels right of and below "Cancel".
  setFixedSize(cancel_->geometry().right() + 1 + kMargin, cancel_->geometry().bottom() + 1 + kMargin);
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  timer_ = new QTimer(this);
  timer_->setInterval(kPollIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
}

Tupdaterform::~Tupdaterform() = default;

bool Tupdaterform::Busy() const { return check_ != nullptr || download_ != nullptr; }

void Tupdaterform::StartCheck(const std::u16string& url, const std::u16string& currentVersion,
                              const std::u16string& folder) {
  if (Busy() || url.empty()) return;
  folder_ = folder.empty() ? rtl::TempFolder() : folder;
  reason_.clear();
  check_ = std::make_unique<net::UpdateCheck>(rtl::ToUtf8(url), currentVersion);
  timer_->start();
  Tick();
}

void Tupdaterform::Tick() {
  if (check_) {
    if (check_->Poll(0)) return;
    WebUpdaterUpdateAvailable();
    return;
  }
  if (download_) {
    bool running = download_->Poll(0);
    WebUpdaterDownload();
    if (!running) FinishDownload();
    return;
  }
  timer_->stop();
}

void Tupdaterform::WebUpdaterUpdateAvailable() {
  std::unique_ptr<net::UpdateCheck> check = std::move(check_);
  timer_->stop();
  if (!check->Result()) {
    // Unreachable, no product or version, nothing newer: quietly nothing.
    reason_ = check->Reason();
    return;
  }
  const net::UpdateInfo info = *check->Result();
  // The component's own information window is never shown: the question is
  // the program's.
  if (!hooks_.updateAvailable || !hooks_.updateAvailable(info.version)) {
    reason_ = "declined";
    return;
  }
  WebUpdaterBeforeDownload();
  download_ = std::make_unique<net::Download>(rtl::ToUtf8(info.download), rtl::ToUtf8(folder_),
                                              rtl::ToUtf8(info.clientName));
  timer_->start();
  Tick();
}

void Tupdaterform::WebUpdaterBeforeDownload() {
  progress_->setRange(0, 0);
  progress_->setValue(0);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  show();
}

void Tupdaterform::WebUpdaterDownload() {
  net::Progress p = download_->GetProgress();
  // A progress bar counts in int: very large files are shown in KiB.
  const uint64_t scale = p.total > static_cast<uint64_t>(INT_MAX) ? 1024 : 1;
  progress_->setMaximum(static_cast<int>(p.total / scale));
  progress_->setValue(static_cast<int>(std::min(p.received, p.total) / scale));
}

void Tupdaterform::FinishDownload() {
  std::unique_ptr<net::Download> done = std::move(download_);
  timer_->stop();
  hide();
  if (done->State() != net::TransferState::Done) {
    reason_ = done->Error();
    return;
  }
  if (hooks_.downloaded) hooks_.downloaded(rtl::FromUtf8(done->Path()));
}

void Tupdaterform::CancelBtnClick() {
  if (download_) {
    download_->Cancel();  // removes the partial file
    reason_ = "cancelled";
    download_.reset();
  }
  timer_->stop();
  hide();
}

}  // namespace app
