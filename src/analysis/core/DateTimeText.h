#pragma once
#include <string>

#include "core/AnalysisLog.h"

namespace quillon {

// The local date and time of t as "YYYY-MM-DD hh:mm:ss" (24-hour clock): one
// fixed, sortable form for log lines, whatever the user's locale.
std::string DateTimeText(TTimePoint t);

}  // namespace quillon
