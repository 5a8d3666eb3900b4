#include "app/pause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <thread>

#include "app/worker_run.h"

namespace app {

namespace {
double timeScale = 1.0;
}

void SetPauseTimeScale(double scale) { timeScale = scale < 0 ? 0 : scale; }

void Pause(int milliseconds) {
  const qint64 wait = static_cast<qint64>(milliseconds * timeScale);
  if (!OnUiThread()) {
    // A worker has no events of its own to process.
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return;
  }
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 left = wait - timer.elapsed();
    if (left <= 0) break;
    QThread::msleep(static_cast<unsigned long>(left < 10 ? left : 10));
  } while (true);
}

}  // namespace app
