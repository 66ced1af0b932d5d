#pragma once
// For tests of code that must not wait on a named pipe: the work runs on a
// thread of its own, and should it still run after the limit (an open or a
// read waiting for the other end), the pipe is opened from both ends, which
// releases such a wait, so the test fails instead of hanging.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

namespace quillon::test {

// True when work returned within limit; false when it had to be released.
inline bool FinishesWithin(const std::string& fifo, std::chrono::seconds limit,
                           const std::function<void()>& work) {
  std::future<void> done = std::async(std::launch::async, work);
  if (done.wait_for(limit) == std::future_status::ready) {
    done.get();
    return true;
  }
  // Opened for reading and writing, a pipe has both ends at once: a waiting
  // open returns, and a waiting read gets the end of the file when this
  // descriptor is closed.
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int both = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (both >= 0) ::close(both);
  }
  done.get();
  return false;
}

}  // namespace quillon::test
