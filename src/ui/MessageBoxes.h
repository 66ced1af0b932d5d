#pragma once
// The program's message boxes: one "OK" button, modal to the window they
// come from but never blocking the code that opens them, deleted when closed.
#include <QMessageBox>
#include <QString>

#include "fitting/FitData.h"

namespace quillon {

// Every box of the program carries the program's name as its title.
inline constexpr const char* BoxTitle = "Quillon";

// Opens the box over parent's window and returns at once.
QMessageBox* OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text, const QString& objectName);

// Input the program refuses (a file that is no table, a cell that is no
// number): a warning, besides the log line
// that says the same.
QMessageBox* ShowInputWarning(QWidget* parent, const QString& text);

// A step that failed for a reason of its own (no memory, an error of the
// system): a critical box, besides the log line.
QMessageBox* ShowFailure(QWidget* parent, const QString& text);

// A failure the caller goes on from only once the user has seen it: the box
// waits for its "OK".
void ExecMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text);

// Chosen columns that do not parse: the reason the log gives, and what can
// be done about it on the import page, as ShowInputWarning.
QMessageBox* ShowPreparationRefusal(QWidget* parent, const TPrepareOutcome& prepared);

// A question before something is given up ("ConfirmMessageBox"), waited
// for: buttons, the default one first. Returns the button chosen (Escape:
// the last of buttons).
QMessageBox::StandardButton AskBeforeDropping(QWidget* parent, const QString& question,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton);

}  // namespace quillon
