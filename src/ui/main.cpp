#include <QApplication>

#include "WindowMain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessel");
  QApplication::setApplicationDisplayName("Tessel");
  quillon::TMainWindow window;
  window.show();
  return QApplication::exec();
}
