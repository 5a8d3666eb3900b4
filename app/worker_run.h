#pragma once
// Long work off the user-interface thread: the work runs on a thread of its
// own while the interface thread goes on handling events, and the work's
// calls into the interface (log lines, questions) are carried over to it.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace app {

// True on the thread that runs the application's event loop.
bool OnUiThread();

class WorkerRun {
 public:
  WorkerRun();
  ~WorkerRun();
  WorkerRun(const WorkerRun&) = delete;
  WorkerRun& operator=(const WorkerRun&) = delete;

  // Called on the interface thread: runs work on a new thread and returns
  // when it has ended, processing the interface thread's events meanwhile,
  // as a modal dialog does. What work raises is raised here. When the
  // application leaves its event loops first, questions still to come are
  // refused (rtl::Abort on the worker) and the work is waited for.
  void Run(const std::function<void()>& work);

  // From any thread: runs fn on the interface thread later, in the order of
  // posting; at once when already there.
  void Post(std::function<void()> fn);
  // From any thread: runs fn on the interface thread and waits for it; what
  // fn raises is raised here. A worker whose run is being torn down gets
  // rtl::Abort instead.
  void Call(const std::function<void()>& fn);

 private:
  struct Pending;
  void Cancel();

  // Lives on the interface thread; what is posted to it dies with it.
  std::unique_ptr<QObject> receiver_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
};

}  // namespace app
