#pragma once
// The application object of the benchmarks that draw: offscreen unless a
// display was chosen, so that they run on a machine without one.
#include <QApplication>
#include <memory>

namespace quillon::bench {

// TApp: QApplication or a class of it, made with (argc, argv, extra...).
template <typename TApp = QApplication, typename... TExtra>
std::unique_ptr<TApp> DrawingApplication(TExtra... extra) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to both for its whole life.
  static int argc = 1;
  static char name[] = "quillon-bench";
  static char* argv[] = {name, nullptr};
  return std::make_unique<TApp>(argc, argv, extra...);
}

}  // namespace quillon::bench
