#pragma once
// The user's decimal separator on the command line: main sets the C library's
// locale from the environment (LC_ALL, LC_NUMERIC, LANG), and the run's log
// lines and result cells follow it. The analysis library reads no locale; it
// is handed this character.

namespace quillon::cli {

// The second character of the current locale's text for 1.1.
char LocaleDecimalSeparator();

}  // namespace quillon::cli
