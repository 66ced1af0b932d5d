// The looks, the settings window, the Polish texts, the welcome and about
// windows and the link rule, on real widgets under the offscreen platform.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "Appearance.h"
#include "Links.h"
#include "Screenshots.h"
#include "WindowAbout.h"
#include "WindowFeedback.h"
#include "WindowFitDetails.h"
#include "WindowSettings.h"
#include "WindowUpdates.h"
#include "WindowWelcome.h"
#include "settings/SettingsFile.h"

using namespace quillon;

namespace {

// Relative luminance and contrast ratio of two "#RRGGBB" colours, as the
// accessibility guidelines define them.
double Luminance(const QString& hex) {
  // `at` is the place of a channel's first hex digit after the '#': 1 for red, 3 for green, 5 for
  // blue. In "#123456", channel(1) reads "12", which is 18, or about 0.07 of full brightness, so
  // it takes the power curve, not the straight part near black. Text that is not hex reads as 0,
  // so colours must be given as six digits.
  auto channel = [&](int at) {
    const double c = hex.mid(at, 2).toInt(nullptr, 16) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  // The three weights add up to 1, so white gives 1 and black gives 0.
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}

// The order of the two colours does not matter, since the lighter one goes on top. Black and white
// give 1.05 / 0.05 = 21, the largest ratio; two equal colours give 1.
double Contrast(const QString& a, const QString& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A stand-in for the main window with the controls the looks reach by name.
class TLookTarget : public QMainWindow {
 public:
  // Builds the controls with the object names that the tests look up later; a name changed here
  // must change in those lookups too. The widgets belong to their Qt parents, so nothing is
  // deleted by hand.
  TLookTarget() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    for (const char* name :
         {"SideMenuItem1", "SideMenuItem2", "SideMenuItem3", "SideMenuItem4", "SideMenuLog"}) {
      auto* entry = new QToolButton(central);
      entry->setObjectName(name);
      layout->addWidget(entry);
    }
    auto* start = new QPushButton("Start new analysis", central);
    start->setObjectName("BNewAnalysis");
    layout->addWidget(start);
    for (int i = 1; i <= 5; ++i) {
      auto* image = new QLabel(central);
      image->setObjectName(QString("Image%1").arg(i));
      layout->addWidget(image);
    }
    setCentralWidget(central);
    QMenu* file = menuBar()->addMenu("File");
    file->addAction("Exit")->setObjectName("MenuExit");
  }

  // Two icons have the same cache key when they share their data, so a test can tell which icon
  // was set without comparing pixels. That works as long as MenuIcon hands out the same shared
  // icon for the same number. The lookup goes by QAbstractButton because the side menu has tool
  // buttons and BNewAnalysis is a push button.
  qint64 EntryIcon(const char* name) const { return findChild<QAbstractButton*>(name)->icon().cacheKey(); }
  // A label holds a pixmap, not an icon, so the help pictures are compared by their pixels.
  QImage HelpImage(int i) const { return findChild<QLabel*>(QString("Image%1").arg(i))->pixmap().toImage(); }
};

// Records the links the system would be asked to open.
class TLinkRecorder : public QObject {
  Q_OBJECT
 public:
  // Grows with every link until a test clears it, so tests clear it just before the clicks they
  // count.
  QStringList Opened;
 public slots:
  // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
  // called Open that takes one QUrl.
  void Open(const QUrl& url) { Opened << url.toString(); }
};

}  // namespace

// The style sheet, the language and the link handlers belong to the whole application, not to one
// window, so a test that changes them can affect the next one. The set-up functions and the guard
// in the Polish test keep the tests independent of their order.
class AppearanceTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before every test function and every data row, so a sheet left by one row
  // does not reach the next.
  void init() { qApp->setStyleSheet({}); }

  // Sends links of the listed schemes to the recorder instead of the desktop, so no browser or
  // mail program starts during the tests.
  void initTestCase() {
    for (const char* scheme : Schemes) QDesktopServices::setUrlHandler(scheme, &Links, "Open");
  }
  // Takes the handlers away while the recorder they point to still exists.
  void cleanupTestCase() {
    for (const char* scheme : Schemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  // Makes a row for each style numbered below NativeStyle; the test expects a sheet of its own
  // from each. The name goes through "%s" because addRow reads its first argument as a format.
  void StyleTextIsReadableOnItsBackground_data() {
    QTest::addColumn<int>("style");
    for (int s = 0; s < NativeStyle; ++s) QTest::addRow("%s", qPrintable(StyleNames()[s])) << s;
  }
  // Strips the comments from the sheet, cuts it into rules and measures the contrast of every text
  // and background pair a rule declares.
  void StyleTextIsReadableOnItsBackground() {
    QFETCH(int, style);
    const QString sheet = StyleSheetText(style);
    QVERIFY(!sheet.isEmpty());
    // Group 1 is the selector, group 2 the declarations up to the first closing brace, so rules
    // must not be nested.
    static const QRegularExpression blockPattern(R"(([^{}]+)\{([^}]*)\})");
    // The shortest match is taken, as a greedy one would also remove the rules between two
    // comments. The option lets a comment span lines.
    static const QRegularExpression comment(R"(/\*.*?\*/)", QRegularExpression::DotMatchesEverythingOption);
    QString plain = sheet;
    plain.remove(comment);
    // Checked after the comments are gone, so an '@' inside a comment does not count.
    QVERIFY2(!plain.contains('@'), "a colour name of the template has no colour");
    int pairs = 0;
    for (auto it = blockPattern.globalMatch(plain); it.hasNext();) {
      const auto block = it.next();
      const QString selector = block.captured(1).simplified();
      // A property declared twice in a rule keeps its last value, as it does in a style sheet.
      QMap<QString, QString> declared;
      for (const QString& decl : block.captured(2).split(';')) {
        const int colon = decl.indexOf(':');
        // Skips the blank piece after the last semicolon. Only the first colon splits, so "color:
        // #123456" becomes "color" and "#123456".
        if (colon > 0) declared.insert(decl.left(colon).trimmed(), decl.mid(colon + 1).trimmed());
      }
      // Disabled controls need not meet the ratio; every other rule that
      // colours text names the background it sits on.
      if (selector.contains(":disabled")) continue;
      // Ordinary and selected text are checked as separate pairs, and a rule may set either, both
      // or neither.
      const std::pair<const char*, const char*> checks[] = {
          {"color", "background-color"}, {"selection-color", "selection-background-color"}};
      for (const auto& [fore, back] : checks) {
        if (!declared.contains(fore)) continue;
        // Must come before the ratio: a missing background would be an empty string, which
        // Luminance reads as black, and light text would then pass.
        QVERIFY2(declared.contains(back), qPrintable(selector + " sets " + fore + " without " + back));
        const double ratio = Contrast(declared[fore], declared[back]);
        // 4.5 to 1 is the accessibility guidelines' minimum for text of normal size.
        QVERIFY2(ratio >= 4.5, qPrintable(QString("%1: %2 on %3 is %4:1")
                                              .arg(selector, declared[fore], declared[back])
                                              .arg(ratio, 0, 'f', 2)));
        ++pairs;
      }
    }
    // Guards against a loop that matched nothing, which would otherwise pass without checking a
    // colour.
    QVERIFY(pairs > 10);
  }

  // Icon sets count from 1 and may be shared: Diamond and SmokeyQuartzBeige use set 3, Luna and OS
  // Default set 2.
  void StylesAndTheirIconSets_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("iconSet");
    QTest::addColumn<bool>("sheet");
    QTest::addRow("Diamond") << 0 << "Diamond" << 3 << true;
    QTest::addRow("Jet") << 1 << "Jet" << 1 << true;
    QTest::addRow("Luna") << 2 << "Luna" << 2 << true;
    QTest::addRow("SmokeyQuartzBeige") << 3 << "SmokeyQuartzBeige" << 3 << true;
    QTest::addRow("OS Default") << 4 << "OS Default" << 2 << false;
  }
  void StylesAndTheirIconSets() {
    QFETCH(int, style);
    QFETCH(QString, name);
    QFETCH(int, iconSet);
    QFETCH(bool, sheet);
    QCOMPARE(StyleNames().value(style), name);
    QCOMPARE(IconSetOfStyle(style), iconSet);
    // A foreign sheet is set first because init() has just cleared it. Without this, the OS
    // Default row would pass even if ApplyStyle did nothing.
    qApp->setStyleSheet("QWidget { color: #123456; }");
    ApplyStyle(style);
    QCOMPARE(qApp->styleSheet().isEmpty(), !sheet);

    TLookTarget window;
    ApplyIconSet(&window, style);
    const char* targets[] = {"SideMenuItem1", "SideMenuItem2", "SideMenuItem3",
                             "SideMenuItem4", "SideMenuLog",   "BNewAnalysis"};
    // The sets lie one after another, seven icons each. Set 3 starts at 7 * (3 - 1) = 14, so under
    // Diamond SideMenuItem1 gets icon 14 and BNewAnalysis icon 19.
    for (int i = 0; i < 6; ++i)
      QCOMPARE(window.EntryIcon(targets[i]), MenuIcon(7 * (iconSet - 1) + i).cacheKey());
    // The seventh icon of a set is the help picture: 20 for set 3, 6 for set 1. The size asked for
    // here has to equal the size the labels are given, or the images differ.
    const QImage help = MenuIcon(7 * (iconSet - 1) + 6).pixmap(18, 18).toImage();
    for (int i = 1; i <= 5; ++i) QCOMPARE(window.HelpImage(i), help);
  }

  // Checks both ends of the numbering and one place inside it: 7 + 5 is the sixth icon of the
  // second set, and 21, one past the last, has an empty name.
  void IconContainerHoldsThreeSetsOfSeven() {
    QCOMPARE(MenuIconName(0), QString("BrightMenuInput"));
    QCOMPARE(MenuIconName(7 + 5), QString("MediumMenuAnalyze"));
    QCOMPARE(MenuIconName(20), QString("DarkMenuHelp"));
    QVERIFY(MenuIconName(21).isEmpty());
    for (int item = 0; item < 21; ++item) {
      const QImage image = MenuIcon(item).pixmap(32, 32).toImage();
      QVERIFY2(!image.isNull(), qPrintable(MenuIconName(item)));
      // Drawn, not blank: some pixels are opaque.
      int opaque = 0;
      // Only pixels more than about half opaque count, which leaves out faint edges.
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
      QVERIFY2(opaque > 40, qPrintable(MenuIconName(item)));
    }
    // The same drawing in another set differs in colour.
    QVERIFY(MenuIcon(0).pixmap(32, 32).toImage() != MenuIcon(14).pixmap(32, 32).toImage());
  }

  // A choice in the style box shows at once on the application and the parent window, while
  // settings.Style stays as it was. Cancelling has to bring back both the sheet and the icons.
  void JetPreviewedThenCancelRestoresTheStoredLook() {
    TLookTarget window;
    TProgramSettings settings;  // Diamond
    // The stored look is put on first so that there is something to return to: style 0 uses set 3,
    // whose first icon is 14, and Jet uses set 1, whose first icon is 0.
    ApplyInterface(&window, settings.Style);
    TSettingsWindow dialog(settings, &window);
    // The same dialog is used twice. Setting a combo box to the index it already has emits no
    // change, so the second round also relies on the box having left Jet after the first.
    for (const bool byTitleBar : {false, true}) {
      dialog.show();
      findCombo(dialog, "ComboStyle")->setCurrentIndex(1);
      QCOMPARE(qApp->styleSheet(), StyleSheetText(1));
      QCOMPARE(window.EntryIcon("SideMenuItem1"), MenuIcon(0).cacheKey());
      if (byTitleBar)
        dialog.close();
      else
        QTest::mouseClick(dialog.findChild<QPushButton*>("BCancel"), Qt::LeftButton);
      QVERIFY(!dialog.isVisible());
      QCOMPARE(settings.Style, 0);
      QCOMPARE(qApp->styleSheet(), StyleSheetText(0));
      QCOMPARE(window.EntryIcon("SideMenuItem1"), MenuIcon(14).cacheKey());
    }
  }

  void OkStoresTheChoicesAndTheFileKeepsThem() {
    TLookTarget window;
    TProgramSettings settings;
    settings.WorkerCount = 2;
    settings.ShowWelcome = true;
    TSettingsWindow dialog(settings, &window);
    // Fixes the processor count so that the limit, and with it the value 3 set below, does not
    // depend on the machine running the test.
    dialog.SetProcessorCount(4);
    dialog.show();
    findCombo(dialog, "ComboStyle")->setCurrentIndex(1);
    dialog.findChild<QSpinBox*>("MaxCPUNr")->setValue(3);
    findCombo(dialog, "CDecimSym")->setCurrentIndex(1);
    QTest::mouseClick(dialog.findChild<QPushButton*>("BOk"), Qt::LeftButton);
    QCOMPARE(settings.Style, 1);
    QCOMPARE(settings.WorkerCount, 3);
    QCOMPARE(settings.DecimSym, 1);
    // It was true at the start and the test touches no control for it, so the change comes from
    // the dialog.
    QVERIFY(!settings.ShowWelcome);
    QCOMPARE(qApp->styleSheet(), StyleSheetText(1));

    // The file is written and read back in a temporary folder, so the user's own settings stay
    // untouched. The chosen values are copied over field by field.
    QTemporaryDir folder;
    TStoredSettings stored = DefaultStoredSettings(4);
    stored.Style = settings.Style;
    stored.WorkerCount = settings.WorkerCount;
    stored.DecimSym = settings.DecimSym;
    TRecordingLog log;
    const std::string path = SettingsFilePath(folder.path().toStdString());
    QVERIFY(SaveSettings(path, stored, log));
    const TSettingsLoad load = LoadSettings(path, DefaultStoredSettings(4));
    QCOMPARE(load.Values.Style, 1);
    QCOMPARE(load.Values.WorkerCount, 3);
    QCOMPARE(load.Values.DecimSym, 1);
  }

  void CoreCountAboveTheProcessorsShowsLimited_data() {
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("stored");
    QTest::addRow("OK stores the limit") << true << 4;
    QTest::addRow("Cancel keeps the file's count") << false << 16;
  }
  // A stored count of 16 on 4 processors is shown as 4. Only OK writes the shown value back;
  // Cancel must leave the 16, although the box displayed something else.
  void CoreCountAboveTheProcessorsShowsLimited() {
    QFETCH(bool, ok);
    QFETCH(int, stored);
    TLookTarget window;
    TProgramSettings settings;
    settings.WorkerCount = 16;
    TSettingsWindow dialog(settings, &window);
    dialog.SetProcessorCount(4);
    dialog.show();
    auto* spin = dialog.findChild<QSpinBox*>("MaxCPUNr");
    QCOMPARE(spin->value(), 4);
    QCOMPARE(spin->maximum(), 4);
    // The dialog is already shown, so false means the box itself is hidden, not merely that its
    // window is.
    QVERIFY(!findCombo(dialog, "ComboLanguage")->isVisible());
    QTest::mouseClick(dialog.findChild<QPushButton*>(ok ? "BOk" : "BCancel"), Qt::LeftButton);
    QCOMPARE(settings.WorkerCount, stored);
  }

  void PolishSwitchesTheProgramsTexts() {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* load = new QPushButton("Load", &page);
    auto* next = new QPushButton("Next  >>", &page);
    auto* precision = new QLabel("EM algorithm precision level: ", &page);
    auto* other = new QLabel("S01005", &page);  // a column name: no text of the program
    auto* scale = new QComboBox(&page);
    scale->addItems({"Linear", "Logarithmic"});
    auto* check = new QCheckBox("Copy table", &page);
    for (QWidget* w : std::initializer_list<QWidget*>{load, next, precision, other, scale, check})
      layout->addWidget(w);

    // Only 0 (English) and 1 (Polish) are used as languages here; another number must leave the
    // texts alone.
    ApplyLanguage(2);
    QCOMPARE(load->text(), QString("Load"));
    ApplyLanguage(1);
    QCOMPARE(load->text(), QString("Wczytaj"));
    QCOMPARE(next->text(), QString("Następny  >>"));
    QCOMPARE(precision->text(), QString("Dokładność algorytmu EM"));
    QCOMPARE(other->text(), QString("S01005"));
    QCOMPARE(scale->itemText(0), QString("Liniowa"));
    QCOMPARE(scale->itemText(1), QString("Logarytmiczna"));
    QCOMPARE(check->text(), QString("Kopiuj tabelę"));
    ApplyLanguage(1);  // twice changes nothing more
    QCOMPARE(load->text(), QString("Wczytaj"));
    // A text the program set meanwhile is kept when English comes back.
    next->setText("Finish");
    // Only texts that are still the Polish ones go back. "Następny  >>" was replaced by "Finish"
    // meanwhile, so that button keeps "Finish".
    ApplyLanguage(0);
    QCOMPARE(load->text(), QString("Load"));
    QCOMPARE(next->text(), QString("Finish"));
    // The English text returns exactly, with the colon and trailing space that the Polish one
    // lacks.
    QCOMPARE(precision->text(), QString("EM algorithm precision level: "));
    QCOMPARE(scale->itemText(1), QString("Logarithmic"));
  }

  // Windows made after Polish was chosen speak it: none of their controls
  // keeps an English text that has a Polish one.
  void WindowsMadeAfterThePolishChoiceSpeakIt() {
    ApplyLanguage(1);
    // A failed check returns from the function at once, so the guard is what brings English back
    // for the tests that follow.
    const auto english = qScopeGuard([] { ApplyLanguage(0); });
    // Declared before the windows it is parent to. Locals are destroyed in reverse order, so the
    // windows go first and leave its child list; the other way round it would delete objects that
    // live on the stack.
    QWidget main;
    TLinkConfig links;
    links.ContactMailAddress = "team@quillon.example.org";
    TRecordingLog log;
    const TAnalysis analysis(log);
    TProgramSettings settings;
    TAboutWindow about(links, &main);
    TWelcomeWindow welcome(links, &main);
    TFitDetailsWindow details(analysis, &main);
    TUpdatesWindow updates(&main);
    TFeedbackWindow feedback(&main);
    TSettingsWindow settingsWindow(settings, &main);
    QStringList shown;
    for (QWidget* window :
         std::initializer_list<QWidget*>{&about, &welcome, &details, &updates, &feedback, &settingsWindow}) {
      window->show();
      for (QWidget* w : window->findChildren<QWidget*>()) {
        QStringList texts;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
        if (auto* combo = qobject_cast<QComboBox*>(w))
          for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        for (const QString& text : texts) {
          // Shortcut marks are removed for the lookup, so "&Load" is looked up as "Load".
          const QString plain = QString(text).remove('&');
          const QString polish = PolishText(plain);
          // An empty answer means the text has no Polish version, and an equal one that both
          // languages write it alike. A button still reading "Load" would get "Wczytaj" and fail.
          QVERIFY2(polish.isEmpty() || polish == plain,
                   qPrintable(window->objectName() + " still shows " + text));
          shown << text;
        }
      }
      window->hide();
    }
    // Shows that texts were really collected, since a loop that found no controls would pass the
    // check above.
    for (const char* polish : {"Program:", "Kontakt:", "Kopiuj", "Zapisz", "Polski"})
      QVERIFY2(shown.contains(polish), polish);
  }

  // Without quillon.conf no address or credit is known: the welcome and
  // about windows leave out their rows rather than show blanks.
  void WelcomeAndAboutLeaveOutWhatIsNotConfigured() {
    QWidget main;
    const TLinkConfig none;
    TWelcomeWindow welcome(none, &main);
    TAboutWindow about(none, &main);
    QStringList shown;
    for (QDialog* window : std::initializer_list<QDialog*>{&welcome, &about}) {
      window->show();
      for (QLabel* label : window->findChildren<QLabel*>()) {
        // A row is left out by hiding its labels, so hidden ones are skipped, and so are labels
        // that carry a picture instead of text.
        if (!label->isVisible() || !label->pixmap().isNull()) continue;
        QVERIFY2(!label->text().trimmed().isEmpty(),
                 qPrintable(window->objectName() + ": an empty " + label->objectName()));
        shown << label->text();
      }
    }
    // The citation sits in a text box, which the loop over labels does not see.
    QVERIFY(!about.findChild<QPlainTextEdit*>("MemoCitation")->isVisible());
    QVERIFY(shown.contains("Application:"));
    // These must match the windows' labels letter for letter, because a text that differs would
    // count as absent.
    for (const char* row : {"For more information please visit the project website at:",
                            "Or read about the methodology it uses in:", "Authors:", "Institution:",
                            "Contact:", "Acknowlegment:", "For citation please use:"})
      QVERIFY2(!shown.contains(row), row);
  }

  // There are three outcomes: opened without a log line, refused with one, or neither when there
  // is no address to open.
  void OnlyWebAndMailLinksAreOpened_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("logged");  // a refusal is logged; no address at all is not worth a line
    QTest::addRow("https") << "https://quillon.example.org/project" << true << false;
    QTest::addRow("http") << "http://quillon.example.org/paper?id=4" << true << false;
    QTest::addRow("mailto") << "mailto:team@quillon.example.org" << true << false;
    QTest::addRow("upper-case scheme") << "HTTPS://quillon.example.org" << true << false;
    QTest::addRow("file") << "file:///etc/passwd" << false << true;
    QTest::addRow("plain path") << "/usr/bin/xterm" << false << true;
    QTest::addRow("ftp") << "ftp://quillon.example.org/x" << false << true;
    QTest::addRow("script") << "javascript:alert(1)" << false << true;
    QTest::addRow("web without host") << "https:///x" << false << true;
    QTest::addRow("mailto without address") << "mailto:" << false << false;
    QTest::addRow("empty") << "" << false << false;
  }
  // The recorder is shared by all rows and is cleared first. The callback collects the log lines,
  // and its line must end with the refused link.
  void OnlyWebAndMailLinksAreOpened() {
    QFETCH(QString, link);
    QFETCH(bool, opened);
    QFETCH(bool, logged);
    Links.Opened.clear();
    QStringList lines;
    QCOMPARE(OpenLink(link, [&](const QString& line) { lines << line; }), opened);
    QCOMPARE(Links.Opened.size(), opened ? 1 : 0);
    QCOMPARE(lines.size(), logged ? 1 : 0);
    if (logged) QVERIFY(lines[0].endsWith(": " + link));
  }

  void WelcomeAndAboutOpenTheConfiguredLinks() {
    QTemporaryDir folder;
    QFile conf(folder.filePath("quillon.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write(
        "# links\nProjectPageUrl=https://quillon.example.org\nArticleUrl=https://journal.example.org/a1\n"
        "ContactMailAddress=team@quillon.example.org\nCitation=A. Author, Noise levels, 2016.\n"
        "Authors=A. Author\n");
    // Closing writes out the buffered text, so LoadLinkConfig, which is given the folder and not
    // the file, finds it complete.
    conf.close();
    const TLinkConfig links = LoadLinkConfig(folder.path());
    QCOMPARE(links.Authors, QString("A. Author"));

    QWidget main;
    TWelcomeWindow welcome(links, &main);
    welcome.show();
    QCOMPARE(welcome.windowTitle(), QString("Welcome"));
    Links.Opened.clear();
    QTest::mouseClick(welcome.findChild<QLabel*>("Label8"), Qt::LeftButton);
    QTest::mouseClick(welcome.findChild<QLabel*>("Label11"), Qt::LeftButton);
    // The list is compared in order, so it also ties each label to its own link: Label8 to the
    // project page and Label11 to the article.
    QCOMPARE(Links.Opened, QStringList({"https://quillon.example.org", "https://journal.example.org/a1"}));
    QTest::mouseClick(welcome.findChild<QPushButton*>("BOk"), Qt::LeftButton);
    QVERIFY(!welcome.isVisible());

    TAboutWindow about(links, &main);
    about.show();
    QCOMPARE(about.findChild<QLabel*>("AppName")->text(), QString("Quillon 2.2"));
    Links.Opened.clear();
    QTest::mouseClick(about.findChild<QLabel*>("AppName"), Qt::LeftButton);
    QTest::mouseClick(about.findChild<QLabel*>("Label3"), Qt::LeftButton);
    // The configured mail address has no scheme; "mailto:" is added by the time the link is
    // opened.
    QCOMPARE(Links.Opened, QStringList({"https://quillon.example.org", "mailto:team@quillon.example.org"}));
  }

  void WindowsDrawnInEveryLook() {
    // Pictures of the small windows in every look, for a person to look at.
    QUILLON_SCREENSHOTS_ONLY();
    QWidget main;
    main.resize(800, 600);
    TLinkConfig links;
    links.ProjectPageUrl = "https://quillon.example.org";
    links.ArticleUrl = "https://journal.example.org/a1";
    links.Citation = "A. Author, B. Author: Noise levels of large tables by Gaussian mixtures. 2016.";
    links.Authors = "A. Author, B. Author";
    links.Institution = "Example Institute";
    links.ContactMailAddress = "team@quillon.example.org";
    TProgramSettings settings;
    // The windows are made anew in each round, after the style is applied. The style number and
    // the window's object name make up the file name, so the pictures do not overwrite each other.
    for (int style = 0; style < StyleCount; ++style) {
      ApplyStyle(style);
      TSettingsWindow dialog(settings, &main);
      TWelcomeWindow welcome(links, &main);
      TAboutWindow about(links, &main);
      for (QDialog* d : std::initializer_list<QDialog*>{&dialog, &welcome, &about}) {
        d->show();
        QVERIFY(
            d->grab().save(test::ScreenshotPath(QString("look-%1-%2.png").arg(style).arg(d->objectName()))));
        d->hide();
      }
    }
  }

 private:
  // Returns null when there is no combo box of that name; the callers use the result unchecked, so
  // the names must match the dialog's.
  static QComboBox* findCombo(QWidget& w, const char* name) { return w.findChild<QComboBox*>(name); }
  TLinkRecorder Links;
  // "file" and "ftp" are listed although OpenLink must refuse them: if one got through, it would
  // land in the recorder and fail the count instead of opening something.
  static constexpr const char* Schemes[] = {"http", "https", "mailto", "file", "ftp"};
};

// Creates the QApplication that widgets need and runs the tests. The moc file is included below
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(AppearanceTest)
#include "AppearanceTest.moc"
