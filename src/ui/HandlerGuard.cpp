#include "HandlerGuard.h"

#include <exception>
#include <new>

#include "Appearance.h"
#include "MessageBoxes.h"

namespace quillon {

bool RunGuarded(QWidget* parent, const QString& action, const std::function<void(const QString&)>& log,
                const std::function<void()>& handler) {
  QString reason;
  try {
    handler();
    return true;
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::exception& error) {
    reason = QString::fromLocal8Bit(error.what());
  } catch (...) {
    reason = "unknown error";
  }
  const QString text = action + " failed: " + reason;
  // Logging or showing the box may fail in turn when memory ran out; the
  // program still goes on.
  try {
    log("   Error: " + text);
    ShowFailure(parent, Tr("%1 failed: %2.").arg(Tr(action), Tr(reason)));
  } catch (...) {
  }
  return false;
}

}  // namespace quillon
