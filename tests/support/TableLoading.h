#pragma once
// The import page reads tables on a thread of their own: these start a
// reading and wait (within a limit) for its end on the window's thread.
#include <QSignalSpy>
#include <functional>

#include "FrameImportData.h"

namespace quillon::test {

// Runs start (a click, ImportFile) and, when it began a reading, waits for
// its end; true when a table was read whole.
inline bool WaitForLoad(TImportDataFrame& page, const std::function<void()>& start,
                        int milliseconds = 60000) {
  QSignalSpy finished(&page, &TImportDataFrame::LoadFinished);
  start();
  if (finished.isEmpty() && page.Loading()) finished.wait(milliseconds);
  return !finished.isEmpty() && finished.constFirst().constFirst().toBool();
}

inline bool LoadFile(TImportDataFrame& page, const QString& file) {
  return WaitForLoad(page, [&] { page.ImportFile(file); });
}

}  // namespace quillon::test
