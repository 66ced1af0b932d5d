#pragma once
// Hands calls made on a run's threads to the window's thread and waits for
// each, so at most one call per calling thread is pending. The window's thread
// never waits for those threads while a call of theirs is pending: before it
// waits for a run to end, Release lets the callers run their remaining calls
// themselves, away from every widget.
//
//   TRunHandOver handOver(window);
//   handOver.Run([&] { window.Show(progress); });  // on a worker: runs on the window's thread
//   handOver.Release();                            // on the window's thread, before joining
#include <functional>
#include <memory>

class QObject;

namespace quillon {

class TRunHandOver {
 public:
  // context: the object on whose thread the calls run. A call still queued
  // when the hand-over or the context is destroyed is dropped harmlessly.
  explicit TRunHandOver(QObject& context);
  ~TRunHandOver();
  TRunHandOver(const TRunHandOver&) = delete;
  TRunHandOver& operator=(const TRunHandOver&) = delete;

  // Runs fn on the context's thread and returns once it has run, rethrowing
  // what it threw. Once Release came, fn runs on the calling thread instead,
  // also when its call was queued before and not yet taken. Not to be called
  // on the context's thread.
  void Run(const std::function<void()>& fn);

  // The context's thread is about to wait for the calling threads. From now
  // on every call runs on the thread that makes it.
  void Release();

 private:
  struct TGate;
  QObject& Context;
  std::shared_ptr<TGate> Shared;
};

}  // namespace quillon
