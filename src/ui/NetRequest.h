#pragma once
// Runs one network exchange on a thread of its own so the window that asked
// for it stays responsive, and hands the outcome back on the window's thread.
// Abandon() makes the exchange end within a second and drops its outcome.
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "QueuedCall.h"

namespace quillon {

class TNetRequest {
 public:
  TNetRequest() = default;
  TNetRequest(const TNetRequest&) = delete;
  TNetRequest& operator=(const TNetRequest&) = delete;
  // Waits for the abandoned exchange (it ends within a second; the wait gives
  // up after three), so no thread outlives the window.
  ~TNetRequest() {
    Abandon();
    if (Thread) Thread->wait(3000);
  }

  void Abandon() {
    if (Flag) Flag->store(true);
  }

  // work runs on the new thread with the abandon flag; done runs later on
  // receiver's thread with work's result, unless the request was abandoned
  // or receiver is gone.
  template <typename TResult>
  void Start(QObject* receiver, std::function<TResult(const std::atomic<bool>&)> work,
             std::function<void(const TResult&)> done) {
    Abandon();
    auto flag = std::make_shared<std::atomic<bool>>(false);
    Flag = flag;
    QPointer<QObject> guard(receiver);
    Thread = QThread::create([flag, guard, work = std::move(work), done = std::move(done)] {
      auto result = std::make_shared<TResult>(work(*flag));
      QueueCall(qApp, [flag, guard, done, result] {
        if (!flag->load() && guard) done(*result);
      });
    });
    QObject::connect(Thread, &QThread::finished, Thread, &QObject::deleteLater);
    Thread->start();
  }

 private:
  std::shared_ptr<std::atomic<bool>> Flag;
  QPointer<QThread> Thread;
};

}  // namespace quillon
