#include "RunHandOver.h"

#include <QObject>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "QueuedCall.h"

namespace quillon {

struct TRunHandOver::TGate {
  std::mutex Lock;
  std::condition_variable Changed;
  bool Released = false;
};

namespace {

// One call, shared by the queued delivery and the caller: the side that takes
// it runs the task; the record outlives both.
struct TCall {
  bool Taken = false;
  bool Done = false;
  std::exception_ptr Error;
};

}  // namespace

TRunHandOver::TRunHandOver(QObject& context) : Context(context), Shared(std::make_shared<TGate>()) {}

TRunHandOver::~TRunHandOver() = default;

void TRunHandOver::Run(const std::function<void()>& fn) {
  auto gate = Shared;
  auto call = std::make_shared<TCall>();
  std::unique_lock<std::mutex> lock(gate->Lock);
  if (!gate->Released) {
    // The task is reached through the caller's fn, which lives until this
    // call returns; the delivery runs it only when it takes the call first.
    const std::function<void()>* task = &fn;
    QueueCall(&Context, [gate, call, task] {
      {
        std::lock_guard<std::mutex> guard(gate->Lock);
        if (call->Taken) return;
        call->Taken = true;
      }
      try {
        (*task)();
      } catch (...) {
        call->Error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> guard(gate->Lock);
        call->Done = true;
      }
      gate->Changed.notify_all();
    });
    gate->Changed.wait(lock, [&] { return call->Done || (gate->Released && !call->Taken); });
  }
  if (call->Done) {
    if (call->Error) std::rethrow_exception(call->Error);
    return;
  }
  call->Taken = true;
  lock.unlock();
  fn();
}

void TRunHandOver::Release() {
  {
    std::lock_guard<std::mutex> guard(Shared->Lock);
    Shared->Released = true;
  }
  Shared->Changed.notify_all();
}

}  // namespace quillon
