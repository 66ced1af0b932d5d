// Every page and window, once in English and once in Polish (chosen by the
// settings file, as a user's stored choice is): Polish leaves no text of the
// program in English, and neither language cuts a text short.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "Appearance.h"
#include "DesktopSettings.h"
#include "LocalHttpServer.h"
#include "NetWindows.h"
#include "Screenshots.h"
#include "TableLoading.h"
#include "WindowAbout.h"
#include "WindowFeedback.h"
#include "WindowFitDetails.h"
#include "WindowMain.h"
#include "WindowSettings.h"
#include "WindowUpdates.h"
#include "WindowWelcome.h"
#include "settings/SettingsFile.h"

using namespace quillon;

namespace {

// Controls that show the user's data, log lines or configured credits, not
// texts of the program.
const QStringList DataControls = {
    "StatusLabel", "ChartCombo", "AnnotationColumn", "EditFixedNoiseLev", "AppName",
    "Label3",      "Label8",     "Label11",          "Label10",           "LCurrVer",
    "LNewVer",     "ComboStyle", "EditProjName",     "AnalysisPrctLabel", "GeneNameLabel"};

// The credits and addresses the windows show: the user's own, in no language.
const QByteArray Config =
    "ProjectPageUrl=https://quillon.example.org\nArticleUrl=https://journal.example.org/a1\n"
    "ContactMailAddress=team@quillon.example.org\nCitation=A. Author, Noise levels, 2016.\n"
    "Authors=A. Author\nInstitution=Example Institute\nAcknowledgment=Example Fund\n"
    "FeedbackPageUrl=https://quillon.example.org/bugs\n";

// Where a widget sits: the object names (or kinds and places) from its window
// down, the same in both languages since the windows are built alike.
QString PlaceOf(const QWidget* w) {
  QStringList parts;
  for (const QObject* o = w; o != nullptr; o = o->parent()) {
    QString part = o->objectName();
    if (part.isEmpty())
      part = QString("%1#%2")
                 .arg(o->metaObject()->className())
                 .arg(o->parent() ? o->parent()->children().indexOf(o) : 0);
    parts.prepend(part);
    if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
  }
  return parts.join('/');
}

bool ShowsData(const QWidget* w) {
  for (const QObject* o = w; o != nullptr; o = o->parent())
    if (DataControls.contains(o->objectName())) return true;
  return false;
}

// Each text a visible widget shows, by place and kind.
void CollectTexts(QWidget* window, QMap<QString, QString>& texts) {
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  for (QWidget* w : widgets) {
    if (!w->isVisible() || ShowsData(w)) continue;
    const QString place = PlaceOf(w);
    if (w->isWindow()) texts[place + ":title"] = w->windowTitle();
    if (!w->toolTip().isEmpty()) texts[place + ":tip"] = w->toolTip();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts[place] = button->text();
    if (auto* label = qobject_cast<QLabel*>(w)) texts[place] = label->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts[place] = group->title();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) texts[place + ":placeholder"] = edit->placeholderText();
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) texts[place + ":" + QString::number(i)] = combo->itemText(i);
    if (auto* tabs = qobject_cast<QTabBar*>(w))
      for (int i = 0; i < tabs->count(); ++i) texts[place + ":" + QString::number(i)] = tabs->tabText(i);
  }
}

// Texts drawn narrower than they need: a label, button, check box or list
// whose text does not fit the room the layout gave it.
QStringList CutTexts(QWidget* window) {
  QStringList cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // A collapsed description (no room at all) is closed, not cut.
    if (!w->isVisible() || w->visibleRegion().isEmpty() ||
        w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
      continue;
    QString text;
    bool fits = true;
    if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull()) {
      text = label->text();
      fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                               : label->sizeHint().width() <= label->width();
    } else if (auto* box = qobject_cast<QAbstractButton*>(w);
               box && (box->inherits("QCheckBox") || box->inherits("QRadioButton"))) {
      text = box->text();
      fits = box->sizeHint().width() <= box->width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      // A push or tool button's text stands inside its frame, line by line.
      text = button->text();
      for (const QString& line : QString(text).remove('&').split('\n'))
        fits = fits && button->fontMetrics().horizontalAdvance(line) <= button->width();
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !ShowsData(combo)) {
      text = combo->currentText();
      fits = combo->sizeHint().width() <= combo->width();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      text = group->title();
      fits = group->fontMetrics().horizontalAdvance(group->title()) < group->width();
    }
    if (!text.isEmpty() && !fits) cut << PlaceOf(w) + ": \"" + text + "\"";
  }
  return cut;
}

}  // namespace

class PolishWindowsTest : public QObject {
  Q_OBJECT

  // Opens the main window with a stored language and walks it through every
  // page and window; the texts shown and those cut, by place.
  static void Visit(int language, QMap<QString, QString>& texts, QStringList& cut) {
    QTemporaryDir folder;
    test::TLocalHttpServer updates(200, "2.3|new chart;faster fitting|F|U");
    TStoredSettings stored = DefaultStoredSettings(2);
    stored.Language = language;
    TRecordingLog log;
    QVERIFY(SaveSettings(SettingsFilePath(folder.path().toStdString()), stored, log));
    QFile conf(folder.filePath("quillon.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(Config + "UpdateServiceUrl=" + QByteArray::fromStdString(updates.Url()) + "\n");
    conf.close();
    const auto english = qScopeGuard([] { ApplyLanguage(0); });
    TMainWindow w(nullptr, folder.path());
    w.WorkerCount = 2;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto look = [&](QWidget* window, const QString& moment) {
      QApplication::processEvents();
      QMap<QString, QString> now;
      CollectTexts(window, now);
      for (auto it = now.cbegin(); it != now.cend(); ++it) texts[moment + "|" + it.key()] = it.value();
      for (const QString& c : CutTexts(window)) cut << moment + "|" + c;
      QString picture = QString("%1-%2.png").arg(language ? "polish" : "english", moment);
      picture.replace(' ', '-');
      QVERIFY(test::KeepScreenshot(window->grab(), picture));
    };
    look(&w, "start");
    w.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(test::LoadFile(*w.ImportPage(), QString(QUILLON_FIXTURES) + "/cli_two_groups.txt"));
    look(&w, "input");
    w.findChild<QPushButton*>("BNext")->click();
    look(&w, "configuration");
    // Each parameter's description, opened as the mouse opens it.
    for (int topic = 1; topic <= 5; ++topic) {
      QEvent enter(QEvent::Enter), leave(QEvent::Leave);
      QWidget* image = w.findChild<QWidget*>(QString("Image%1").arg(topic));
      QApplication::sendEvent(image, &enter);
      look(&w, QString("description %1").arg(topic));
      QApplication::sendEvent(image, &leave);
    }
    w.findChild<QSpinBox*>("SInnitialCond")->setValue(1);
    w.findChild<QSpinBox*>("SKcomp_min")->setValue(1);
    w.findChild<QSpinBox*>("SKcomp_max")->setValue(3);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    w.findChild<QPushButton*>("BNext")->click();
    QVERIFY(ended.wait(60000));
    look(&w, "mixture");
    w.findChild<QWidget*>("FrameComp")->findChild<QPushButton*>("Button1")->click();  // the plot settings
    look(&w, "plot settings");
    w.findChild<QPushButton*>("BResDetails")->click();
    look(&w.FitDetails(), "fit details");
    w.FitDetails().close();
    w.findChild<QPushButton*>("BNext")->click();
    look(&w, "filtered");
    w.findChild<QToolButton*>("SideMenuLog")->click();
    look(&w, "log");
    for (QWidget* window :
         std::initializer_list<QWidget*>{w.Preferences().AboutWindow(), w.Preferences().WelcomeWindow(),
                                         w.Preferences().SettingsWindow(), w.NetWindows().FeedbackWindow()}) {
      window->show();
      look(window, window->objectName());
      window->hide();
    }
    // The updates window with a newer version listed.
    TUpdatesWindow* updatesWindow = w.NetWindows().UpdatesWindow();
    QSignalSpy checked(updatesWindow, &TUpdatesWindow::CheckFinished);
    updatesWindow->show();
    QVERIFY(checked.wait(20000));
    look(updatesWindow, "updates");
    updatesWindow->hide();
  }

 private slots:
  void initTestCase() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }

  void everyTextIsPolishAndWhole() {
    QMap<QString, QString> english, polish;
    QStringList cut;
    Visit(0, english, cut);
    Visit(1, polish, cut);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
    QCOMPARE(polish.keys(), english.keys());
    // A word of the program left as it was: the same text in both languages
    // where the English one has a word (names like "Top-3" or "OK" and the
    // configured credits aside).
    static const QRegularExpression word("[A-Za-z]{3,}");
    static const QStringList same = {"OK", "Top-3"};
    QStringList untranslated;
    for (auto it = english.cbegin(); it != english.cend(); ++it)
      if (it.value().contains(word) && polish.value(it.key()) == it.value() && !same.contains(it.value()) &&
          !it.value().startsWith("Quillon ver. ") && !Config.contains("=" + it.value().toUtf8() + "\n"))
        untranslated << it.key() + ": \"" + it.value() + "\"";
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join('\n')));
  }

  // The main window's least width is that of its widest page, laid out in
  // either language: a longer Polish text must not widen the window.
  void polishMainWindowIsNoWiderThanTheEnglish() {
    const auto english = qScopeGuard([] { ApplyLanguage(0); });
    int widths[2] = {};
    for (int language : {0, 1}) {
      ApplyLanguage(language);
      TMainWindow w;
      w.show();
      QApplication::processEvents();
      widths[language] = w.minimumSizeHint().width();
    }
    QVERIFY2(widths[1] <= widths[0],
             qPrintable(QString("%1 px in Polish, %2 in English").arg(widths[1]).arg(widths[0])));
  }

  // Texts the window composes (the step label, a method's level line, the
  // summarisation's description, the feedback guidance) follow a change of
  // language both ways, like the texts set once.
  void composedTextsFollowTheLanguage() {
    ApplyLanguage(1);
    const auto english = qScopeGuard([] { ApplyLanguage(0); });
    TMainWindow w;
    w.WorkerCount = 2;
    w.show();
    w.findChild<QPushButton*>("BNewAnalysis")->click();
    QVERIFY(test::LoadFile(*w.ImportPage(), QString(QUILLON_FIXTURES) + "/cli_two_groups.txt"));
    w.findChild<QPushButton*>("BNext")->click();
    w.findChild<QSpinBox*>("SKcomp_max")->setValue(3);
    QSignalSpy ended(&w, &TMainWindow::RunEnded);
    w.findChild<QPushButton*>("BNext")->click();
    QVERIFY(ended.wait(60000));
    QWidget* feedback = w.NetWindows().FeedbackWindow();
    const struct {
      QWidget* Window;
      const char* Label;
      const char* English;
      const char* Polish;
    } texts[] = {{&w, "PageLabel", "Step 3:  Mixture model", "Krok 3:  Model mieszaniny"},
                 {&w, "LabelLevelKMeans", "level ", "poziom "},
                 {&w, "LabelFilterDesc", "This option", "Ta opcja"},
                 {feedback, "BugDescLabel", "Please describe", "Opisz"}};
    for (int language : {1, 0, 1}) {
      ApplyLanguage(language);
      QApplication::processEvents();
      for (const auto& t : texts) {
        const QString shown = t.Window->findChild<QLabel*>(t.Label)->text();
        QVERIFY2(shown.startsWith(QString::fromUtf8(language == 1 ? t.Polish : t.English)),
                 qPrintable(QString("%1: %2").arg(t.Label, shown)));
      }
    }
  }
};

QTEST_MAIN(PolishWindowsTest)
#include "PolishWindowsTest.moc"
