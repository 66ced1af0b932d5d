#pragma once
// The program-wide look: five interface styles (four style sheets of our own
// and the toolkit's native look), three icon sets of seven icons that go with
// them, and the Polish texts. Windows are reached through their controls'
// object names, so any window whose controls carry the program's names takes
// part.
#include <QIcon>
#include <QString>
#include <QStringList>
#include <initializer_list>

class QHBoxLayout;
class QWidget;

namespace quillon {

inline constexpr int StyleCount = 5;
inline constexpr int NativeStyle = 4;  // "OS Default": no style sheet
inline constexpr int IconsPerSet = 7;

// "Diamond", "Jet", "Luna", "SmokeyQuartzBeige", "OS Default".
QStringList StyleNames();
// The icon set of a style: 1 bright, 2 medium, 3 dark; 0 outside 0 .. 4.
int IconSetOfStyle(int style);
// The style sheet of a named style with its colours filled in; empty for the
// native look and outside 0 .. 4.
QString StyleSheetText(int style);
// The colours a style sheet is made from, by name ("text", "window", ...).
QMap<QString, QString> StyleColours(int style);

// Item 7 * (set - 1) + i of the icon container; i in the order input,
// settings, mixture, results, log, analyse, help. Named "BrightMenuInput" ..
// "DarkMenuHelp".
QString MenuIconName(int item);
QIcon MenuIcon(int item);

// The style of that index for the whole application; the native look for 4.
// Other indices change nothing.
void ApplyStyle(int style);
// Puts the style's icon set on the side menu, the "Start new analysis" button
// and the help image of mainWindow, then ApplyHelpIcons.
void ApplyIconSet(QWidget* mainWindow, int style);
// The help image onto the information icons Image1 .. Image5.
void ApplyHelpIcons(QWidget* mainWindow);
// ApplyStyle, ApplyIconSet, then hides the "Exit" menu item and shows it again
// (so the menu takes the new look).
void ApplyInterface(QWidget* mainWindow, int style);
// The style whose icons are on mainWindow now; -1 before any.
int AppliedIconStyle(QWidget* mainWindow);

// 0 English, 1 Polish: installs (or removes) the Polish translator, so that
// every text of a control, menu item, tab or list item that equals an English
// text of the table shows its Polish text, in the windows that exist and in
// those made later; 0 brings the English texts back. Any other value changes
// nothing.
void ApplyLanguage(int language);
int CurrentLanguage();
// A text the program composes at run time, in the current language.
QString Tr(const char* english);
QString Tr(const QString& english);
// The Polish text of an English one; empty when the table has none.
QString PolishText(const QString& english);

// Shared pieces of the small windows: buttons at the right end of a row, and
// a window placed over the middle of its parent.
QHBoxLayout* RightAlignedRow(std::initializer_list<QWidget*> widgets);
void CentreOnParent(QWidget* window);
// Escape closes window (a window of its own that is no dialog).
void CloseOnEscape(QWidget* window);

}  // namespace quillon
