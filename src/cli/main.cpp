#include <signal.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>

#include "CliApp.h"
#ifdef QUILLON_CLI_FIGURES
#include "ChartFigureWriter.h"
#endif

namespace {

std::atomic<bool> Interrupted{false};
std::atomic<int> StopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

extern "C" void OnStopSignal(int signal) {
  StopSignal.store(signal);
  Interrupted.store(true);
}

// Ctrl-C, SIGTERM (a cancelled batch job) and SIGHUP (a closed terminal) ask
// the analysis to stop, so that it drops its unfinished result files. The
// handler then resets to the default, so a second such signal ends the
// program at once. Without SA_RESTART a call that waits in the system (an
// open of a pipe nobody writes to) returns at the signal instead of waiting
// on. A signal ignored from the start (nohup, a background job) stays ignored.
void CatchStopSignals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
  // A reader that went away (quillon-cli --json | head -c 10) makes the write
  // fail with EPIPE, which is reported and gives exit status 1, instead of
  // ending the program unreported.
  signal(SIGPIPE, SIG_IGN);
}

int StoppedStatus(int status) {
  if (status != quillon::cli::ExitInterrupted) return status;
  switch (StopSignal.load()) {
    case SIGTERM:
      return quillon::cli::ExitTerminated;
    case SIGHUP:
      return quillon::cli::ExitHangUp;
    default:
      return status;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // The user's number format: the decimal separator of input cells and log texts.
  std::setlocale(LC_ALL, "");
  CatchStopSignals();

#ifdef QUILLON_CLI_FIGURES
  const quillon::cli::TFigureWriter figures = quillon::cli::ChartFigureWriter();
  return StoppedStatus(quillon::cli::RunCli(argc, argv, stdout, stderr, &Interrupted, &figures));
#else
  return StoppedStatus(quillon::cli::RunCli(argc, argv, stdout, stderr, &Interrupted));
#endif
}
