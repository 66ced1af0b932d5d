#pragma once
#include <QMainWindow>

namespace quillon {

// The program's only main window; it will host the wizard's pages.
class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit TMainWindow(QWidget* parent = nullptr);
};

}  // namespace quillon
