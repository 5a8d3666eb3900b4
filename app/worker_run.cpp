#include "app/worker_run.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <thread>

#include "platform/rtl/exceptions.h"

namespace app {

bool OnUiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  // Without an application there is no event loop to hand anything to.
  return application == nullptr || QThread::currentThread() == application->thread();
}

// One call carried to the interface thread. The worker gives it up only
// while it has not begun, since fn may refer to the worker's stack.
struct WorkerRun::Pending {
  bool started = false;
  bool done = false;
  bool abandoned = false;
  std::exception_ptr error;
};

WorkerRun::WorkerRun() : receiver_(std::make_unique<QObject>()) {}

WorkerRun::~WorkerRun() = default;

void WorkerRun::Run(const std::function<void()>& work) {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = false;
  }
  QEventLoop loop;
  std::atomic<bool> finished = false;
  std::exception_ptr error;
  QObject* receiver = receiver_.get();
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
    finished = true;
    // Posted after every line the work logged, so the loop ends after them.
    QMetaObject::invokeMethod(receiver, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // The loop ends early only when the application leaves its event loops:
  // no question can be answered any more.
  if (!finished) Cancel();
  worker.join();
  // What an early end left behind refers to the loop that is gone.
  QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
  if (error) std::rethrow_exception(error);
}

void WorkerRun::Cancel() {
  {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

void WorkerRun::Post(std::function<void()> fn) {
  if (OnUiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(
      receiver_.get(),
      [fn = std::move(fn)] {
        try {
          fn();
        } catch (...) {
          // Nothing may leave an event handler; a posted call has no one to
          // report to.
        }
      },
      Qt::QueuedConnection);
}

void WorkerRun::Call(const std::function<void()>& fn) {
  if (OnUiThread()) {
    fn();
    return;
  }
  auto pending = std::make_shared<Pending>();
  {
    const std::lock_guard lock(mutex_);
    if (cancelled_) throw rtl::Abort();
  }
  QMetaObject::invokeMethod(
      receiver_.get(),
      [this, pending, &fn] {
        {
          const std::lock_guard lock(mutex_);
          if (pending->abandoned) return;
          pending->started = true;
        }
        try {
          fn();
        } catch (...) {
          pending->error = std::current_exception();
        }
        {
          const std::lock_guard lock(mutex_);
          pending->done = true;
        }
        changed_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return pending->done || (cancelled_ && !pending->started); });
  if (!pending->done) {
    pending->abandoned = true;
    throw rtl::Abort();
  }
  lock.unlock();
  if (pending->error) std::rethrow_exception(pending->error);
}

}  // namespace app
