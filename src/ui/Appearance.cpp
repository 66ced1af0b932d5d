#include "Appearance.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QWidget>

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

const QHash<QString, QString>& PolishTable() {
  static const QHash<QString, QString> table = {
      {"LV - Log Variance", "LW - Logarytm wariancji"},
      {"OK", "OK"},
      {"Copy table", "Kopiuj tabelę"},
      {"Load", "Wczytaj"},
      {"Input data", "Dane wejściowe"},
      {"English", "Angielski"},
      {"Polish", "Polski"},
      {"Application:", "Program:"},
      {"EM algorithm precision level: ", "Dokładność algorytmu EM"},
      {"Measurements scale", "Skala pomiarów"},
      {"<<  Previous", "<<  Poprzedni"},
      {"Next  >>", "Następny  >>"},
      {"Noise level", "Poziom szumu"},
      {"Copy", "Kopiuj"},
      {"save", "Zapisz"},
      {"Paste", "Wklej"},
      {"Alpha", "Alfa"},
      {"Save", "Zapisz"},
      {"Selection of noise level", "Wybór progu szumu"},
      {"Linear", "Liniowa"},
      {"Logarithmic", "Logarytmiczna"},
      {"Contact:", "Kontakt:"},
      {"Figure look", "Wygląd wykresu"},
      {"Screen", "Ekran"},
      {"Paper", "Papier"},
  };
  return table;
}

// One translatable text of an object. The English text is kept in a property
// while the Polish one shows; going back restores it unless the program has
// put another text there in the meantime.
template <typename TGet, typename TSet>
void Translate(QObject* object, const char* slot, bool polish, TGet get, TSet set) {
  const QByteArray key = QByteArray("quillonEnglish_") + slot;
  const QVariant stored = object->property(key);
  const QString current = get();
  if (polish) {
    const QString english = stored.isValid() ? stored.toString() : current;
    const QString translated = PolishText(english);
    if (translated.isEmpty() || (stored.isValid() && current != translated)) return;
    object->setProperty(key, english);
    set(translated);
  } else if (stored.isValid()) {
    if (current == PolishText(stored.toString())) set(stored.toString());
    object->setProperty(key, QVariant());
  }
}

void TranslateAction(QAction* action, bool polish) {
  Translate(
      action, "text", polish, [&] { return action->text(); }, [&](const QString& t) { action->setText(t); });
}

void TranslateWidget(QWidget* w, bool polish) {
  if (auto* button = qobject_cast<QAbstractButton*>(w))
    Translate(
        w, "text", polish, [&] { return button->text(); }, [&](const QString& t) { button->setText(t); });
  else if (auto* label = qobject_cast<QLabel*>(w))
    Translate(
        w, "text", polish, [&] { return label->text(); }, [&](const QString& t) { label->setText(t); });
  else if (auto* group = qobject_cast<QGroupBox*>(w))
    Translate(
        w, "title", polish, [&] { return group->title(); }, [&](const QString& t) { group->setTitle(t); });
  else if (auto* combo = qobject_cast<QComboBox*>(w))
    for (int i = 0; i < combo->count(); ++i)
      Translate(
          w, QByteArray::number(i).constData(), polish, [&] { return combo->itemText(i); },
          [&](const QString& t) { combo->setItemText(i, t); });
  else if (auto* menu = qobject_cast<QMenu*>(w)) {
    Translate(
        w, "title", polish, [&] { return menu->title(); }, [&](const QString& t) { menu->setTitle(t); });
    for (QAction* action : menu->actions()) TranslateAction(action, polish);
  }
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

QString PolishText(const QString& english) { return PolishTable().value(english); }

void ApplyLanguage(int language) {
  if (language != 0 && language != 1) return;
  const bool polish = language == 1;
  for (QWidget* w : QApplication::allWidgets()) {
    TranslateWidget(w, polish);
    // Widgets that draw texts of their own (the chart's axis titles) take
    // the language themselves.
    if (w->metaObject()->indexOfSlot("SetLanguage(int)") >= 0)
      QMetaObject::invokeMethod(w, "SetLanguage", Q_ARG(int, language));
    if (auto* bar = qobject_cast<QMenuBar*>(w))
      for (QAction* action : bar->actions())
        if (!action->menu()) TranslateAction(action, polish);
  }
}

QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QWidget* w : widgets) row->addWidget(w);
  return row;
}

void CentreOnParent(QWidget* window) {
  if (QWidget* parent = window->parentWidget())
    window->move(parent->geometry().center() - window->rect().center());
}

}  // namespace quillon
