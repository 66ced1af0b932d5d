#pragma once
// The Polish texts of the program, looked up by their English text.
#include <QString>

namespace quillon {

// The Polish text of an English one given without its "&" key mark; it may
// hold a "&" of its own. Empty when there is none.
QString PolishEntry(const QString& english);

}  // namespace quillon
