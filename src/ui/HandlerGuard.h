#pragma once
// A window handler that calls the library runs through here: whatever it
// throws (a lack of memory, a reader's error) is written to the log with its
// reason and shown in a box, and the program goes on, where an exception
// through the toolkit's event loop would end it.
#include <QString>
#include <functional>

class QWidget;

namespace quillon {

// Runs handler. When it throws, logs "   Error: " + action + " failed: " +
// the reason through log, opens a box over parent saying the same, and
// returns false.
bool RunGuarded(QWidget* parent, const QString& action, const std::function<void(const QString&)>& log,
                const std::function<void()>& handler);

}  // namespace quillon
