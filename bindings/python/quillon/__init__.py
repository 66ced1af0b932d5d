"""Noise levels of expression tables by Gaussian mixture models.

The same analysis as the Quillon desktop program and ``quillon-cli``, on
matrices held in memory: rows are features (genes, probes), columns are
samples. ``noise_level`` fits the models and selects the level,
``filter_rows`` judges the rows at it, ``plot`` draws a sample's histogram
with the fitted components and the level.

    >>> import quillon
    >>> fit = quillon.noise_level(counts, seed=1)      # a pandas DataFrame
    >>> kept = counts[quillon.filter_rows(counts, fit)]
"""

import copy as _copy
import itertools as _itertools
import numbers as _numbers

import numpy as _np

from . import _core
from ._core import Fit, Sample

__version__ = _core.__version__
__all__ = ["noise_level", "filter_rows", "plot", "Fit", "Sample"]

# Element types the library reads in place; other numeric types are converted.
_NATIVE = (_np.float32, _np.float64, _np.int32, _np.int64)
# The largest run seed: the library's seeds are unsigned 64-bit numbers.
_SEED_LIMIT = 2**64 - 1


def _is_anndata(x):
    return type(x).__name__ == "AnnData" and hasattr(x, "var_names") and hasattr(x, "obs_names")


def _is_dataframe(x):
    return type(x).__name__ == "DataFrame" and hasattr(x, "dtypes") and hasattr(x, "index")


def _is_sparse(x):
    return hasattr(x, "tocsr") and hasattr(x, "nnz") and hasattr(x, "shape")


def _describe(value):
    """A short description of an argument for a message: never the whole of
    an array, which may be large or a file that cannot be read."""
    if isinstance(value, (bool, _numbers.Number, str)) or value is None:
        text = repr(value)
        return text if len(text) <= 40 else text[:37] + "..."
    return "a " + type(value).__name__


def _whole(value, name, low, high=None):
    """An int argument: a Python or numpy integer, not a bool, a float or a text."""
    if isinstance(value, bool) or not isinstance(value, _numbers.Integral):
        raise TypeError("%s must be a whole number, not %s" % (name, _describe(value)))
    value = int(value)
    if value < low or (high is not None and value > high):
        raise ValueError("%s must be from %d to %s, not %d" % (name, low, high if high is not None else "any", value))
    return value


def _number(value, name):
    if isinstance(value, bool) or not isinstance(value, _numbers.Real):
        raise TypeError("%s must be a number, not %s" % (name, _describe(value)))
    return float(value)


def _flag(value, name):
    if not isinstance(value, (bool, _np.bool_)):
        raise TypeError("%s must be True or False, not %s" % (name, _describe(value)))
    return bool(value)


def _choice(value, name, choices):
    if not isinstance(value, str) or value not in choices:
        raise ValueError("%s must be one of %s, not %s" % (name, ", ".join('"%s"' % c for c in choices),
                                                           _describe(value)))
    return value


def _seed(random_state):
    """The run seed of random_state: an int as it is, None for one the library
    draws, a numpy Generator (or RandomState) for one drawn from it."""
    if random_state is None:
        return None
    if isinstance(random_state, _np.random.Generator):
        return int(random_state.integers(0, 2**63, dtype=_np.int64))
    if isinstance(random_state, _np.random.RandomState):
        return int(random_state.randint(0, 2**63, dtype=_np.int64))
    if isinstance(random_state, bool) or not isinstance(random_state, _numbers.Integral):
        raise TypeError("random_state must be a whole number, None or a numpy.random.Generator, not %s"
                        % _describe(random_state))
    value = int(random_state)
    if not 0 <= value <= _SEED_LIMIT:
        raise ValueError("random_state must be from 0 to 2**64 - 1, not %d" % value)
    return value


def _numeric(array, where):
    """The array itself when the library reads its type, else a converted
    copy: other numeric types and big-endian data as float64, a masked
    array's masked values as NaN (missing). TypeError for values that are no
    numbers, naming where they are."""
    if isinstance(array, _np.ma.MaskedArray):
        if array.dtype.kind not in "iuf":
            raise TypeError(_core.not_numeric_message(where))
        array = array.astype(_np.float64).filled(_np.nan)
    kind = array.dtype.kind
    if kind == "b":
        raise TypeError('%s holds true/false values (bool), not numbers; convert them with .astype(float) '
                        'if they are meant as 0 and 1' % where)
    if kind not in "iuf":
        raise TypeError(_core.not_numeric_message(where))
    if array.dtype.type in _NATIVE and array.dtype.isnative:
        return array
    return array.astype(_np.float64)


def _dense_rows(matrix, transpose):
    """A sparse matrix (or its transpose) as a dense float32 matrix, rows =
    features. Made at once in its final form: no float64 copy."""
    source = matrix.T if transpose else matrix
    if source.dtype.kind not in "iuf":
        raise TypeError(_core.not_numeric_message("X (" + str(source.dtype) + ")"))
    dtype = source.dtype if source.dtype.type in _NATIVE and source.dtype.isnative else _np.float64
    return source.toarray(order="C").astype(dtype, copy=False)


def _frame_values(x):
    """The numbers of a DataFrame; nullable columns (Int64, Float64) with
    pd.NA become float64 with NaN. Booleans and texts are refused by name."""
    for name, dtype in x.dtypes.items():
        kind = getattr(dtype, "kind", "O")
        if kind == "b" or str(dtype) == "boolean":
            raise TypeError('column "%s" holds true/false values, not numbers' % name)
        if kind not in "iuf":
            message = _core.not_numeric_message(str(name))
            if str(name) == str(x.columns[0]):
                message += "; when it names the rows, read the table with index_col=0 or use set_index"
            raise TypeError(message)
    if any(dtype.__class__.__module__.startswith("pandas") for dtype in x.dtypes):
        return x.to_numpy(dtype=_np.float64, na_value=_np.nan)
    values = x.to_numpy()  # one block of one type: a view, no copy
    if values.dtype.type not in _NATIVE or not values.dtype.isnative:
        values = x.to_numpy(dtype=_np.float64)
    return values


def _anndata_values(x, layer):
    if layer is None:
        values, where = x.X, "X"
    else:
        if not isinstance(layer, str) or layer not in x.layers:
            raise KeyError("layer %s is not one of the AnnData's layers (%s)"
                           % (_describe(layer), ", ".join(map(repr, x.layers.keys())) or "none"))
        values, where = x.layers[layer], "layer " + repr(layer)
    if values is None:
        raise ValueError("the AnnData has no X; name a layer with layer=")
    if _is_sparse(values):
        return _dense_rows(values, transpose=True)
    values = _np.asarray(values).T  # a view: genes become rows
    return _numeric(values, "%s (%s)" % (where, values.dtype))


def _matrix(x, layer=None, names=True):
    """(values, column names, row names) of x: a 2-D array, a scipy sparse
    matrix, a pandas DataFrame or an AnnData (features in var: read
    transposed). Without names, no names are made (judging needs none)."""
    if layer is not None and not _is_anndata(x):
        raise TypeError("layer= is for an AnnData, and x is %s" % _describe(x))
    if _is_anndata(x):
        values = _anndata_values(x, layer)
        if not names:
            return values, [], []
        return values, [str(c) for c in x.obs_names], [str(r) for r in x.var_names]
    if _is_dataframe(x):
        values = _frame_values(x)
        if not names:
            return values, [], []
        return values, [str(c) for c in x.columns], [str(r) for r in x.index]
    if _is_sparse(x):
        if len(x.shape) != 2:
            raise ValueError("the matrix must have 2 dimensions (rows = features, columns = samples)")
        return _dense_rows(x, transpose=False), [], []
    if not isinstance(x, _np.ndarray):
        x = _np.asarray(x)
    if x.ndim != 2:
        raise ValueError(
            "the matrix must have 2 dimensions (rows = features, columns = samples), not %d" % x.ndim)
    # No column names: the library numbers the columns itself, however many.
    return _numeric(x, "the matrix (%s)" % x.dtype), [], []


def _components(components):
    """(kmin, kmax) of consecutive counts, checked before a long range is
    made into a list."""
    limit = _core.limits()["components"]
    span = limit[1] - limit[0] + 1
    message = "components must be consecutive counts from %d to %d such as range(2, 9), not %s"
    if isinstance(components, range):
        if components.step != 1 or not 1 <= len(components) <= span:
            raise ValueError(message % (limit[0], limit[1], _describe(components) if len(repr(components)) > 40
                                        else repr(components)))
        counts = list(components)
    else:
        try:
            counts = list(_itertools.islice(iter(components), span + 1))
        except TypeError:
            raise TypeError(message % (limit[0], limit[1], _describe(components))) from None
        if any(isinstance(k, bool) or not isinstance(k, _numbers.Integral) for k in counts):
            raise TypeError(message % (limit[0], limit[1], _describe(components)))
        counts = sorted(int(k) for k in counts)
    if not counts or len(counts) > span or counts != list(range(counts[0], counts[-1] + 1)):
        raise ValueError(message % (limit[0], limit[1], repr(counts if len(counts) <= span else components)))
    return counts[0], counts[-1]


_UNSET = object()


def noise_level(x, *, filter="S", scale="auto", method="kmeans", components=range(2, 9), starts=10,
                precision=1e-5, iterations=5000, random_state=0, threads=1, zero=False, layer=None,
                inplace=True, seed=_UNSET):
    """Fit Gaussian mixtures to x and select its noise level.

    Parameters
    ----------
    x : numpy.ndarray, scipy.sparse matrix, pandas.DataFrame or anndata.AnnData
        Rows are features, columns are samples (float32, float64, int32 or
        int64 values are read in place, C or Fortran order; other numeric
        types and big-endian data are converted; a masked array's masked
        values are missing). An AnnData's features are its ``var``: its X
        (or ``layer``) is read transposed, without a copy when it is dense.
        A sparse matrix is made dense (float32 for float32 data) for the
        fit. NaN (and ``pd.NA`` in a nullable column) marks a missing value:
        its row is left out of the fit and not judged.
    filter : {"S", "V", "LV", "IS"}
        How rows become fitted values: S the mean of the log2 signals, V the
        log2 variance, LV the log2 variance of the log2 values, IS every
        sample fitted apart. With "IS" and several samples every sample's
        level is taken by "first", whatever ``method`` says.
    scale : {"auto", "log", "linear"}
        Scale of the values; "auto" takes linear when the largest exceeds 25.
    method : {"kmeans", "top3", "first"}
        Which intersection of the components becomes the level.
    components : range of int
        Component counts tried (consecutive, 1 to 10); BIC chooses.
    starts : int
        EM starts per component count (1 to 1000).
    precision : float
        EM stops when the log-likelihood changes by less (1e-2 to 1e-9).
    iterations : int
        Largest number of EM iterations of one fit (100 to 10000).
    random_state : int, None or numpy.random.Generator
        The run seed (default 0, so a call repeats as single-cell tools do);
        None has the library draw one; a Generator gives one drawn from it.
        The seed used is always ``fit.seed``. (The command line draws a
        seed when none is given: pass ``--seed`` there for the same numbers.)
    threads : int
        Worker threads of the fitting. The result does not depend on it.
    zero : bool
        Force one component to be placed at zero (the command line's --zero).
    layer : str or None
        For an AnnData: fit this layer instead of X (say, the raw counts).
    inplace : bool
        For an AnnData: write ``var["quillon_keep"]`` (the rows
        ``filter_rows`` keeps), ``var["quillon_summary"]`` (each gene's
        summary) and ``uns["quillon"]`` (the fit's summary, which
        ``write_h5ad`` stores).
    seed : int or None
        The earlier name of ``random_state``.

    Returns
    -------
    Fit
        ``level`` (None when none could be selected), ``levels`` (each
        method's level and kept share side by side, a DataFrame),
        ``samples`` (each sample's chosen model: components, bic, weights,
        means, sds, intersections), ``row_summary``, ``judged``, ``seed`` and
        ``to_dict()`` in the keys of ``quillon-cli --json``.

    Raises
    ------
    ValueError
        For a wrong shape, values that are infinite, or settings out of range.
    TypeError
        For values that are not numbers, or arguments of the wrong type.
    KeyboardInterrupt
        Ctrl-C stops the fit within a fraction of a second.
    """
    # Every argument is checked before the matrix is read.
    if seed is not _UNSET:
        if random_state != 0:
            raise TypeError("give random_state or its earlier name seed, not both")
        random_state = seed
    run_seed = _seed(random_state)
    _choice(filter, "filter", ("S", "V", "LV", "IS"))
    _choice(scale, "scale", ("auto", "log", "linear"))
    _choice(method, "method", ("kmeans", "top3", "first"))
    kmin, kmax = _components(components)
    starts = _whole(starts, "starts", 0)
    iterations = _whole(iterations, "iterations", 0)
    threads = _whole(threads, "threads", 0)
    precision = _number(precision, "precision")
    zero = _flag(zero, "zero")
    inplace = _flag(inplace, "inplace")
    values, columns, rows = _matrix(x, layer)
    fit = _core.fit(values, columns, rows, filter, scale, method, kmin, kmax, starts, precision, iterations,
                    run_seed, threads, zero)
    if inplace and _is_anndata(x):
        _write_anndata(x, values, fit)
    return fit


def _h5ad_safe(value):
    """The value in the types an h5ad file stores: no None (left out), lists
    as arrays, lists of records as one array per key."""
    if isinstance(value, dict):
        return {str(k): _h5ad_safe(v) for k, v in value.items() if v is not None}
    if isinstance(value, (list, tuple)):
        if value and all(isinstance(v, dict) for v in value):
            keys = list(value[0])
            table = {}
            for key in keys:
                column = [v.get(key) for v in value]
                if all(isinstance(c, list) for c in column):
                    # ragged lists: one flat array and each record's length
                    table[key] = _np.asarray([e for c in column for e in c], dtype=_np.float64)
                    table[key + "_count"] = _np.asarray([len(c) for c in column], dtype=_np.int64)
                elif all(isinstance(c, str) for c in column):
                    table[key] = _np.asarray(column, dtype=object)
                else:
                    table[key] = _np.asarray([_np.nan if c is None else c for c in column], dtype=_np.float64)
            return table
        if all(isinstance(v, str) for v in value):
            return _np.asarray(value, dtype=object)
        return _np.asarray([_np.nan if v is None else v for v in value], dtype=_np.float64)
    return value


def _write_anndata(adata, values, fit):
    keep, _ = _core.judge(values, fit, "low", False, 0.05, False) if fit.level is not None else (None, None)
    if keep is not None:
        adata.var["quillon_keep"] = keep
    adata.var["quillon_summary"] = fit.row_summary
    adata.uns["quillon"] = _h5ad_safe(fit.to_dict())


def filter_rows(x, fit, *, mode="low", ttest=False, alpha=0.05, qvalues=False, layer=None):
    """Judge every row of x at fit's noise level.

    Parameters
    ----------
    x : the matrix, DataFrame or AnnData that ``fit`` was made on.
    fit : Fit
        The result of ``noise_level(x, ...)``.
    mode : {"low", "high", "mark"}
        "low" keeps the rows above the level, "high" those below it, "mark"
        returns marks instead of a keep array.
    ttest : bool
        Judge rows by a one-sided t-test against the level (filters S and IS).
    alpha : float
        Significance level of the t-test, above 0 and below 1.
    qvalues : bool
        With ttest: q-values instead of p-values.
    layer : str or None
        For an AnnData: the layer the fit was made on.

    Returns
    -------
    numpy.ndarray, or pandas.Series indexed by the frame's index or the AnnData's var_names
        For "low" and "high" a boolean keep array, one entry per row (rows
        with a missing value are kept unjudged). For "mark" int8 marks: 1
        above the level, 0 at or below it, -1 not judged.
    """
    if not isinstance(fit, Fit):
        raise TypeError("fit must be the result of quillon.noise_level, not %s" % _describe(fit))
    _choice(mode, "mode", ("low", "high", "mark"))
    ttest = _flag(ttest, "ttest")
    qvalues = _flag(qvalues, "qvalues")
    alpha = _number(alpha, "alpha")
    values, _, _ = _matrix(x, layer, names=False)
    keep, marks = _core.judge(values, fit, mode, ttest, alpha, qvalues)
    verdict = marks if mode == "mark" else keep
    index = x.index if _is_dataframe(x) else x.var_names if _is_anndata(x) else None
    if index is not None:  # labelled, ready for x[keep] or adata[:, keep]
        import pandas

        return pandas.Series(verdict, index=index, name="mark" if mode == "mark" else "keep")
    return verdict


def _levels_frame(fit):
    import pandas

    levels = fit._levels()
    frame = pandas.DataFrame.from_dict(levels, orient="index", columns=["level", "kept", "share"])
    frame.index.name = "method"
    return frame.astype({"level": "float64", "kept": "Int64", "share": "float64"})


Fit.levels = property(_levels_frame, doc="Each automatic method's level and the rows it keeps (kept, share), "
                                         "one row per method, as a pandas DataFrame.")


# Darker than the desktop program's red and green, which are too faint on a
# white page.
_NOISE_COLOUR = "#D93030"
_SIGNAL_COLOUR = "#2FA84F"


def _sample_index(fit, sample):
    """The position of a sample given by number (0-based) or name."""
    if isinstance(sample, str):
        names = [s.name for s in fit.samples]
        if sample in names:
            return names.index(sample)
        raise ValueError("sample %s is not a fitted sample; the samples are %s"
                         % (_describe(sample), ", ".join(repr(n) for n in names[:8]) + (", ..." if len(names) > 8
                                                                                        else "")))
    if isinstance(sample, bool) or not isinstance(sample, _numbers.Integral):
        raise TypeError("sample must be a sample's name or number, not %s" % _describe(sample))
    if not 0 <= int(sample) < len(fit.samples):
        raise ValueError("sample must be a number from 0 to %d or a sample's name, not %d"
                         % (len(fit.samples) - 1, int(sample)))
    return int(sample)


def plot(fit, ax=None, *, sample=0, **kwargs):
    """Draw a sample's histogram, its fitted components and the noise level.

    ``sample`` is a number (from 0) or a sample's name. Components below the
    level are drawn red, the others green (the first sample's; other
    samples' components are grey). The y axis is the histogram's: a narrow
    component that rises far above the bars is cut at the top rather than
    flattening them. Further keyword arguments go to ``ax.set`` (title,
    xlabel, ylim, ...). Needs matplotlib. Returns the axes.
    """
    import matplotlib.pyplot as plt

    if not isinstance(fit, Fit):
        raise TypeError("fit must be the result of quillon.noise_level, not %s" % _describe(fit))
    index = _sample_index(fit, sample)
    if ax is None:
        _, ax = plt.subplots(figsize=(7, 4.2))
    curve = fit.curve(index)
    chosen = fit.samples[index]
    ax.bar(curve["bin_centres"], curve["counts"], width=curve["bin_width"] * 0.9, color="#B8C4D6",
           edgecolor="#8A97AB", linewidth=0.5, label="values")
    noise = fit.noise_components if index == 0 else []
    labelled = set()
    for k, component in enumerate(curve["components"]):
        colour, label = "#666666", "components"
        if k < len(noise):
            colour, label = (_NOISE_COLOUR, "noise components") if noise[k] else (_SIGNAL_COLOUR, "signal components")
        ax.plot(curve["x"], component, color=colour, linewidth=1.6, label=None if label in labelled else label)
        labelled.add(label)
    ax.plot(curve["x"], curve["mixture"], color="#30343B", linewidth=1.2, linestyle="--", label="mixture")
    level = chosen.noise
    if level is not None:
        ax.axvline(level, color="#1F4E9A", linewidth=1.5, label="noise level %.3f" % level)
    counts = curve["counts"]
    top = float(max(counts.max() if len(counts) else 0.0, 1.0))
    ax.set_ylim(0, top * 1.15)  # the histogram's scale, as the command line's figure
    ax.set_title("%s - %d components" % (chosen.name, chosen.components))
    ax.set_xlabel("value (log2)" if fit.filter in ("S", "IS") else "log2 variance")
    ax.set_ylabel("rows per bin")
    ax.legend(loc="upper right", frameon=False)
    if kwargs:
        ax.set(**kwargs)
    return ax
