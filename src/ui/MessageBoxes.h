#pragma once
// The program's message boxes: one "OK" button, modal to the window they
// come from but never blocking the code that opens them, deleted when closed.
#include <QMessageBox>
#include <QString>

namespace quillon {

// Opens the box over parent's window and returns at once.
QMessageBox* OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text, const QString& objectName);

// Input the program refuses (a file that is no table, a cell that is no
// number): a warning under the application's name, besides the log line
// that says the same.
QMessageBox* ShowInputWarning(QWidget* parent, const QString& text);

}  // namespace quillon
