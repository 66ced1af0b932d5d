/*
 * Collects a message, has it checked, and sends it through the request handling of TNetWindow. The
 * chosen type sets the guidance text and whether a priority can be picked. Button9Click turns the
 * fields into a form and either shows the warning it gets back or starts the request, whose result
 * arrives in Sent. Sent logs the outcome, shows a box and emits SendFinished; only a delivered
 * message closes the window and clears the fields.
 */
#include "WindowFeedback.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Appearance.h"

namespace quillon {

namespace {

// What changes with the message type: the guidance, the least height of its label in pixels, and
// whether the priority can be chosen.
struct TTypeText {
  const char* Description;
  int Height;
  bool Priority;
};

// Indexed by the position in BugMsgType, so the order must match the items added there: bug,
// feature, plain message.
const TTypeText TypeTexts[] = {
    {"Please describe what is the nature of the problem, if there were any messages received during the time "
     "of issue please include them. If the problem can be recreated please describe what steps are required:",
     43, true},
    {"Please describe precisely the feature you would like to be added and a suggested usage of it:", 30,
     true},
    {"Message to the author:", 15, false},
};

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression.
template <typename TWidget>
TWidget* Named(TWidget* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

// The widgets are created without a parent; the layout installed on the window adopts them. The
// signals are connected only after that, when every widget the slots use exists.
TFeedbackWindow::TFeedbackWindow(QWidget* over) : TNetWindow(over, "Sending...", TOnClose::Finish) {
  setObjectName("FeedbackWindow");
  setWindowTitle("Feedback");
  resize(520, 520);

  BugMsgType = Named(new QComboBox, "BugMsgType");
  BugMsgType->addItems({"Bug report", "Feature suggestion", "Standard message"});
  PriorityLabel = Named(new QLabel("Priority:"), "PriorityLabel");
  BugPriority = Named(new QComboBox, "BugPriority");
  BugPriority->addItems({"Low", "Moderate", "High"});
  BugPriority->setCurrentIndex(1);
  BugTitle = Named(new QLineEdit, "BugTitle");
  BugDescLabel = Named(new QLabel, "BugDescLabel");
  BugDescLabel->setWordWrap(true);
  BugDescLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  BugMessage = Named(new QPlainTextEdit, "BugMessage");

  auto* head = new QGridLayout;
  head->addWidget(new QLabel("Type:"), 0, 0);
  head->addWidget(BugMsgType, 0, 1);
  head->addWidget(PriorityLabel, 0, 2, Qt::AlignRight);
  head->addWidget(BugPriority, 0, 3);
  head->addWidget(new QLabel("Message Title:"), 1, 0);
  head->addWidget(BugTitle, 1, 1, 1, 3);
  head->setColumnStretch(1, 1);

  BugName = Named(new QLineEdit, "BugName");
  BugEmail = Named(new QLineEdit, "BugEmail");
  auto* contact = Named(new QGroupBox("Contact data (optional)"), "ContactGroup");
  auto* contactLayout = new QGridLayout(contact);
  contactLayout->addWidget(new QLabel("Name:"), 0, 0);
  contactLayout->addWidget(BugName, 0, 1);
  contactLayout->addWidget(new QLabel("Email:"), 1, 0);
  contactLayout->addWidget(BugEmail, 1, 1);

  LinkIntro = Named(new QLabel("For additional information please visit the bug reporting website at:"),
                    "LabelLinkIntro");
  LinkIntro->setWordWrap(true);
  Label1 = Named(new TLinkLabel, "Label1");
  Label1->setStyleSheet("color: palette(link);");

  Button9 = Named(new QPushButton("Send"), "Button9");
  Button10 = Named(new QPushButton("Clear"), "Button10");
  Button1 = Named(new QPushButton("Close"), "Button1");
  auto* buttons = new QHBoxLayout;
  // The indicator belongs to the base class; this window only gives it a place in the button row.
  buttons->addWidget(WaitIndicator);
  buttons->addStretch();
  buttons->addWidget(Button9);
  buttons->addWidget(Button10);
  buttons->addWidget(Button1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(BugDescLabel);
  layout->addWidget(BugMessage, 1);
  layout->addWidget(contact);
  layout->addWidget(LinkIntro);
  layout->addWidget(Label1);
  layout->addLayout(buttons);

  connect(BugMsgType, &QComboBox::currentIndexChanged, this, &TFeedbackWindow::BugMsgTypeChange);
  connect(Button9, &QPushButton::clicked, this, &TFeedbackWindow::Button9Click);
  connect(Button10, &QPushButton::clicked, this, &TFeedbackWindow::Button10Click);
  connect(Button1, &QPushButton::clicked, this, &TFeedbackWindow::Button1Click);
  connect(Label1, &TLinkLabel::Clicked, this, &TFeedbackWindow::Label1Click);
  // The combo box took its first item before the signal was connected, so the texts for that item
  // are set by hand.
  BugMsgTypeChange(0);
}

void TFeedbackWindow::Shown() {
  // Read here and not in the constructor, so the line reflects the configuration at the time of
  // this call.
  const QString page = QString::fromStdString(Config().Get("FeedbackPageUrl")).trimmed();
  Label1->setText(page);
  // Without a configured page its line is left out rather than pointing at a blank.
  LinkIntro->setVisible(!page.isEmpty());
  Label1->setVisible(!page.isEmpty());
}

void TFeedbackWindow::BugMsgTypeChange(int index) {
  // An index outside the table falls back to the first entry, for example the -1 a combo box
  // reports when nothing is selected.
  const TTypeText& type = TypeTexts[index >= 0 && index < 3 ? index : 0];
  BugDescLabel->setText(Tr(type.Description));
  BugDescLabel->setMinimumHeight(type.Height);
  PriorityLabel->setEnabled(type.Priority);
  // Disabling keeps the selected priority, so it is back in force when the user returns to a type
  // that has one.
  BugPriority->setEnabled(type.Priority);
}

void TFeedbackWindow::changeEvent(QEvent* event) {
  TNetWindow::changeEvent(event);
  // The guidance of the chosen type follows the language.
  if (event->type() == QEvent::LanguageChange) BugMsgTypeChange(BugMsgType->currentIndex());
}

void TFeedbackWindow::SetWaiting(bool waiting) {
  TNetWindow::SetWaiting(waiting);
  // With "Send" off, a second click cannot start another sending, and with "Clear" off the fields
  // stay as they were sent. "Close" stays usable, since a sending may outlast the window.
  Button9->setEnabled(!waiting);
  Button10->setEnabled(!waiting);
}

void TFeedbackWindow::Button9Click() {
  net::TFeedbackForm form;
  // The item's position is cast straight to the enumeration, so the order of the items must follow
  // its values.
  form.Type = static_cast<net::TFeedbackType>(BugMsgType->currentIndex());
  form.Priority = BugPriority->currentIndex();
  form.Title = BugTitle->text().toStdString();
  form.Message = BugMessage->toPlainText().toStdString();
  form.Name = BugName->text().toStdString();
  form.Email = BugEmail->text().toStdString();
  const net::TPreparedFeedback prepared = net::PrepareFeedback(form);
  // A warning ends the attempt before any request starts. The fields are untouched, so the user
  // can correct them and send again.
  if (!prepared.Warning.empty()) {
    ShowNetMessage(this, QMessageBox::Warning, QString::fromStdString(prepared.Warning));
    return;
  }
  // The request holds its own copy of the prepared form, because the local one is gone when this
  // method returns while the sending may still be running.
  StartRequest<net::TSendResult>(
      [ready = prepared.Form](const net::TServiceConfig& config, const net::TTransferOptions& options) {
        return net::SendFeedback(config, ready, options);
      },
      [this](const net::TSendResult& result) { Sent(result); });
}

void TFeedbackWindow::Sent(const net::TSendResult& result) {
  // The window may have been closed while the request went on: the box then
  // goes to the main window.
  if (result.Ok) {
    emit LogLines({"Feedback: Message was send"});
    // Closed before the box appears, which is why the box is given BoxParent() and not this
    // window.
    close();
    Button10Click();
    // "send", not "sent": the texts the program has always shown.
    ShowNetMessage(BoxParent(), QMessageBox::Information, "Message was send");
  } else {
    emit LogLines({"Feedback: Message could not be send", "   " + QString::fromStdString(result.Error)});
    // The fields are kept after a failure, so the message can be sent again without retyping it.
    ShowNetMessage(isVisible() ? this : BoxParent(), QMessageBox::Critical, "Message could not be send");
  }
  // Emitted last on both paths, when the log lines are out and the fields of a delivered message
  // are already cleared.
  emit SendFinished(result.Ok);
}

// Clears the typed text only; the type and the priority keep their selection.
void TFeedbackWindow::Button10Click() {
  BugTitle->clear();
  BugMessage->clear();
  BugName->clear();
  BugEmail->clear();
}

void TFeedbackWindow::Button1Click() { close(); }

void TFeedbackWindow::Label1Click() {
  // The label's text is itself the address, and it is empty when no page is configured.
  if (!Label1->text().isEmpty()) emit LinkRequested(Label1->text());
}

}  // namespace quillon
