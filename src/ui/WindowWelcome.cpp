/*
 * Lays out a modal greeting whose project link, citation and article link depend on the
 * TLinkConfig it is given. The constructor makes both link labels in any case, then places or
 * hides each according to whether its address is blank. Clicks on them go to OpenLink together
 * with LinkLog, and OK accepts the dialog.
 */
#include "WindowWelcome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Appearance.h"

namespace quillon {

namespace {

// Plain text keeps a configured citation containing "<" or "&" from being read as markup, which
// QLabel would otherwise try to detect.
QLabel* TextLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TWelcomeWindow::TWelcomeWindow(const TLinkConfig& links, QWidget* mainWindow) : QDialog(mainWindow) {
  setObjectName("WelcomeWindow");
  setWindowTitle("Welcome");
  setModal(true);

  QLabel* heading = TextLabel("Welcome to Quillon!", "Label1", this);
  QFont big = heading->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  heading->setFont(big);

  Label8 = new TLinkLabel(links.ProjectPageUrl, this);
  Label8->setObjectName("Label8");
  Label11 = new TLinkLabel(links.ArticleUrl, this);
  Label11->setObjectName("Label11");
  BOk = new QPushButton("OK", this);
  BOk->setObjectName("BOk");
  BOk->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(TextLabel(
      "Quillon is designed to estimate the noise level of large numerical datasets using Gaussian mixture "
      "models. All of the features (rows) of the dataset are automatically removed if they fall below the "
      "estimated noise level. This approach can be used to reduce the number of features in microarray or "
      "RNA-Seq experiment data, although the method is applicable to any dataset where large number of "
      "features was measured for any number of samples.   ",
      "Label2", this));
  // Without a configured address or citation their lines are left out rather
  // than shown as blanks.
  layout->addSpacing(6);
  // Trimmed for the test only: an address of nothing but spaces counts as blank, while the label
  // keeps the text as configured.
  if (!links.ProjectPageUrl.trimmed().isEmpty()) {
    layout->addWidget(TextLabel("For more information please visit the project website at:", "Label7", this));
    layout->addWidget(Label8);
    layout->addSpacing(6);
  } else {
    // The label is already a child of the window, so without hide() it would appear outside the
    // layout, in the top left corner.
    Label8->hide();
  }
  const bool citation = !links.Citation.trimmed().isEmpty(), article = !links.ArticleUrl.trimmed().isEmpty();
  // The lead-in appears once if either source exists. With a citation but no article address, the
  // citation follows it alone and Label11 is hidden.
  if (citation || article)
    layout->addWidget(TextLabel("Or read about the methodology it uses in:", "Label9", this));
  if (citation) layout->addWidget(TextLabel(links.Citation, "Label10", this));
  if (article)
    layout->addWidget(Label11);
  else
    Label11->hide();
  if (citation || article) layout->addSpacing(6);
  layout->addWidget(
      TextLabel("If you would experience any problems with the application please send us a "
                "report using menu option Help->Feedback.",
                "Label12", this));
  layout->addLayout(RightAlignedRow({BOk}));
  setMinimumWidth(520);

  connect(BOk, &QPushButton::clicked, this, &TWelcomeWindow::BOkClick);
  connect(Label8, &TLinkLabel::Clicked, this, &TWelcomeWindow::Label8Click);
  connect(Label11, &TLinkLabel::Clicked, this, &TWelcomeWindow::Label11Click);
}

void TWelcomeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnParent(this);
}

void TWelcomeWindow::BOkClick() { accept(); }
// The address is read back from the label's text, so that text must stay the bare address. LinkLog
// is read at the click, so SetLinkLog may be called after construction.
void TWelcomeWindow::Label8Click() { OpenLink(Label8->text(), LinkLog); }
void TWelcomeWindow::Label11Click() { OpenLink(Label11->text(), LinkLog); }

}  // namespace quillon
