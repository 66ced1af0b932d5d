#include "run/ThreadQueue.h"

namespace quillon {

TConsumerThread::TConsumerThread(TBlockingQueue<TProc>& queue)
    : Queue(queue), Thread([this] { Execute(); }) {}

TConsumerThread::~TConsumerThread() { Join(); }

void TConsumerThread::Terminate() {
  if (Terminated.exchange(true)) return;
  // The end item runs on whichever consumer takes it, so it wakes the queue's
  // waiters: this thread may be blocked on the empty queue and must see its
  // flag without having to take one more item.
  Queue.ForceEnqueue([finished = QueueFinished, queue = &Queue] {
    *finished = true;
    queue->Wake();
  });
}

void TConsumerThread::Join() {
  if (Thread.joinable()) Thread.join();
}

void TConsumerThread::Execute() {
  try {
    while (!*QueueFinished) {
      std::optional<TProc> item = Queue.DequeueUnless(*QueueFinished);
      if (!item) break;
      (*item)();
    }
  } catch (...) {
    Error = std::current_exception();
  }
}

}  // namespace quillon
