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

import numpy as _np

from . import _core
from ._core import Fit, Sample

__version__ = _core.__version__
__all__ = ["noise_level", "filter_rows", "plot", "Fit", "Sample"]

# Element types the library reads in place; other numeric types are converted.
_NATIVE = (_np.float32, _np.float64, _np.int32, _np.int64)


def _is_anndata(x):
    return type(x).__name__ == "AnnData" and hasattr(x, "var_names") and hasattr(x, "obs_names")


def _is_dataframe(x):
    return type(x).__name__ == "DataFrame" and hasattr(x, "dtypes") and hasattr(x, "index")


def _numeric(array, column_name):
    """The array itself when the library reads its type, else a float64 copy;
    TypeError for values that are no numbers."""
    kind = array.dtype.kind
    if array.dtype.type in _NATIVE:
        return array
    if kind in "iuf":
        return array.astype(_np.float64)
    raise TypeError(_core.not_numeric_message(column_name(array)))


def _matrix(x):
    """(values, column names, row names) of x: a 2-D array, a pandas
    DataFrame or an AnnData (features in var: read transposed)."""
    if _is_anndata(x):
        values = x.X
        if hasattr(values, "toarray"):  # a sparse matrix has no strided view
            values = values.toarray()
        values = _np.asarray(values).T  # a view: genes become rows
        columns = [str(c) for c in x.obs_names]
        rows = [str(r) for r in x.var_names]
        return _numeric(values, lambda a: "X (" + str(a.dtype) + ")"), columns, rows
    if _is_dataframe(x):
        for name, dtype in x.dtypes.items():
            if dtype.kind not in "iuf":
                raise TypeError(_core.not_numeric_message(str(name)))
        values = x.to_numpy()  # one block of one type: a view, no copy
        if values.dtype.type not in _NATIVE:
            values = x.to_numpy(dtype=_np.float64)
        return values, [str(c) for c in x.columns], [str(r) for r in x.index]
    values = _np.asarray(x)
    if values.ndim != 2:
        raise ValueError(
            "the matrix must have 2 dimensions (rows = features, columns = samples), not %d" % values.ndim)
    columns = [str(c + 1) for c in range(values.shape[1])]
    return _numeric(values, lambda a: "of type " + str(a.dtype)), columns, []


def _components(components):
    counts = sorted(int(k) for k in components)
    if not counts or counts != list(range(counts[0], counts[-1] + 1)):
        raise ValueError("components must be consecutive counts such as range(2, 9), not %r" % (components,))
    return counts[0], counts[-1]


def noise_level(x, *, filter="S", scale="auto", method="kmeans", components=range(2, 9), starts=10,
                precision=1e-5, iterations=5000, seed=None, threads=1):
    """Fit Gaussian mixtures to x and select its noise level.

    Parameters
    ----------
    x : numpy.ndarray, pandas.DataFrame or anndata.AnnData
        Rows are features, columns are samples (float32, float64, int32 or
        int64 values are read in place, C or Fortran order; other numeric
        types are converted). An AnnData's features are its ``var``: its X
        is read transposed, without a copy when X is dense. NaN marks a
        missing value: its row is left out of the fit and not judged.
    filter : {"S", "V", "LV", "IS"}
        How rows become fitted values: S the mean of the log2 signals, V the
        log2 variance, LV the log2 variance of the log2 values, IS every
        sample fitted apart.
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
    seed : int or None
        Run seed; None draws one, which the result reports (``fit.seed``).
    threads : int
        Worker threads of the fitting. The result does not depend on it.

    Returns
    -------
    Fit
        ``level`` (None when none could be selected), ``levels`` (each
        method's level and kept share side by side), ``samples`` (each
        sample's chosen model: components, bic, weights, means, sds,
        intersections), ``row_summary``, ``judged``, ``seed`` and
        ``to_dict()`` in the keys of ``quillon-cli --json``.

    Raises
    ------
    ValueError
        For a wrong shape, values that are infinite, or settings out of range.
    TypeError
        For values that are not numbers.
    KeyboardInterrupt
        Ctrl-C stops the fit within a fraction of a second.
    """
    values, columns, rows = _matrix(x)
    kmin, kmax = _components(components)
    return _core.fit(values, columns, rows, filter, scale, method, kmin, kmax, int(starts), float(precision),
                     int(iterations), None if seed is None else int(seed), int(threads))


def filter_rows(x, fit, *, mode="low", ttest=False, alpha=0.05, qvalues=False):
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

    Returns
    -------
    numpy.ndarray, or pandas.Series with x's index when x is a DataFrame
        For "low" and "high" a boolean keep array, one entry per row (rows
        with a missing value are kept unjudged). For "mark" int8 marks: 1
        above the level, 0 at or below it, -1 not judged.
    """
    values, _, _ = _matrix(x)
    keep, marks = _core.judge(values, fit, mode, bool(ttest), float(alpha), bool(qvalues))
    verdict = marks if mode == "mark" else keep
    if _is_dataframe(x):  # labelled by the frame's index, ready for x[keep]
        import pandas

        return pandas.Series(verdict, index=x.index, name="mark" if mode == "mark" else "keep")
    return verdict


# The desktop program's red for noise components; its light green is too
# faint on a white page, so a darker green marks the signal.
_NOISE_COLOUR = "#FD5757"
_SIGNAL_COLOUR = "#2FA84F"


def plot(fit, ax=None, *, sample=0):
    """Draw a sample's histogram, its fitted components and the noise level.

    Components below the level are drawn red, the others green (the first
    sample's; other samples' components are grey). Needs matplotlib.
    Returns the axes.
    """
    import matplotlib.pyplot as plt

    if ax is None:
        _, ax = plt.subplots(figsize=(7, 4.2))
    curve = fit.curve(sample)
    chosen = fit.samples[sample]
    ax.bar(curve["bin_centres"], curve["counts"], width=curve["bin_width"] * 0.9, color="#B8C4D6",
           edgecolor="#8A97AB", linewidth=0.5, label="values")
    noise = fit.noise_components if sample == 0 else []
    labelled = set()
    for k, component in enumerate(curve["components"]):
        colour, label = "#7F7F7F", "components"
        if k < len(noise):
            colour, label = (_NOISE_COLOUR, "noise components") if noise[k] else (_SIGNAL_COLOUR, "signal components")
        ax.plot(curve["x"], component, color=colour, linewidth=1.6, label=None if label in labelled else label)
        labelled.add(label)
    ax.plot(curve["x"], curve["mixture"], color="#30343B", linewidth=1.2, linestyle="--", label="mixture")
    level = chosen.noise
    if level is not None:
        ax.axvline(level, color="#1F4E9A", linewidth=1.5, label="noise level %.3f" % level)
    ax.set_title("%s - %d components" % (chosen.name, chosen.components))
    ax.set_xlabel("value (log2)" if fit.filter in ("S", "IS") else "log2 variance")
    ax.set_ylabel("rows per bin")
    ax.legend(loc="upper right", frameon=False)
    return ax
