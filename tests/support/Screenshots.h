#pragma once
// Pictures of windows for a person to look at. `make screenshots` runs the
// cases that take them with QUILLON_SCREENSHOTS naming the folder; the test
// runs skip those cases, since a written picture proves nothing, and cases
// that check a page write their pictures only then (KeepScreenshot).
#include <QDir>
#include <QFile>
#include <QString>
#include <QTest>

namespace quillon::test {

inline QString ScreenshotFolder() { return qEnvironmentVariable("QUILLON_SCREENSHOTS"); }

// name inside the screenshot folder, which is made when missing.
inline QString ScreenshotPath(const QString& name) {
  QDir().mkpath(ScreenshotFolder());
  return ScreenshotFolder() + "/" + name;
}

// Under `make screenshots`, saves picture (a QImage or QPixmap) as name in the
// screenshot folder; in a test run it writes nothing. False only when asked
// to save and the saving failed.
template <typename TPicture>
bool KeepScreenshot(const TPicture& picture, const QString& name) {
  return ScreenshotFolder().isEmpty() || picture.save(ScreenshotPath(name));
}

// The same for a figure file written elsewhere: copied in as name.
inline bool KeepScreenshotFile(const QString& file, const QString& name) {
  if (ScreenshotFolder().isEmpty()) return true;
  QFile::remove(ScreenshotPath(name));
  return QFile::copy(file, ScreenshotPath(name));
}

}  // namespace quillon::test

// Skips the calling Qt Test function outside `make screenshots`.
#define QUILLON_SCREENSHOTS_ONLY()                                     \
  do {                                                                 \
    if (quillon::test::ScreenshotFolder().isEmpty())                   \
      QSKIP("pictures for a person to look at: run make screenshots"); \
  } while (false)
