#include "WindowMain.h"

namespace quillon {

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("MainWindow");
  setWindowTitle("Quillon ver. 2.2 Win32  (28.02.16)");
  resize(734, 474);
}

}  // namespace quillon
