"""The Python module against the command line it shares its library with.

Run by ctest with PYTHONPATH at the build tree's package, QUILLON_CLI the
command line and QUILLON_FIXTURES the fixture folder.
"""
import json
import os
import signal
import subprocess
import sys
import textwrap

import numpy as np
import pandas as pd
import pytest

import quillon

FIXTURES = os.environ.get("QUILLON_FIXTURES", os.path.join(os.path.dirname(__file__), "..", "..", "fixtures"))
CLI = os.environ.get("QUILLON_CLI")
ALL8 = os.path.join(FIXTURES, "all8", "ALL_8samples_every32.tsv")
COUNTS = os.path.join(FIXTURES, "counts_600x6.tsv")
SCHEMA = os.path.join(os.path.dirname(__file__), "..", "..", "..", "docs", "summary.schema.json")


def read_table(path):
    # The sample names of the expression cut are digits: keep them as text.
    # Correctly rounded, as the command line reads its cells.
    return pd.read_csv(path, sep="\t", index_col=0, header=0, float_precision="round_trip")


def run_cli(path, tmp_path, *options):
    out = tmp_path / "out"
    result = subprocess.run(
        [CLI, "--header", "yes", "--json", "--out", str(out), "--name", "t", *options, path],
        capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    filtered = pd.read_csv(out / "t [Filtered Data].txt", sep="\t", dtype=str, keep_default_na=False)
    return json.loads(result.stdout), filtered


def f32(value):
    return None if value is None else np.float32(value)


def assert_same_samples(ours, theirs):
    assert len(ours) == len(theirs)
    for a, b in zip(ours, theirs):
        assert a["name"] == b["name"]
        assert (a["values"], a["components"]) == (b["values"], b["components"])
        assert f32(a["bic"]) == f32(b["bic"])
        for key in ("alpha", "mean", "sigma", "intersections"):
            assert np.array_equal(np.float32(a[key]), np.float32(b[key])), key
        assert f32(a["noise"]) == f32(b["noise"])


needs_cli = pytest.mark.skipif(not CLI, reason="QUILLON_CLI is not set")


@needs_cli
@pytest.mark.parametrize("path, filter, mode, nan_rows", [
    (ALL8, "S", "low", []),
    (COUNTS, "S", "low", []),
    (COUNTS, "IS", "high", []),
    (COUNTS, "S", "mark", [3, 17, 250]),
])
def test_same_level_models_and_rows_as_the_command_line(tmp_path, path, filter, mode, nan_rows):
    table = read_table(path)
    if nan_rows:
        table = table.astype(np.float64)
        table.iloc[nan_rows, 1] = np.nan
        path = str(tmp_path / "with_nan.tsv")
        table.to_csv(path, sep="\t", na_rep="NA")
    summary, filtered = run_cli(path, tmp_path, "--seed", "7", "--threads", "2", "--filter", filter,
                                "--filtration", mode, "--missing", "skip")
    fit = quillon.noise_level(table, filter=filter, seed=7)
    ours = fit.to_dict()

    assert ours["noise_level"] == summary["noise_level"]
    assert_same_samples(ours["samples"], summary["samples"])
    assert set(ours["levels"]) == set(summary["levels"])
    for method, entry in ours["levels"].items():
        theirs = summary["levels"][method]
        assert (entry["level"], entry["kept"]) == (theirs["level"], theirs["kept"]), method
        assert f32(entry["share"]) == f32(theirs["share"]), method
    for key in ("filter", "scale", "columns", "init", "kmin", "kmax", "precision", "iterations", "method", "seed"):
        assert ours["settings"][key] == summary["settings"][key], key

    verdict = quillon.filter_rows(table, fit, mode=mode)
    if mode == "mark":
        cli_marks = filtered["Quillon filtration"].map({"1": 1, "0": 0, "NA": -1}).to_numpy()
        assert np.array_equal(verdict.to_numpy(), cli_marks)
        assert list(np.flatnonzero(verdict.to_numpy() == -1)) == nan_rows
    else:
        assert list(table.index[verdict.to_numpy()]) == list(filtered.iloc[:, 0])


def test_to_dict_keys_are_those_of_the_json_summary():
    schema = json.load(open(SCHEMA))
    fit = quillon.noise_level(read_table(ALL8), seed=1, starts=2)
    d = fit.to_dict()
    props = schema["properties"]
    assert set(d) <= set(props)
    assert set(d["settings"]) <= set(props["settings"]["properties"])
    assert set(d["samples"][0]) == set(props["samples"]["items"]["properties"])
    assert set(d["levels"]) == {"kmeans", "top3", "first"}
    assert set(d["rows"]) <= set(props["rows"]["properties"])


def test_every_input_form_gives_the_same_fit():
    frame = read_table(COUNTS)
    values = frame.to_numpy(dtype=np.float64)
    reference = quillon.noise_level(values, seed=3, starts=3)
    forms = {
        "fortran": np.asfortranarray(values),
        "float32": values.astype(np.float32),
        "int64 frame": frame,
        "strided view": np.repeat(values, 2, axis=1)[:, ::2],
    }
    for name, x in forms.items():
        fit = quillon.noise_level(x, seed=3, starts=3)
        assert fit.level == reference.level, name
        assert np.array_equal(fit.row_summary, reference.row_summary, equal_nan=True), name
        assert np.array_equal(quillon.filter_rows(x, fit) if name != "int64 frame"
                              else quillon.filter_rows(x, fit).to_numpy(),
                              quillon.filter_rows(values, reference)), name


def test_anndata_features_are_its_var():
    anndata = pytest.importorskip("anndata")
    frame = read_table(COUNTS)
    values = frame.to_numpy(dtype=np.float32)
    # cells (here the samples) in obs, genes in var: X is samples x genes.
    adata = anndata.AnnData(X=values.T.copy(), obs=pd.DataFrame(index=list(frame.columns)),
                            var=pd.DataFrame(index=list(frame.index)))
    fit = quillon.noise_level(adata, filter="IS", seed=5, starts=2)
    reference = quillon.noise_level(values, filter="IS", seed=5, starts=2)
    assert fit.shape == (600, 6)
    assert [s.name for s in fit.samples] == list(frame.columns)
    assert fit.level == reference.level
    keep = quillon.filter_rows(adata, fit)
    assert np.array_equal(keep, quillon.filter_rows(values, reference))
    assert adata[:, keep].n_vars == int(keep.sum())


def test_rows_with_nan_are_left_out_and_not_judged():
    values = read_table(COUNTS).to_numpy(dtype=np.float64)
    holes = [0, 10, 599]
    with_nan = values.copy()
    with_nan[holes, [2, 0, 5]] = np.nan
    fit = quillon.noise_level(with_nan, seed=2, starts=3)
    without = quillon.noise_level(np.delete(values, holes, axis=0), seed=2, starts=3)
    assert fit.level == without.level
    assert fit.samples[0].values == 597
    assert list(np.flatnonzero(~fit.judged)) == holes
    assert np.isnan(fit.row_summary[holes]).all()
    keep = quillon.filter_rows(with_nan, fit)
    assert keep[holes].all()
    assert np.array_equal(np.delete(keep, holes), quillon.filter_rows(np.delete(values, holes, axis=0), without))
    marks = quillon.filter_rows(with_nan, fit, mode="mark")
    assert marks.dtype == np.int8 and list(np.flatnonzero(marks == -1)) == holes


def test_random_state_repeats_by_default_and_takes_none_or_a_generator():
    values = read_table(ALL8).to_numpy()
    default = quillon.noise_level(values, starts=3)
    assert default.seed == 0
    assert quillon.noise_level(values, starts=3, random_state=0).level == default.level
    drawn = quillon.noise_level(values, starts=3, random_state=None)
    again = quillon.noise_level(values, starts=3, random_state=drawn.seed)
    assert again.level == drawn.level
    assert again.to_dict()["samples"] == drawn.to_dict()["samples"]
    a = quillon.noise_level(values, starts=3, random_state=np.random.default_rng(5))
    b = quillon.noise_level(values, starts=3, random_state=np.random.default_rng(5))
    assert a.seed == b.seed and a.level == b.level
    assert quillon.noise_level(values, starts=3, seed=a.seed).level == a.level  # the earlier name


@pytest.mark.parametrize("call, error, words", [
    (lambda: quillon.noise_level(np.ones(5)), ValueError, "2 dimensions"),
    (lambda: quillon.noise_level(np.array([["a", "b"], ["c", "d"]])), TypeError, "not numeric"),
    (lambda: quillon.noise_level(pd.DataFrame({"a": [1.0, 2.0], "name": ["x", "y"]})), TypeError, '"name"'),
    (lambda: quillon.noise_level(np.array([[1.0, np.inf], [2.0, 3.0]])), ValueError, "Row 1"),
    (lambda: quillon.noise_level(np.full((3, 2), np.nan)), ValueError, "every row"),
    (lambda: quillon.noise_level(np.ones((4, 2)), components=[2, 4]), ValueError, "consecutive"),
    (lambda: quillon.noise_level(np.ones((4, 2)), components=range(2, 12)), ValueError, "between 1 and 10"),
    (lambda: quillon.noise_level(np.ones((4, 2)), precision=3e-5), ValueError, "power of ten"),
    (lambda: quillon.noise_level(np.ones((4, 2)), filter="X"), ValueError, '"S", "V", "LV", "IS"'),
    (lambda: quillon.noise_level(np.ones((4, 1)), filter="V"), ValueError, "two data columns"),
    (lambda: quillon.noise_level(np.ones((4, 2)), threads=0), ValueError, "threads"),
    (lambda: quillon.noise_level(np.array([[True, False], [False, True]])), TypeError, "holds true/false values"),
    (lambda: quillon.noise_level(pd.DataFrame({"a": [1.0, 2.0], "b": [True, False]})), TypeError,
     'column "b" holds true/false values'),
    (lambda: quillon.noise_level(pd.DataFrame({"id": ["x", "y"], "a": [1.0, 2.0]})), TypeError, "index_col=0"),
])
def test_bad_input_raises_with_the_library_message(call, error, words):
    with pytest.raises(error, match=words if words[0] not in '"(' else None) as caught:
        call()
    assert words in str(caught.value)


def test_filter_rows_refuses_another_matrix_and_bad_settings():
    values = read_table(ALL8).to_numpy()
    fit = quillon.noise_level(values, seed=1, starts=2, method="first")
    with pytest.raises(ValueError, match="fit was made on"):
        quillon.filter_rows(values[:10], fit)
    with pytest.raises(ValueError, match="mode"):
        quillon.filter_rows(values, fit, mode="middle")
    with pytest.raises(ValueError, match="alpha"):
        quillon.filter_rows(values, fit, ttest=True, alpha=1.5)
    kept = quillon.filter_rows(values, fit, ttest=True, qvalues=True)
    assert kept.dtype == bool and 0 < kept.sum() < len(values)


def test_ctrl_c_stops_a_long_fit(tmp_path):
    script = textwrap.dedent("""
        import sys, numpy as np, quillon
        x = np.random.default_rng(1).normal(8, 2, size=(40000, 8))
        print("fitting", flush=True)
        try:
            quillon.noise_level(x, filter="IS", starts=200, threads=1, seed=1)
        except KeyboardInterrupt:
            print("interrupted", flush=True)
            sys.exit(0)
        print("finished", flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    assert child.stdout.readline().strip() == "fitting"
    # The fit of 40000 x 8 values from 200 starts takes minutes; once it runs, Ctrl-C.
    import time
    time.sleep(1.0)
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=60)
    assert out.strip() == "interrupted"
    assert child.returncode == 0


def test_plot_draws_histogram_components_and_level(tmp_path):
    matplotlib = pytest.importorskip("matplotlib")
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fit = quillon.noise_level(read_table(ALL8), seed=1)
    ax = quillon.plot(fit)
    sample = fit.samples[0]
    # one curve per component, the mixture, and the level's marker
    assert len(ax.lines) == sample.components + 2
    assert ax.lines[-1].get_xdata()[0] == pytest.approx(fit.level)
    assert len(ax.patches) == len(fit.curve()["counts"])
    ax.figure.savefig(tmp_path / "fit.png", dpi=80)
    plt.close(ax.figure)

    # The counts' fit has a component of deviation 0.001 whose peak is far
    # above every bar: the axis stays at the histogram's scale.
    counts = quillon.noise_level(read_table(COUNTS), starts=3, random_state=1)
    ax = quillon.plot(counts, title="my title")
    top = max(counts.curve()["counts"])
    assert top < ax.get_ylim()[1] < 1.3 * top
    assert ax.get_title() == "my title"
    ax.figure.savefig(tmp_path / "counts.png", dpi=80)
    plt.close(ax.figure)
    each = quillon.noise_level(read_table(COUNTS), filter="IS", starts=2)
    name = each.samples[2].name
    assert quillon.plot(each, sample=name).get_title().startswith(name)
    plt.close("all")
    with pytest.raises(ValueError, match="'nope' is not a fitted sample"):
        quillon.plot(each, sample="nope")


@pytest.mark.skipif(not os.environ.get("QUILLON_BUILD"), reason="QUILLON_BUILD is not set")
def test_cmake_install_puts_an_importable_package_into_the_prefix(tmp_path):
    build = os.environ["QUILLON_BUILD"]
    done = subprocess.run(["cmake", "--install", build, "--component", "python", "--prefix", str(tmp_path)],
                          check=True, capture_output=True, text=True, timeout=300)
    packages = [p for p in tmp_path.glob("lib/python3*/*-packages") if (p / "quillon" / "__init__.pyi").exists()]
    assert len(packages) == 1
    assert "put it on PYTHONPATH" in done.stdout + done.stderr  # a prefix the interpreter does not search
    assert sorted(p.name for p in tmp_path.iterdir()) == ["lib"]  # the module alone, no programs
    env = dict(os.environ, PYTHONPATH=str(packages[0]))
    out = subprocess.run([sys.executable, "-c", "import quillon, numpy; "
                          "print(quillon.noise_level(numpy.arange(40.0).reshape(20, 2), starts=1, seed=1).shape)"],
                         env=env, capture_output=True, text=True, timeout=120, cwd=str(tmp_path))
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip() == "(20, 2)"
    assert str(tmp_path) in subprocess.run([sys.executable, "-c", "import quillon; print(quillon.__file__)"],
                                           env=env, capture_output=True, text=True, cwd=str(tmp_path)).stdout


BIG = np.zeros((2000, 3))


@pytest.mark.parametrize("call, error, words", [
    (lambda: quillon.noise_level(BIG, random_state=-1), ValueError, "random_state must be from 0 to 2**64 - 1"),
    (lambda: quillon.noise_level(BIG, random_state=2**64), ValueError, "random_state must be from 0"),
    (lambda: quillon.noise_level(BIG, random_state=1.5), TypeError, "random_state must be a whole number"),
    (lambda: quillon.noise_level(BIG, random_state="1"), TypeError, "random_state must be a whole number"),
    (lambda: quillon.noise_level(BIG, seed=True), TypeError, "random_state must be a whole number"),
    (lambda: quillon.noise_level(BIG, starts=2.5), TypeError, "starts must be a whole number"),
    (lambda: quillon.noise_level(BIG, zero=1), TypeError, "zero must be True or False"),
    (lambda: quillon.noise_level(BIG, method="best"), ValueError, 'method must be one of "kmeans"'),
    (lambda: quillon.noise_level(BIG, components=range(2, 10**12)), ValueError, "consecutive counts from 1 to 10"),
    (lambda: quillon.noise_level(BIG, components=iter(range(2, 10**12))), ValueError, "consecutive counts"),
    (lambda: quillon.noise_level(BIG, layer="counts"), TypeError, "layer= is for an AnnData"),
    (lambda: quillon.filter_rows(BIG, BIG), TypeError, "fit must be the result of quillon.noise_level"),
    (lambda: quillon.filter_rows(BIG, quillon.noise_level(BIG[:4] + [[1, 2, 3]], starts=1), mode=3), ValueError,
     "mode must be one of"),
])
def test_arguments_are_checked_with_our_words_before_the_array_is_read(call, error, words):
    with pytest.raises(error) as caught:
        call()
    message = str(caught.value)
    assert words in message
    assert len(message) < 300 and "0." not in message  # never the array


def test_a_broadcast_matrix_of_two_billion_columns_is_refused_without_naming_them():
    wide = np.broadcast_to(np.float64(1.0), (1, 2**31))
    with pytest.raises(ValueError, match="more rows or columns than a table can hold"):
        quillon.noise_level(wide)


def test_converted_forms_give_the_fit_of_the_plain_matrix():
    frame = read_table(COUNTS)
    values = frame.to_numpy(dtype=np.float64)
    holes = values.copy()
    holes[[4, 40], [1, 2]] = np.nan
    reference = quillon.noise_level(holes, starts=2)
    masked = np.ma.masked_invalid(holes)
    masked.data[np.isnan(holes)] = 1e6  # hidden by the mask: must not be fitted
    nullable = pd.DataFrame(holes, index=frame.index, columns=frame.columns).round().astype("Int64")
    forms = {
        "big-endian": holes.astype(">f8"),
        "masked": masked,
        "nullable Int64 with pd.NA": nullable,
    }
    for name, x in forms.items():
        fit = quillon.noise_level(x, starts=2)
        expected = reference if name != "nullable Int64 with pd.NA" else quillon.noise_level(
            nullable.to_numpy(dtype=np.float64, na_value=np.nan), starts=2)
        assert fit.level == expected.level, name
        assert list(np.flatnonzero(~fit.judged)) == [4, 40], name


def test_scipy_sparse_matrices_give_the_fit_of_the_dense_one():
    sparse = pytest.importorskip("scipy.sparse")
    values = read_table(COUNTS).to_numpy(dtype=np.float32)
    reference = quillon.noise_level(values, starts=2, random_state=3)
    for form in (sparse.csr_matrix(values), sparse.csc_matrix(values)):
        fit = quillon.noise_level(form, starts=2, random_state=3)
        assert fit.level == reference.level, type(form).__name__
        assert np.array_equal(quillon.filter_rows(form, fit), quillon.filter_rows(values, reference))


def test_anndata_layers_sparse_x_and_results_written_in_place(tmp_path):
    anndata = pytest.importorskip("anndata")
    sparse = pytest.importorskip("scipy.sparse")
    frame = read_table(COUNTS)
    counts = frame.to_numpy(dtype=np.float32)
    adata = anndata.AnnData(X=sparse.csr_matrix(np.log1p(counts.T)), obs=pd.DataFrame(index=list(frame.columns)),
                            var=pd.DataFrame(index=list(frame.index)), layers={"counts": sparse.csr_matrix(counts.T)})
    reference = quillon.noise_level(counts, starts=2, random_state=3)
    fit = quillon.noise_level(adata, layer="counts", starts=2, random_state=3)
    assert fit.level == reference.level
    assert fit.scale == "linear"
    keep = quillon.filter_rows(adata, fit, layer="counts")
    assert list(keep.index) == list(adata.var_names)
    assert np.array_equal(keep.to_numpy(), quillon.filter_rows(counts, reference))
    assert np.array_equal(adata.var["quillon_keep"].to_numpy(), keep.to_numpy())
    assert np.array_equal(adata.var["quillon_summary"].to_numpy(), fit.row_summary, equal_nan=True)
    assert adata.uns["quillon"]["noise_level"] == fit.level
    adata.write_h5ad(tmp_path / "fit.h5ad")
    back = anndata.read_h5ad(tmp_path / "fit.h5ad")
    assert back.uns["quillon"]["settings"]["seed"] == fit.seed
    assert list(back.uns["quillon"]["samples"]["name"]) == [s.name for s in fit.samples]

    untouched = anndata.AnnData(X=counts.T.copy())
    quillon.noise_level(untouched, starts=2, inplace=False)
    assert "quillon_keep" not in untouched.var and "quillon" not in untouched.uns
    with pytest.raises(KeyError, match="'nope' is not one of the AnnData's layers"):
        quillon.noise_level(adata, layer="nope")


def test_fit_reads_well_pickles_and_deep_copies():
    import copy
    import pickle
    table = read_table(COUNTS)
    fit = quillon.noise_level(table, starts=2, random_state=3)
    assert repr(fit).startswith("<quillon.Fit level=%.6g method=kmeans filter=S scale=linear 600 rows x 6 samples"
                                % fit.level)
    levels = fit.levels
    assert list(levels.index) == ["kmeans", "top3", "first"]
    assert levels.loc["kmeans", "level"] == pytest.approx(fit.level)
    for other in (pickle.loads(pickle.dumps(fit)), copy.deepcopy(fit)):
        assert other.to_dict()["samples"] == fit.to_dict()["samples"]
        assert (other.level, other.seed, repr(other)) == (fit.level, fit.seed, repr(fit))
        assert np.array_equal(other.row_summary, fit.row_summary, equal_nan=True)
        assert np.array_equal(other.curve()["counts"], fit.curve()["counts"])
        assert quillon.filter_rows(table, other).equals(quillon.filter_rows(table, fit))
    assert pickle.loads(pickle.dumps(fit.samples[0])).to_dict() == fit.samples[0].to_dict()


def test_the_stub_names_only_what_it_imports():
    if subprocess.run([sys.executable, "-m", "mypy", "--version"], capture_output=True).returncode != 0:
        pytest.skip("mypy is not installed")
    stub = os.path.join(os.path.dirname(quillon.__file__), "__init__.pyi")
    out = subprocess.run([sys.executable, "-m", "mypy", "--ignore-missing-imports", "--no-incremental", stub],
                         capture_output=True, text=True, timeout=300)
    assert out.returncode == 0, out.stdout + out.stderr


def test_the_readme_walk_through_runs(tmp_path, monkeypatch):
    pytest.importorskip("anndata")
    pytest.importorskip("matplotlib").use("Agg")
    readme = os.path.join(os.path.dirname(__file__), "..", "..", "..", "bindings", "python", "README.md")
    text = open(readme, encoding="utf-8").read()
    blocks = [b.split("```", 1)[0] for b in text.split("```python\n")[1:]]
    assert len(blocks) >= 3
    import shutil
    shutil.copy(ALL8, tmp_path / "expression.tsv")
    shutil.copy(COUNTS, tmp_path / "counts.tsv")
    monkeypatch.chdir(tmp_path)
    namespace = {}
    for block in blocks:
        exec(compile(block, readme, "exec"), namespace)
    import matplotlib.pyplot as plt
    plt.close("all")
    for made in ("expression.png", "counts.png", "cells.h5ad"):
        assert (tmp_path / made).stat().st_size > 0, made
    assert namespace["cells"].n_vars == int(namespace["keep"].sum())
