/*
 * Builds the modal dialog of credits, logos and citation from the configured texts, dropping those
 * that are blank. The constructor lays everything out once, and FormCreate then puts the version
 * into the name label. Clicks on the two link labels open the project page or a mail to the
 * contact address, both reported through the log given to SetLinkLog.
 */
#include "WindowAbout.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "Appearance.h"
#include "ProgramVersion.h"

namespace quillon {

namespace {

QLabel* Logo(const char* resource, const char* name, QWidget* parent) {
  QSvgRenderer renderer(QString(":/logos/%1.svg").arg(resource));
  QPixmap pixmap(72, 72);
  // A new pixmap's content is undefined, so it is cleared before the logo is drawn over it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  // Ended before the label takes the pixmap, because a pixmap must not be handed on while a
  // painter is still active on it.
  painter.end();
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(pixmap);
  return label;
}

QLabel* Value(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Configured text is shown literally: an angle bracket in it is not read as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TAboutWindow::TAboutWindow(const TLinkConfig& links, QWidget* mainWindow)
    : QDialog(mainWindow), Links(links) {
  setObjectName("AboutWindow");
  setWindowTitle("About");
  setModal(true);
  // Only the system menu (with its close item) on the title bar.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  AppName = new TLinkLabel({}, this);
  AppName->setObjectName("AppName");
  Label3 = new TLinkLabel(links.ContactMailAddress, this);
  Label3->setObjectName("Label3");
  Citation = new QPlainTextEdit(links.Citation, this);
  Citation->setObjectName("MemoCitation");
  Citation->setReadOnly(true);
  Citation->setMaximumHeight(90);
  Citation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* grid = new QGridLayout;
  int row = 0;
  // A credit without a configured value is left out rather than shown blank.
  auto add = [&](const char* caption, QWidget* value, const QString& text) {
    if (text.trimmed().isEmpty()) {
      // The value is already a child of the dialog. Left visible but in no layout, it would appear
      // at the dialog's top left corner over the other widgets.
      value->hide();
      return;
    }
    grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignTop);
    // The row advances only when a credit is added, so a skipped one leaves no gap.
    grid->addWidget(value, row++, 1, Qt::AlignTop);
  };
  // The text here only passes the blank check; what the label shows is set by FormCreate.
  add("Application:", AppName, "Quillon");
  add("Authors:", Value(links.Authors, this), links.Authors);
  add("Institution:", Value(links.Institution, this), links.Institution);
  add("Contact:", Label3, links.ContactMailAddress);
  add("Acknowlegment:", Value(links.Acknowledgment, this), links.Acknowledgment);
  grid->setColumnStretch(1, 1);

  auto* logos = new QVBoxLayout;
  logos->addWidget(Logo("QuillonLogo", "Logo1", this));
  logos->addWidget(Logo("MixtureMark", "Logo2", this));
  logos->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(logos);
  top->addSpacing(10);
  top->addLayout(grid, 1);

  auto* close = new QPushButton("OK", this);
  close->setObjectName("BOk");

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  if (!links.Citation.trimmed().isEmpty()) {
    layout->addWidget(new QLabel("For citation please use:", this));
    layout->addWidget(Citation);
  } else {
    Citation->hide();
  }
  layout->addLayout(RightAlignedRow({close}));
  setMinimumWidth(500);

  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(AppName, &TLinkLabel::Clicked, this, &TAboutWindow::AppNameClick);
  connect(Label3, &TLinkLabel::Clicked, this, &TAboutWindow::Label3Click);
  FormCreate();
}

void TAboutWindow::FormCreate() { AppName->setText("Quillon " QUILLON_SHORT_VERSION); }

void TAboutWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnParent(this);
}

// Links is the dialog's own copy, so the configuration passed to the constructor need not outlive
// it.
void TAboutWindow::AppNameClick() { OpenLink(Links.ProjectPageUrl, LinkLog); }
void TAboutWindow::Label3Click() { OpenLink("mailto:" + Links.ContactMailAddress, LinkLog); }

}  // namespace quillon
