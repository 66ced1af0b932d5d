#pragma once
// Queues a call from any thread to the thread of a receiving object, as
// QMetaObject::invokeMethod(receiver, fn, Qt::QueuedConnection) does: fn runs
// there later, or is dropped with the receiver.
//
//   QueueCall(window, [window, line] { window->ShowLogLine(line); });
//
// Qt's event queue orders all the posting thread did before the post ahead
// of the call. A Qt built without ThreadSanitizer (Debian's) orders it with a
// futex that ThreadSanitizer cannot see, so in our ThreadSanitizer build the
// call states that order itself: the poster releases the receiver's address,
// the call (or its drop) acquires it first, and the posting itself (Qt
// building its slot object) is left out. Races of our own stay in view.
#include <QMetaObject>
#include <QObject>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUILLON_QUEUED_CALL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLON_QUEUED_CALL_TSAN 1
#endif
#endif
#ifdef QUILLON_QUEUED_CALL_TSAN
#include <sanitizer/tsan_interface.h>
// In the runtime, though GCC 12's header leaves them out.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace quillon {

#ifdef QUILLON_QUEUED_CALL_TSAN
namespace queued_call {

template <typename F>
class TOrdered {
 public:
  TOrdered(void* order, F fn) : Order(order), Fn(std::move(fn)) {}
  TOrdered(TOrdered&& other) noexcept : Order(std::exchange(other.Order, nullptr)), Fn(std::move(other.Fn)) {}
  TOrdered(const TOrdered&) = delete;
  TOrdered& operator=(const TOrdered&) = delete;
  TOrdered& operator=(TOrdered&&) = delete;
  // A call dropped with its receiver frees what the poster made.
  ~TOrdered() {
    if (Order != nullptr) __tsan_acquire(Order);
  }
  void operator()() {
    __tsan_acquire(Order);
    Fn();
  }

 private:
  void* Order;
  F Fn;
};

}  // namespace queued_call
#endif

template <typename F>
void QueueCall(QObject* receiver, F&& fn) {
#ifdef QUILLON_QUEUED_CALL_TSAN
  queued_call::TOrdered<std::decay_t<F>> ordered(receiver, std::forward<F>(fn));
  __tsan_release(receiver);
  __tsan_ignore_thread_begin();
  QMetaObject::invokeMethod(receiver, std::move(ordered), Qt::QueuedConnection);
  __tsan_ignore_thread_end();
#else
  QMetaObject::invokeMethod(receiver, std::forward<F>(fn), Qt::QueuedConnection);
#endif
}

}  // namespace quillon
