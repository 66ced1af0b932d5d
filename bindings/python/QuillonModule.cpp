// The compiled half of the Python module: numpy arrays in, the library's
// result structs out. Input forms (pandas, AnnData), defaults and the plot
// live in the Python half (quillon/__init__.py).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ProgramVersion.h"
#include "api/MatrixAnalysis.h"

namespace py = pybind11;
using namespace quillon;

namespace {

// The element type of a numpy array the library reads in place; none for
// every other dtype (the Python half converts or refuses those).
std::optional<TValueType> ValueTypeOf(const py::array& a) {
  // dtype.is compares object identity with numpy's own built-in descriptors, so it does not match
  // by kind or size. A byte-swapped float64 array has a different descriptor, falls through to
  // nullopt and is refused by ViewOf.
  const py::dtype dtype = a.dtype();
  if (dtype.is(py::dtype::of<float>())) return TValueType::Float32;
  if (dtype.is(py::dtype::of<double>())) return TValueType::Float64;
  if (dtype.is(py::dtype::of<std::int32_t>())) return TValueType::Int32;
  if (dtype.is(py::dtype::of<std::int64_t>())) return TValueType::Int64;
  return std::nullopt;
}

// A view of a 2-D array's memory with its strides, no copy. The array must
// outlive the view.
TMatrixView ViewOf(const py::array& a, std::vector<std::string> columns, std::vector<std::string> rows) {
  // This check comes first because the code below reads strides(1) and shape(1), which a 1-D array
  // does not have.
  if (a.ndim() != 2)
    throw py::value_error("the matrix must have 2 dimensions (rows = features, columns = samples), not " +
                          std::to_string(a.ndim()));
  const std::optional<TValueType> type = ValueTypeOf(a);
  if (!type)
    throw py::type_error("the matrix must hold float32, float64, int32 or int64 values, not " +
                         std::string(py::str(a.dtype())));
  const auto item = static_cast<std::ptrdiff_t>(a.itemsize());
  // numpy counts strides in bytes and the view counts them in elements, so the division below must
  // leave no remainder. A float64 field inside packed 12-byte records has a stride of 12, and 12 %
  // 8 is 4, so it is refused here.
  if (a.strides(0) % item != 0 || a.strides(1) % item != 0)
    throw py::value_error("the matrix's strides are not whole elements; pass numpy.ascontiguousarray(x)");
  TMatrixView view;
  view.Data = a.data();
  view.Type = *type;
  view.Rows = static_cast<std::size_t>(a.shape(0));
  view.Cols = static_cast<std::size_t>(a.shape(1));
  // For a 5 x 3 float64 array in C order the byte strides 24 and 8 become 3 and 1; the same array
  // in Fortran order gives 1 and 5. The steps are signed: a reversed array such as x[::-1] starts
  // at its last stored row and gets a row step of -3.
  view.RowStride = a.strides(0) / item;
  view.ColStride = a.strides(1) / item;
  view.ColumnNames = std::move(columns);
  view.RowNames = std::move(rows);
  return view;
}

// An empty optional becomes None. The explicit py::object gives both arms of the conditional a
// common type, which py::float_ and py::none lack.
py::object Optional(const std::optional<float>& v) { return v ? py::object(py::float_(*v)) : py::none(); }
py::object Optional(const std::optional<double>& v) { return v ? py::object(py::float_(*v)) : py::none(); }
py::object Optional(const std::optional<int>& v) { return v ? py::object(py::int_(*v)) : py::none(); }

// Builds plain Python floats, which json.dumps accepts where it refuses a numpy array. Widening to
// double is exact, so a float 0.1 shows up as 0.10000000149011612.
py::list FloatList(const std::vector<float>& values) {
  py::list list;
  for (const float v : values) list.append(py::float_(v));
  return list;
}

// The fit's entries in the keys of quillon-cli --json.
py::dict SampleDict(const TSampleSummary& s) {
  // Sample.to_dict and ToDict both come through here, so a key renamed here changes in both. The
  // keys differ from the Sample properties for the same data: alpha, mean and sigma here are
  // weights, means and sds there. A missing bic or noise stays in the dict as None.
  py::dict d;
  d["name"] = s.Name;
  d["values"] = s.Values;
  d["components"] = s.Components;
  d["bic"] = Optional(s.Bic);
  d["alpha"] = FloatList(s.Alpha);
  d["mean"] = FloatList(s.Mean);
  d["sigma"] = FloatList(s.Sigma);
  d["intersections"] = FloatList(s.Intersections);
  d["noise"] = Optional(s.Noise);
  return d;
}

// Serves both to_dict and Fit._levels. The result is keyed by method name, so two entries of the
// same method would leave only the later one.
py::dict LevelsDict(const TMatrixFit& fit) {
  py::dict levels;
  for (const TMethodLevel& entry : fit.Summary.Levels) {
    py::dict d;
    // NaN stands for "this method found no level". It turns into None because NaN is not valid
    // JSON.
    const bool has = !std::isnan(entry.Level);
    d["level"] = has ? py::object(py::float_(entry.Level)) : py::none();
    d["kept"] = Optional(entry.Kept);
    // The share needs both a count and at least one row; otherwise it is None, which also avoids a
    // division by zero. The casts matter: 250 kept of 1000 rows gives 0.25, while integer division
    // would give 0.
    d["share"] =
        entry.Kept && fit.Rows > 0
            ? py::object(py::float_(static_cast<double>(*entry.Kept) / static_cast<double>(fit.Rows)))
            : py::none();
    levels[MethodName(entry.Method)] = d;
  }
  return levels;
}

// Draws on two sources. Filter, scale, method, threads and seed come from the fit, which holds the
// values actually used; the request may leave filter, scale and seed empty. The other run settings
// are read from the request.
py::dict SettingsDict(const TMatrixFit& fit) {
  const TMatrixRequest& r = fit.Request;
  py::dict s;
  s["filter"] = FilterName(fit.Filter);
  s["scale"] = ScaleName(fit.Scale);
  py::list columns;
  for (const std::string& name : fit.ColumnNames) columns.append(name);
  s["columns"] = columns;
  s["annotation"] = py::none();
  s["init"] = r.Starts;
  s["kmin"] = r.KMin;
  s["kmax"] = r.KMax;
  // The precision is reported as a count of decimal places: 1e-6 has a log10 of -6 and gives 6.
  // lround is needed because the logarithm can land just under a whole number, which a bare cast
  // would cut to 5. Values between powers of ten are rounded too, so 5e-4 (3.30) gives 3.
  s["precision"] = static_cast<int>(std::lround(-std::log10(r.Precision)));
  s["iterations"] = r.Iterations;
  s["zero"] = r.Zero;
  s["method"] = MethodName(fit.Summary.Method);
  s["manual_index"] = py::none();
  // These filtration entries describe the request of the fit. Judge takes its mode and test
  // settings as arguments and leaves the fit const, so a later judge call does not show up here.
  s["filtration"] = FiltrationName(r.Filtration);
  s["ttest"] = r.FiltrationSettings.TTest;
  // The significance level is held as text and parsed only for this report; FitState saves the
  // text itself. std::stod throws if the text does not start with a number.
  s["alpha"] = py::float_(std::stod(r.FiltrationSettings.SigLevelText));
  s["qvalues"] = r.FiltrationSettings.MultipleTesting;
  s["threads"] = fit.Threads;
  s["seed"] = fit.Seed;
  s["missing"] = "skip";
  return s;
}

// A fit knows only how many rows went in. Verdicts on rows come from Judge, which returns them to
// its caller and does not store them, so the other counts are None.
py::dict RowsDict(const TMatrixFit& fit) {
  py::dict rows;
  rows["in"] = fit.Summary.Rows.In;
  rows["removed"] = py::none();
  rows["marked"] = py::none();
  rows["out"] = py::none();
  rows["unjudged"] = py::none();
  return rows;
}

// The time is a separate argument because it belongs to TPyFit and not to the library's
// TMatrixFit. Keys that an in-memory matrix has no value for, such as input and analysis_name, are
// kept with None so that the set of keys stays the same.
py::dict ToDict(const TMatrixFit& fit, double seconds) {
  py::dict d;
  d["version"] = QUILLON_VERSION;
  d["input"] = py::none();
  d["analysis_name"] = py::none();
  d["settings"] = SettingsDict(fit);
  py::list samples;
  for (const TSampleSummary& s : fit.Summary.Samples) samples.append(SampleDict(s));
  d["samples"] = samples;
  d["noise_level"] = Optional(fit.Summary.NoiseLevel);
  d["levels"] = LevelsDict(fit);
  d["rows"] = RowsDict(fit);
  d["files"] = py::list();
  d["seconds"] = seconds;
  return d;
}

// A fit with the time it took, which to_dict reports.
struct TPyFit {
  TMatrixFit Fit;
  // Covers the FitMatrix call alone, without the checks on the arguments. It is pickled with the
  // fit, so a restored fit reports the time of the original run.
  double Seconds = 0;
};

// Copies into memory that numpy owns, so the array may outlive the fit, and writing to it in
// Python leaves the fit unchanged. An empty vector gives an array of length 0.
template <typename T>
py::array_t<T> ArrayOf(const std::vector<T>& values) {
  py::array_t<T> a(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

// std::vector<bool> packs its values into bits, so there is no bool buffer to copy from and the
// elements are written one by one. Comparing with != flips them when invert is true: a missing row
// (true) becomes False in Fit.judged.
py::array_t<bool> BoolArray(const std::vector<bool>& values, bool invert = false) {
  py::array_t<bool> a(static_cast<py::ssize_t>(values.size()));
  bool* out = a.mutable_data();
  for (std::size_t i = 0; i < values.size(); ++i) out[i] = values[i] != invert;
  return a;
}

// Arguments are checked and turned into a view and a request while the GIL is held, since that
// touches Python objects and may raise. Only FitMatrix runs without it. The view points into x, so
// x must stay alive and must not be written to by another Python thread until the call returns.
TPyFit Fit(const py::array& x, std::vector<std::string> columns, std::vector<std::string> rows,
           const std::string& filter, const std::string& scale, const std::string& method, int kmin, int kmax,
           int starts, double precision, int iterations, std::optional<std::uint64_t> seed, int threads,
           bool zero) {
  const TMatrixView view = ViewOf(x, std::move(columns), std::move(rows));
  TMatrixRequest request =
      NamedRequest(filter, scale, method, kmin, kmax, starts, precision, iterations, seed, threads);
  request.Zero = zero;
  // Asked from this (the calling) thread with the GIL while the workers fit:
  // a Ctrl-C raises KeyboardInterrupt here and stops the run.
  request.Interrupted = [] {
    // PyErr_CheckSignals may only be called with the GIL. It runs pending signal handlers and
    // returns nonzero if one raised; that exception stays set on this thread until the catch block
    // below picks it up. Python runs signal handlers on its main thread only, so a fit started
    // from another Python thread is not stopped this way.
    py::gil_scoped_acquire gil;
    return PyErr_CheckSignals() != 0;
  };
  TPyFit out;
  const auto started = std::chrono::steady_clock::now();
  try {
    // The guard must live inside the try block: unwinding destroys it before the handler starts,
    // so the GIL is held again when the handler calls the Python API. Declared outside, it would
    // leave those calls without the GIL.
    py::gil_scoped_release release;
    out.Fit = FitMatrix(view, request);
  } catch (const TMatrixInterrupted&) {
    // The exception raised by the signal handler is passed on as it is, whatever its type. The
    // fallback below sets KeyboardInterrupt because error_already_set needs an exception to be
    // pending.
    if (PyErr_Occurred()) throw py::error_already_set();
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return out;
}

// Takes the matrix again along with the fit and returns a tuple (keep, marks). The view gets no
// column or row names. The mode and settings are parsed before the GIL is released, so a bad name
// is reported without starting the work.
py::tuple Judge(const py::array& x, const TPyFit& fit, const std::string& mode, bool ttest, double alpha,
                bool qvalues) {
  const TMatrixView view = ViewOf(x, {}, {});
  const TFiltrationMethod method = ParseFiltrationName(mode);
  const TFiltrationSettings settings = FiltrationSettingsOf(ttest, alpha, qvalues);
  TMatrixVerdicts verdicts;
  try {
    // Same scoping as in Fit: the GIL is back before the handler runs, and before the result
    // arrays are made below.
    py::gil_scoped_release release;
    // The t-test and q-values take seconds on millions of rows: a Ctrl-C
    // meanwhile stops them as it stops a fit.
    verdicts = JudgeMatrixRows(view, fit.Fit, method, settings, [] {
      py::gil_scoped_acquire gil;
      return PyErr_CheckSignals() != 0;
    });
  } catch (const TMatrixInterrupted&) {
    if (PyErr_Occurred()) throw py::error_already_set();
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
  // Marks are passed on unchanged, including negative ones, which the R binding turns into NA.
  return py::make_tuple(BoolArray(verdicts.Keep), ArrayOf(verdicts.Marks));
}

// Samples count from 0 here and from 1 in the R binding. A negative index never arrives, because
// pybind11 refuses to convert it to size_t and raises TypeError. The curve is computed anew on
// each call from the stored model, so it also works on an unpickled fit.
py::dict Curve(const TPyFit& fit, std::size_t sample, int points) {
  const TFitResults& models = fit.Fit.Models;
  // With 3 models the indices 0 to 2 pass. A fit without models refuses even the default sample 0.
  if (sample >= models.size())
    throw py::index_error("sample " + std::to_string(sample) + " of a fit with " +
                          std::to_string(models.size()) + " samples");
  const TSampleCurve curve = SampleCurve(models[sample], points);
  py::dict d;
  d["bin_centres"] = ArrayOf(curve.BinCentres);
  d["counts"] = ArrayOf(curve.Counts);
  d["bin_width"] = curve.BinWidth;
  d["x"] = ArrayOf(curve.X);
  py::list components;
  for (const auto& c : curve.Components) components.append(ArrayOf(c));
  d["components"] = components;
  d["mixture"] = ArrayOf(curve.Mixture);
  return d;
}

// A fit as plain Python values, for pickle and deepcopy: every field the
// properties, the curves and filter_rows read.
template <typename T>
py::list ListOf(const std::vector<T>& values) {
  // Also used for strings and for std::vector<bool>, whose packed elements convert to plain bool
  // in the loop variable.
  py::list list;
  for (const T& v : values) list.append(v);
  return list;
}

// The fields are stored by position and SampleFromState reads them back by the same index. Adding
// or moving one means changing both functions and raising FitStateVersion, as these tuples are
// nested in a fit's state.
py::tuple SampleState(const TSampleSummary& s) {
  return py::make_tuple(s.Name, s.Values, s.Components, Optional(s.Bic), ListOf(s.Alpha), ListOf(s.Mean),
                        ListOf(s.Sigma), ListOf(s.Intersections), Optional(s.Noise));
}

TSampleSummary SampleFromState(const py::tuple& t) {
  TSampleSummary s;
  s.Name = t[0].cast<std::string>();
  s.Values = t[1].cast<int>();
  s.Components = t[2].cast<int>();
  // None turns back into an empty optional here, through the casters of pybind11/stl.h.
  s.Bic = t[3].cast<std::optional<float>>();
  s.Alpha = t[4].cast<std::vector<float>>();
  s.Mean = t[5].cast<std::vector<float>>();
  s.Sigma = t[6].cast<std::vector<float>>();
  s.Intersections = t[7].cast<std::vector<float>>();
  s.Noise = t[8].cast<std::optional<float>>();
  return s;
}

// Flattens the model and its histogram into one tuple of 15 items, which ModelFromState reads by
// index. SampleCurve works from this model, so a field dropped here would be back at its default
// when a restored fit draws a curve.
py::tuple ModelState(const TFitResult& m) {
  py::list table;
  for (const TIntersectionRow& row : m.IStab) table.append(py::make_tuple(row[0], row[1], row[2]));
  const TSampleHistogram& h = m.Histogram;
  return py::make_tuple(m.SampleName, ListOf(h.Centres), ListOf(h.Counts), h.BinWidth, h.Smallest, h.Largest,
                        h.Values, m.Noise, m.Kcomp, m.Nrow, m.ISct, ListOf(m.alpha), ListOf(m.mi),
                        ListOf(m.sigma), table);
}

TFitResult ModelFromState(const py::tuple& t) {
  TFitResult m;
  m.SampleName = t[0].cast<std::string>();
  m.Histogram.Centres = t[1].cast<std::vector<double>>();
  m.Histogram.Counts = t[2].cast<std::vector<double>>();
  m.Histogram.BinWidth = t[3].cast<double>();
  m.Histogram.Smallest = t[4].cast<float>();
  m.Histogram.Largest = t[5].cast<float>();
  m.Histogram.Values = t[6].cast<std::int32_t>();
  m.Noise = t[7].cast<float>();
  m.Kcomp = t[8].cast<std::int32_t>();
  m.Nrow = t[9].cast<std::int32_t>();
  m.ISct = t[10].cast<std::int32_t>();
  m.alpha = t[11].cast<TTab1d>();
  m.mi = t[12].cast<TTab1d>();
  m.sigma = t[13].cast<TTab1d>();
  const auto rows = t[14].cast<py::list>();
  // Bounded by both sizes: saved rows beyond the table's own size are ignored, and table rows
  // without a saved one keep their initial values.
  for (std::size_t i = 0; i < rows.size() && i < m.IStab.size(); ++i) {
    const auto row = rows[i].cast<py::tuple>();
    m.IStab[i] = {row[0].cast<float>(), row[1].cast<float>(), row[2].cast<float>()};
  }
  return m;
}

// Bumped when the state's layout changes; an older state is refused by name.
constexpr int FitStateVersion = 1;

// Enums are saved as their integer values, since the module registers no Python enum types. Their
// numbering is therefore part of the format: reordering the enumerators changes what an existing
// pickle means although the layout stays the same. The request's Interrupted callback is not
// saved.
py::tuple FitState(const TPyFit& f) {
  const TMatrixFit& fit = f.Fit;
  const TMatrixRequest& r = fit.Request;
  py::list samples, models, levels;
  for (const TSampleSummary& s : fit.Summary.Samples) samples.append(SampleState(s));
  for (const TFitResult& m : fit.Models) models.append(ModelState(m));
  for (const TMethodLevel& l : fit.Summary.Levels)
    levels.append(py::make_tuple(static_cast<int>(l.Method), l.Level, Optional(l.Kept)));
  // None records that the caller left the filter, scale or seed open. The values the run then used
  // are saved separately in the outer tuple.
  const py::tuple request = py::make_tuple(
      r.Filter ? py::object(py::int_(static_cast<int>(*r.Filter))) : py::none(),
      r.Scale ? py::object(py::int_(static_cast<int>(*r.Scale))) : py::none(), static_cast<int>(r.Method),
      r.KMin, r.KMax, r.Starts, r.Precision, r.Iterations, r.Zero,
      r.Seed ? py::object(py::int_(*r.Seed)) : py::none(), r.Threads, static_cast<int>(r.Filtration),
      r.FiltrationSettings.TTest, r.FiltrationSettings.MultipleTesting, r.FiltrationSettings.SigLevelText);
  // The version goes first so that FitFromState can check it before reading the rest. RowSummary
  // is saved as a numpy array, which pickles as one block of memory, where a list would hold one
  // Python object per entry.
  return py::make_tuple(FitStateVersion, static_cast<int>(fit.Filter), static_cast<int>(fit.Scale), fit.Seed,
                        fit.Threads, request, fit.Rows, fit.Cols, ListOf(fit.ColumnNames), samples,
                        static_cast<int>(fit.Summary.Method), fit.Summary.MethodReplaced,
                        fit.Summary.NoiseLevel ? py::object(py::float_(*fit.Summary.NoiseLevel)) : py::none(),
                        levels, fit.Summary.Rows.In, models, ListOf(fit.NoiseComponents),
                        ArrayOf(fit.RowSummary), ListOf(fit.MissingRows), ListOf(fit.LogLines), f.Seconds);
}

TPyFit FitFromState(const py::tuple& t) {
  // The size is tested first, so an empty tuple is refused before t[0] is read. The 21 counts the
  // outer items only; a change inside the nested request, sample or model tuples passes it and is
  // caught by the version alone.
  if (t.size() != 21 || t[0].cast<int>() != FitStateVersion)
    throw py::value_error("this pickled quillon.Fit was made by another version of quillon: fit again");
  TPyFit f;
  TMatrixFit& fit = f.Fit;
  fit.Filter = static_cast<TFilterType>(t[1].cast<int>());
  fit.Scale = static_cast<TScale>(t[2].cast<int>());
  fit.Seed = t[3].cast<std::uint64_t>();
  fit.Threads = t[4].cast<int>();
  const auto request = t[5].cast<py::tuple>();
  TMatrixRequest& r = fit.Request;
  // The optional stays empty for None, which a cast to int would reject. The seed below needs no
  // such test because it is no enum and casts straight to an optional.
  if (!request[0].is_none()) r.Filter = static_cast<TFilterType>(request[0].cast<int>());
  if (!request[1].is_none()) r.Scale = static_cast<TScale>(request[1].cast<int>());
  r.Method = static_cast<TNoiseMethod>(request[2].cast<int>());
  r.KMin = request[3].cast<int>();
  r.KMax = request[4].cast<int>();
  r.Starts = request[5].cast<int>();
  r.Precision = request[6].cast<double>();
  r.Iterations = request[7].cast<int>();
  r.Zero = request[8].cast<bool>();
  r.Seed = request[9].cast<std::optional<std::uint64_t>>();
  r.Threads = request[10].cast<int>();
  r.Filtration = static_cast<TFiltrationMethod>(request[11].cast<int>());
  r.FiltrationSettings.TTest = request[12].cast<bool>();
  r.FiltrationSettings.MultipleTesting = request[13].cast<bool>();
  r.FiltrationSettings.SigLevelText = request[14].cast<std::string>();
  fit.Rows = t[6].cast<std::size_t>();
  fit.Cols = t[7].cast<std::size_t>();
  fit.ColumnNames = t[8].cast<std::vector<std::string>>();
  for (const auto& s : t[9].cast<py::list>())
    fit.Summary.Samples.push_back(SampleFromState(s.cast<py::tuple>()));
  fit.Summary.Method = static_cast<TNoiseMethod>(t[10].cast<int>());
  fit.Summary.MethodReplaced = t[11].cast<bool>();
  fit.Summary.NoiseLevel = t[12].cast<std::optional<double>>();
  for (const auto& item : t[13].cast<py::list>()) {
    const auto l = item.cast<py::tuple>();
    TMethodLevel& level = fit.Summary.Levels.emplace_back();
    level.Method = static_cast<TNoiseMethod>(l[0].cast<int>());
    // A NaN level survives the round trip as a float NaN, so LevelsDict still reports None for it
    // after unpickling.
    level.Level = l[1].cast<double>();
    level.Kept = l[2].cast<std::optional<int>>();
  }
  fit.Summary.Rows.In = t[14].cast<int>();
  for (const auto& m : t[15].cast<py::list>()) fit.Models.push_back(ModelFromState(m.cast<py::tuple>()));
  fit.NoiseComponents = t[16].cast<std::vector<bool>>();
  fit.RowSummary = t[17].cast<std::vector<float>>();
  fit.MissingRows = t[18].cast<std::vector<bool>>();
  fit.LogLines = t[19].cast<std::vector<std::string>>();
  f.Seconds = t[20].cast<double>();
  return f;
}

std::string FitRepr(const TPyFit& f) {
  const TMatrixFit& fit = f.Fit;
  std::string level = "none";
  if (fit.Summary.NoiseLevel) {
    // Ample for 6 significant digits: a long case such as -1.23457e-100 takes 13 characters.
    std::array<char, 32> buffer{};
    // Formats like %g but without regard to the locale, so the decimal mark is always a point:
    // 3.14159265 becomes 3.14159.
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *fit.Summary.NoiseLevel,
                                   std::chars_format::general, 6)
                         .ptr;
    // to_chars writes no terminating zero, so the end pointer it returns sets the length.
    level.assign(buffer.data(), end);
  }
  return "<quillon.Fit level=" + level + " method=" + MethodName(fit.Summary.Method) +
         " filter=" + FilterName(fit.Filter) + " scale=" + ScaleName(fit.Scale) + " " +
         std::to_string(fit.Rows) + " rows x " + std::to_string(fit.Cols) +
         " samples seed=" + std::to_string(fit.Seed) + ">";
}

}  // namespace

// The name _core must match the file name of the built extension, because Python looks for the
// init function PyInit__core when it imports it.
PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled core of quillon; use the functions of the quillon package.";
  m.attr("__version__") = QUILLON_VERSION;
  // The lambda fixes the signature to one argument. NotNumericMessage also takes a second one, for
  // which the R binding passes "NA", and pybind11 cannot see C++ default arguments through a
  // function pointer.
  m.def("not_numeric_message", [](const std::string& column) { return NotNumericMessage(column); });
  m.def("limits", [] {
    py::dict d;
    // Joins two ranges into one pair: the lowest kmin and the highest kmax.
    d["components"] = py::make_tuple(KMinRange.Min, KMaxRange.Max);
    return d;
  });

  // No constructor is registered, so Python code gets a Sample from a fit or from a pickle. The
  // array properties build a new array on each access; changing one does not change the sample.
  py::class_<TSampleSummary>(m, "Sample", "The chosen mixture model of one fitted sample.")
      .def_readonly("name", &TSampleSummary::Name, "The sample's name: a column's, or the summary's.")
      .def_readonly("values", &TSampleSummary::Values, "How many values were fitted.")
      .def_readonly("components", &TSampleSummary::Components, "Component count K chosen by BIC.")
      .def_property_readonly(
          "bic", [](const TSampleSummary& s) { return Optional(s.Bic); }, "BIC of the chosen model.")
      .def_property_readonly(
          "weights", [](const TSampleSummary& s) { return ArrayOf(s.Alpha); },
          "Component weights, in ascending order of their means.")
      .def_property_readonly(
          "means", [](const TSampleSummary& s) { return ArrayOf(s.Mean); }, "Component means, ascending.")
      .def_property_readonly(
          "sds", [](const TSampleSummary& s) { return ArrayOf(s.Sigma); },
          "Component standard deviations, in ascending order of their means.")
      .def_property_readonly(
          "intersections", [](const TSampleSummary& s) { return ArrayOf(s.Intersections); },
          "Positions where one component takes over from the next, ascending.")
      .def_property_readonly(
          "noise", [](const TSampleSummary& s) { return Optional(s.Noise); },
          "The level selected for this sample, or None.")
      .def("to_dict", &SampleDict, "The sample in the keys of quillon-cli --json.")
      .def(py::pickle([](const TSampleSummary& s) { return SampleState(s); },
                      [](const py::tuple& t) { return SampleFromState(t); }))
      .def("__repr__", [](const TSampleSummary& s) {
        return "<quillon.Sample " + s.Name + ": K=" + std::to_string(s.Components) + ", " +
               std::to_string(s.Values) + " values>";
      });

  // Like Sample, this class cannot be constructed from Python. Reading samples copies the
  // summaries into a new list, so they stay valid after the Fit is gone; code that loops over them
  // should read the property once.
  py::class_<TPyFit>(m, "Fit", "The result of quillon.noise_level.")
      .def_property_readonly(
          "level", [](const TPyFit& f) { return Optional(f.Fit.Summary.NoiseLevel); },
          "The noise level on the fitted scale (log2 for linear data), or None.")
      .def_property_readonly(
          "method", [](const TPyFit& f) { return MethodName(f.Fit.Summary.Method); },
          "The method that selected the level.")
      .def("_levels", [](const TPyFit& f) { return LevelsDict(f.Fit); })
      .def_property_readonly(
          "samples", [](const TPyFit& f) { return f.Fit.Summary.Samples; },
          "The chosen model of every fitted sample.")
      .def_property_readonly(
          "row_summary", [](const TPyFit& f) { return ArrayOf(f.Fit.RowSummary); },
          "Each row's summary on the fitted scale (NaN where none, and for IS).")
      .def_property_readonly(
          "judged", [](const TPyFit& f) { return BoolArray(f.Fit.MissingRows, true); },
          "False for the rows left out for a missing value.")
      .def_property_readonly(
          "seed", [](const TPyFit& f) { return f.Fit.Seed; }, "The run seed used.")
      .def_property_readonly("filter", [](const TPyFit& f) { return FilterName(f.Fit.Filter); })
      .def_property_readonly("scale", [](const TPyFit& f) { return ScaleName(f.Fit.Scale); })
      .def_property_readonly("shape", [](const TPyFit& f) { return py::make_tuple(f.Fit.Rows, f.Fit.Cols); })
      .def_property_readonly("columns", [](const TPyFit& f) { return f.Fit.ColumnNames; })
      .def_property_readonly(
          "noise_components", [](const TPyFit& f) { return f.Fit.NoiseComponents; },
          "For the first sample's model: which components lie below the level.")
      .def_property_readonly(
          "log", [](const TPyFit& f) { return f.Fit.LogLines; }, "The analysis log of the fit.")
      .def_readonly("seconds", &TPyFit::Seconds)
      .def("curve", &Curve, py::arg("sample") = 0, py::arg("points") = 400,
           "Histogram and component curves of one sample, as expected counts per bin.")
      .def(
          "to_dict", [](const TPyFit& f) { return ToDict(f.Fit, f.Seconds); },
          "The fit in the keys of quillon-cli --json.")
      .def("__repr__", &FitRepr)
      .def(py::pickle([](const TPyFit& f) { return FitState(f); },
                      [](const py::tuple& t) { return FitFromState(t); }));

  // The py::arg names are tied to the C++ parameters by position. Swapping two of the same type,
  // such as kmin and kmax, in only one place would still compile and exchange their values. There
  // are no defaults, so all arguments must be given; None for seed becomes an empty optional. x
  // must already be a numpy array, since py::array does not convert a list.
  m.def("fit", &Fit, py::arg("x"), py::arg("columns"), py::arg("rows"), py::arg("filter"), py::arg("scale"),
        py::arg("method"), py::arg("kmin"), py::arg("kmax"), py::arg("starts"), py::arg("precision"),
        py::arg("iterations"), py::arg("seed"), py::arg("threads"), py::arg("zero"));
  m.def("judge", &Judge, py::arg("x"), py::arg("fit"), py::arg("mode"), py::arg("ttest"), py::arg("alpha"),
        py::arg("qvalues"));
}
