/*
 * Builds the message boxes in two ways. OpenMessageBox creates a box on the heap, opens it and
 * returns while it is still showing; ShowInputWarning, ShowFailure and ShowPreparationRefusal all
 * end there. ExecMessageBox and AskBeforeDropping keep the box on the stack and wait in exec, for
 * callers that may go on only after the user has answered.
 */
#include "MessageBoxes.h"

#include "Appearance.h"
#include "CellText.h"

namespace quillon {

// The returned pointer is valid only until the box is closed, because closing deletes it; a caller
// that keeps it longer needs a QPointer.
QMessageBox* OpenMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                            const QString& text, const QString& objectName) {
  auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
  // Box texts quote file names, table cells and replies: never markup.
  box->setTextFormat(Qt::PlainText);
  // The object name tells the kinds of box apart in a lookup with findChild, since the title and
  // the button are the same for several of them.
  box->setObjectName(objectName);
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() makes the box modal to its window and returns at once, while exec() would hold the
  // caller in a nested event loop.
  box->open();
  return box;
}

QMessageBox* ShowInputWarning(QWidget* parent, const QString& text) {
  return OpenMessageBox(parent, QMessageBox::Warning, BoxTitle, text, "InputMessageBox");
}

QMessageBox* ShowFailure(QWidget* parent, const QString& text) {
  return OpenMessageBox(parent, QMessageBox::Critical, BoxTitle, text, "FailureMessageBox");
}

// The box lives on the stack, so it must not get WA_DeleteOnClose. Other events are still handled
// while exec waits, so the caller's state can change before this returns.
void ExecMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, BoxTitle, text, QMessageBox::Ok, parent);
  // The texts quote paths the user typed or the disk gave.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Shows the bare problem when there is no single cell to correct, and otherwise adds advice that
// depends on whether the cell is missing or unreadable.
QMessageBox* ShowPreparationRefusal(QWidget* parent, const TPrepareOutcome& prepared) {
  const QString problem = CellToString(prepared.Problem);
  // A negative BadRow means that no cell is to blame, and with Thousands set the advice about a
  // cell is left out too; the box then holds the problem and a full stop.
  if (prepared.BadRow < 0 || prepared.Thousands) return ShowInputWarning(parent, problem + ".");
  // The text is a heading, the problem on the next line, then a blank line and the advice. The
  // option's label is translated on its own and put in for %1, so the advice quotes it in the
  // language of the interface.
  return ShowInputWarning(
      parent,
      Tr("Invalid data format.") + "\n" + problem + ".\n\n" +
          (prepared.BadIsMissing
               ? Tr("Check \"%1\" to leave the rows with missing values out of the fitting, or fill in "
                    "the cell.")
                     .arg(Tr("Skip rows with missing values"))
               : Tr("Correct the cell in the table, or leave its column out of the data columns.")));
}

// Blocks until the user answers, because the caller needs the choice before it gives anything up.
QMessageBox::StandardButton AskBeforeDropping(QWidget* parent, const QString& question,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
  QMessageBox box(QMessageBox::Question, BoxTitle, question, buttons, parent);
  box.setObjectName("ConfirmMessageBox");
  // Enter picks this button, so the caller should pass the choice that loses nothing.
  box.setDefaultButton(defaultButton);
  // With standard buttons exec returns the value of the button as an int, so the cast is exact;
  // adding a custom button to this box would break that.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace quillon
