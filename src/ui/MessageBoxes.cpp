#include "MessageBoxes.h"

namespace quillon {

QMessageBox* OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text, const QString& objectName) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  // Box texts quote file names, table cells and replies: never markup.
  box->setTextFormat(Qt::PlainText);
  box->setObjectName(objectName);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}

QMessageBox* ShowInputWarning(QWidget* parent, const QString& text) {
  return OpenMessageBox(parent, QMessageBox::Warning, BoxTitle, text, "InputMessageBox");
}

QMessageBox* ShowFailure(QWidget* parent, const QString& text) {
  return OpenMessageBox(parent, QMessageBox::Critical, BoxTitle, text, "FailureMessageBox");
}

void ExecMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, BoxTitle, text, QMessageBox::Ok, parent);
  // The texts quote paths the user typed or the disk gave.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace quillon
