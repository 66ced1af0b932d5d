#include "Appearance.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTabBar>
#include <QToolButton>
#include <QTranslator>
#include <QWidget>
#include <cstring>

#include "PolishTexts.h"

namespace quillon {

namespace {

struct TStyleEntry {
  const char* Name;      // in the settings window's list
  const char* Resource;  // the colour file under :/styles
  int IconSet;
};
const TStyleEntry Styles[StyleCount] = {
    {"Diamond", "Diamond", 3},    {"Jet", "Jet", 1},
    {"Luna", "Luna", 2},          {"SmokeyQuartzBeige", "SmokeyQuartzBeige", 3},
    {"OS Default", "Windows", 2},
};

const char* const SetNames[3] = {"Bright", "Medium", "Dark"};
const char* const IconRoles[IconsPerSet] = {"MenuInput", "MenuSettings", "MenuMixture", "MenuResults",
                                            "MenuLog",   "MenuAnalyze",  "MenuHelp"};
// Line colour and accent colour of each set: light lines for dark looks, dark
// lines for light looks.
const char* const SetColours[3][2] = {{"#F4F7FA", "#6CC4F5"}, {"#3F5F7E", "#D9822B"}, {"#1E2833", "#1F63A8"}};

// Targets of a set's first six icons; the seventh is the help image.
const char* const IconTargets[IconsPerSet - 1] = {"SideMenuItem1", "SideMenuItem2", "SideMenuItem3",
                                                  "SideMenuItem4", "SideMenuLog",   "BNewAnalysis"};

bool ValidStyle(int style) { return style >= 0 && style < StyleCount; }

QString ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The texts of the program go through Qt's translation machinery under this
// context: a translator fed by the table above answers for Polish, and every
// widget, made before or after the choice, is translated when the language
// changes (QEvent::LanguageChange) or when it is first polished for display.
constexpr const char* TextContext = "Quillon";

// "&" marks a key (mnemonic) and "&&" a literal ampersand; the table holds
// the texts without marks.
QString WithoutMnemonic(QString text) {
  text.replace("&&", QString(QChar(0x1)));
  text.remove('&');
  text.replace(QChar(0x1), "&");
  return text;
}

class TPolishTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char* disambiguation,
                    int n) const override {
    (void)disambiguation;
    (void)n;
    if (context == nullptr || std::strcmp(context, TextContext) != 0 || source == nullptr) return {};
    const QString english = QString::fromUtf8(source);
    const QString polish = PolishEntry(WithoutMnemonic(english));
    if (polish.isEmpty()) return {};
    // A text with a key keeps one: the Polish text's own mark, else its
    // first letter.
    if (!QString(english).remove("&&").contains('&')) return WithoutMnemonic(polish);
    return polish.contains('&') ? polish : "&" + polish;
  }
  bool isEmpty() const override { return false; }
};

TPolishTranslator& PolishTranslator() {
  static TPolishTranslator translator;
  return translator;
}

// Qt's own texts (the file dialog's fields, a message box's standard
// buttons) in Polish, where the system carries Qt's translations; null
// without them.
QTranslator* QtPolishTranslator() {
  static QTranslator translator;
  static const bool loaded = translator.load("qtbase_pl", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return loaded ? &translator : nullptr;
}
bool PolishActive = false;

// A side menu entry is narrow: a caption that does not fit on one line under
// its icon is broken at its last blank rather than cut in the middle.
QString FittedToolCaption(const QAbstractButton* button, const QString& text) {
  const auto* tool = qobject_cast<const QToolButton*>(button);
  if (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonTextUnderIcon || text.contains('\n'))
    return text;
  const int room = tool->width() - 8;
  const qsizetype blank = text.lastIndexOf(' ');
  if (blank < 0 || tool->fontMetrics().horizontalAdvance(text) <= room) return text;
  return text.left(blank) + "\n" + text.mid(blank + 1);
}

// One text slot of an object. The English text the program set is kept in a
// property together with the text shown for it; a slot whose text the program
// changed since is translated from its new text.
template <typename TGet, typename TSet, typename TFit>
void Translate(QObject* object, const char* slot, TGet get, TSet set, TFit fit) {
  const QByteArray key = QByteArray("quillonEnglish_") + slot;
  const QByteArray shownKey = QByteArray("quillonShown_") + slot;
  const QString current = get();
  const QVariant stored = object->property(key);
  const QString english =
      stored.isValid() && current == object->property(shownKey).toString() ? stored.toString() : current;
  const QString shown = fit(QCoreApplication::translate(TextContext, english.toUtf8().constData()));
  if (shown != current) set(shown);
  object->setProperty(key, shown == english ? QVariant() : QVariant(english));
  object->setProperty(shownKey, shown == english ? QVariant() : QVariant(shown));
}

QString AsIs(const QString& text) { return text; }

void TranslateAction(QAction* action) {
  Translate(
      action, "text", [&] { return action->text(); }, [&](const QString& t) { action->setText(t); }, AsIs);
}

void TranslateWidget(QWidget* w) {
  if (!w->toolTip().isEmpty())
    Translate(
        w, "toolTip", [&] { return w->toolTip(); }, [&](const QString& t) { w->setToolTip(t); }, AsIs);
  if (w->isWindow() && !w->windowTitle().isEmpty())
    Translate(
        w, "windowTitle", [&] { return w->windowTitle(); }, [&](const QString& t) { w->setWindowTitle(t); },
        AsIs);
  if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->placeholderText().isEmpty())
    Translate(
        w, "placeholderText", [&] { return edit->placeholderText(); },
        [&](const QString& t) { edit->setPlaceholderText(t); }, AsIs);
  if (auto* button = qobject_cast<QAbstractButton*>(w))
    Translate(
        w, "text", [&] { return button->text(); }, [&](const QString& t) { button->setText(t); },
        [&](const QString& t) { return FittedToolCaption(button, t); });
  else if (auto* label = qobject_cast<QLabel*>(w))
    Translate(
        w, "text", [&] { return label->text(); }, [&](const QString& t) { label->setText(t); }, AsIs);
  else if (auto* group = qobject_cast<QGroupBox*>(w))
    Translate(
        w, "title", [&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); }, AsIs);
  else if (auto* combo = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < combo->count(); ++i)
      Translate(
          w, QByteArray::number(i).constData(), [&] { return combo->itemText(i); },
          [&](const QString& t) { combo->setItemText(i, t); }, AsIs);
  else if (auto* tabs = qobject_cast<QTabBar*>(w))
    for (int i = 0; i < tabs->count(); ++i)
      Translate(
          w, QByteArray::number(i).constData(), [&] { return tabs->tabText(i); },
          [&](const QString& t) { tabs->setTabText(i, t); }, AsIs);
  else if (auto* menu = qobject_cast<QMenu*>(w)) {
    Translate(
        w, "title", [&] { return menu->title(); }, [&](const QString& t) { menu->setTitle(t); }, AsIs);
    for (QAction* action : menu->actions()) TranslateAction(action);
  } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
    for (QAction* action : bar->actions())
      if (!action->menu()) TranslateAction(action);
  }
}

// Translates every widget when the language changes and each new widget
// when it is first polished, so windows made after the choice speak it too.
class TTextTranslator : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LanguageChange || (event->type() == QEvent::Polish && PolishActive))
      if (watched->isWidgetType()) TranslateWidget(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
  }
};

void EnsureTextTranslator() {
  static TTextTranslator* filter = nullptr;
  if (filter != nullptr) return;
  filter = new TTextTranslator;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
}

QPixmap HelpPixmap(const QIcon& icon) { return icon.pixmap(18, 18); }

}  // namespace

QStringList StyleNames() {
  QStringList names;
  for (const TStyleEntry& s : Styles) names << s.Name;
  return names;
}

int IconSetOfStyle(int style) { return ValidStyle(style) ? Styles[style].IconSet : 0; }

QMap<QString, QString> StyleColours(int style) {
  QMap<QString, QString> colours;
  if (!ValidStyle(style) || style == NativeStyle) return colours;
  const QString text = ReadResource(QString(":/styles/%1.colours").arg(Styles[style].Resource));
  for (const QString& line : text.split('\n')) {
    const QString trimmed = line.trimmed();
    const int colon = trimmed.indexOf(':');
    if (trimmed.isEmpty() || trimmed.startsWith('#') || colon < 0) continue;
    colours.insert(trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed());
  }
  return colours;
}

QString StyleSheetText(int style) {
  const QMap<QString, QString> colours = StyleColours(style);
  if (colours.isEmpty()) return {};
  QString sheet = ReadResource(":/styles/Template.qss");
  static const QRegularExpression name("@([a-z]+)");
  QString filled;
  qsizetype at = 0;
  for (auto it = name.globalMatch(sheet); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    filled += sheet.mid(at, m.capturedStart() - at);
    filled += colours.value(m.captured(1), m.captured(0));
    at = m.capturedEnd();
  }
  filled += sheet.mid(at);
  return filled;
}

QString MenuIconName(int item) {
  if (item < 0 || item >= 3 * IconsPerSet) return {};
  return QString(SetNames[item / IconsPerSet]) + IconRoles[item % IconsPerSet];
}

QIcon MenuIcon(int item) {
  if (item < 0 || item >= 3 * IconsPerSet) return {};
  static QHash<int, QIcon> made;
  if (auto found = made.find(item); found != made.end()) return *found;
  QString svg = ReadResource(QString(":/icons/%1.svg").arg(IconRoles[item % IconsPerSet]));
  svg.replace("#FG#", SetColours[item / IconsPerSet][0]).replace("#AC#", SetColours[item / IconsPerSet][1]);
  QSvgRenderer renderer(svg.toUtf8());
  QIcon icon;
  for (int size : {16, 18, 24, 32, 48, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  made.insert(item, icon);
  return icon;
}

void ApplyStyle(int style) {
  if (!ValidStyle(style)) return;
  qApp->setStyleSheet(StyleSheetText(style));
}

void ApplyIconSet(QWidget* mainWindow, int style) {
  if (!mainWindow || !ValidStyle(style)) return;
  const int first = IconsPerSet * (IconSetOfStyle(style) - 1);
  for (int i = 0; i < IconsPerSet - 1; ++i)
    if (auto* target = mainWindow->findChild<QAbstractButton*>(IconTargets[i]))
      target->setIcon(MenuIcon(first + i));
  const QIcon help = MenuIcon(first + IconsPerSet - 1);
  mainWindow->setProperty("quillonHelpIcon", help);
  if (auto* image = mainWindow->findChild<QLabel*>("HelpImage")) image->setPixmap(HelpPixmap(help));
  mainWindow->setProperty("quillonIconStyle", style);
  ApplyHelpIcons(mainWindow);
}

void ApplyHelpIcons(QWidget* mainWindow) {
  if (!mainWindow) return;
  const QVariant help = mainWindow->property("quillonHelpIcon");
  if (!help.isValid()) return;
  const QPixmap pixmap = HelpPixmap(help.value<QIcon>());
  for (int i = 1; i <= 5; ++i)
    if (auto* image = mainWindow->findChild<QLabel*>(QString("Image%1").arg(i))) image->setPixmap(pixmap);
}

void ApplyInterface(QWidget* mainWindow, int style) {
  ApplyStyle(style);
  ApplyIconSet(mainWindow, style);
  if (!mainWindow) return;
  if (auto* exit = mainWindow->findChild<QAction*>("MenuExit")) {
    exit->setVisible(false);
    exit->setVisible(true);
  }
}

int AppliedIconStyle(QWidget* mainWindow) {
  const QVariant style = mainWindow ? mainWindow->property("quillonIconStyle") : QVariant();
  return style.isValid() ? style.toInt() : -1;
}

QString PolishText(const QString& english) { return WithoutMnemonic(PolishEntry(english)); }

void ApplyLanguage(int language) {
  if (language != 0 && language != 1) return;
  EnsureTextTranslator();
  const bool polish = language == 1;
  if (polish != PolishActive) {
    PolishActive = polish;
    // Sends QEvent::LanguageChange to every window (posted), which the
    // filter and the windows' own handlers answer.
    QTranslator* qt = QtPolishTranslator();
    if (polish) {
      if (qt) QCoreApplication::installTranslator(qt);
      QCoreApplication::installTranslator(&PolishTranslator());
    } else {
      if (qt) QCoreApplication::removeTranslator(qt);
      QCoreApplication::removeTranslator(&PolishTranslator());
    }
  }
  // The windows that exist now show the language at once.
  for (QWidget* w : QApplication::allWidgets()) {
    TranslateWidget(w);
    // Widgets that draw texts of their own (the chart's axis titles) take
    // the language themselves.
    if (w->metaObject()->indexOfSlot("SetLanguage(int)") >= 0)
      QMetaObject::invokeMethod(w, "SetLanguage", Q_ARG(int, language));
  }
}

int CurrentLanguage() { return PolishActive ? 1 : 0; }

QString Tr(const char* english) { return QCoreApplication::translate(TextContext, english); }
QString Tr(const QString& english) { return Tr(english.toUtf8().constData()); }

QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* w : widgets) row->addWidget(w);
  return row;
}

namespace {

// Escape that no control of the window took (an open list or an edited cell
// takes it first) closes the window, as Escape closes a dialog.
class TEscapeCloser : public QObject {
 public:
  explicit TEscapeCloser(QWidget* window) : QObject(window), Window(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Window && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        Window->close();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* Window;
};

}  // namespace

void CloseOnEscape(QWidget* window) {
  auto* closer = new TEscapeCloser(window);
  closer->setObjectName("EscapeCloser");
  window->installEventFilter(closer);
}

void CentreOnParent(QWidget* window) {
  if (QWidget* parent = window->parentWidget())
    window->move(parent->geometry().center() - window->rect().center());
}

}  // namespace quillon
