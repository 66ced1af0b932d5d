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
static_assert(std::atomic<bool>::is_always_lock_free, "the SIGINT handler may only touch a lock-free flag");

extern "C" void OnInterrupt(int) { Interrupted.store(true); }

}  // namespace

int main(int argc, char* argv[]) {
  // The user's number format: the decimal separator of input cells and log texts.
  std::setlocale(LC_ALL, "");

  // The first Ctrl-C asks the analysis to stop; the handler then resets to the
  // default, so a second Ctrl-C ends the program at once.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);

#ifdef QUILLON_CLI_FIGURES
  const quillon::cli::TFigureWriter figures = quillon::cli::ChartFigureWriter();
  return quillon::cli::RunCli(argc, argv, stdout, stderr, &Interrupted, &figures);
#else
  return quillon::cli::RunCli(argc, argv, stdout, stderr, &Interrupted);
#endif
}
