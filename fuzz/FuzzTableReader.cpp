// The table reader on any bytes, then the preparation of the fit data from the
// columns it detected, as a run would do it. The input's size picks the
// decimal separator, the header mode and the summarization, so every path
// sees every kind of table. Most inputs are read from memory, which runs
// about a hundred times faster than through a file; every eighth goes
// through the file reader (and its compressed-file check).
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "FuzzInput.h"
#include "fitting/FitData.h"
#include "table/TableImport.h"

namespace {

class TQuietLog : public quillon::TLogSink {
 public:
  void AddLogLine(const std::string&) override {}
};

constexpr quillon::TFilterType Filters[] = {
    quillon::TFilterType::Signal, quillon::TFilterType::Variance, quillon::TFilterType::LogVariance,
    quillon::TFilterType::IndividualSample, quillon::TFilterType::Counts};

constexpr quillon::THeaderMode Headers[] = {quillon::THeaderMode::Automatic, quillon::THeaderMode::Names,
                                            quillon::THeaderMode::Data, quillon::THeaderMode::AnyNumber};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  TQuietLog log;
  const char separator = size % 2 == 0 ? '.' : ',';
  const THeaderMode header = Headers[(size / 8) % std::size(Headers)];
  TGridTable table;
  TImportResult imported;
  if (size % 8 == 7) {
    const fuzz::TMemoryFile file(data, size);
    imported = ImportTableFile(file.Path(), table, separator, log, header);
  } else {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    imported = ImportTableText(text, "fuzz input", table, separator, log, header);
  }
  if (!imported.Loaded || !imported.Complete || imported.DataColumnCount == 0) return 0;
  if (table.Rows != static_cast<int>(table.Data.RowCount())) std::abort();

  const TPrepareOutcome prepared = PrepareNumericTable(table, imported.DataColumns, true, separator, log);
  if (!prepared.Ok) return 0;
  TFilterType filter = Filters[(size / 2) % std::size(Filters)];
  if (imported.DataColumnCount == 1 && filter != TFilterType::Signal) filter = TFilterType::IndividualSample;
  const int samples = FittedSampleCount(filter, table);
  TFitDataSet fitData;
  TTab1d rowSummary;
  const std::atomic<bool> abort{false};
  BuildFitData(table, filter, prepared.Scale, samples, fitData, rowSummary, abort);
  if (static_cast<int>(fitData.size()) != samples) std::abort();
  return 0;
}
