#pragma once
// Pictures of windows for a person to look at. `make screenshots` runs the
// cases that take them with QUILLON_SCREENSHOTS naming the folder; the test
// runs skip those cases, since a written picture proves nothing.
#include <QDir>
#include <QString>
#include <QTest>

namespace quillon::test {

inline QString ScreenshotFolder() { return qEnvironmentVariable("QUILLON_SCREENSHOTS"); }

// name inside the screenshot folder, which is made when missing.
inline QString ScreenshotPath(const QString& name) {
  QDir().mkpath(ScreenshotFolder());
  return ScreenshotFolder() + "/" + name;
}

}  // namespace quillon::test

// Skips the calling Qt Test function outside `make screenshots`.
#define QUILLON_SCREENSHOTS_ONLY()                                     \
  do {                                                                 \
    if (quillon::test::ScreenshotFolder().isEmpty())                   \
      QSKIP("pictures for a person to look at: run make screenshots"); \
  } while (false)
