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


def test_seed_none_draws_one_that_repeats_the_fit():
    values = read_table(ALL8).to_numpy()
    first = quillon.noise_level(values, starts=3)
    again = quillon.noise_level(values, starts=3, seed=first.seed)
    assert again.level == first.level
    assert again.to_dict()["samples"] == first.to_dict()["samples"]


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
    assert (tmp_path / "fit.png").stat().st_size > 0


@pytest.mark.skipif(not os.environ.get("QUILLON_BUILD"), reason="QUILLON_BUILD is not set")
def test_cmake_install_puts_an_importable_package_into_the_prefix(tmp_path):
    build = os.environ["QUILLON_BUILD"]
    subprocess.run(["cmake", "--install", build, "--prefix", str(tmp_path)], check=True, capture_output=True,
                   timeout=300)
    packages = [p for p in tmp_path.glob("lib/python3*/*-packages") if (p / "quillon" / "__init__.pyi").exists()]
    assert len(packages) == 1
    env = dict(os.environ, PYTHONPATH=str(packages[0]))
    out = subprocess.run([sys.executable, "-c", "import quillon, numpy; "
                          "print(quillon.noise_level(numpy.arange(40.0).reshape(20, 2), starts=1, seed=1).shape)"],
                         env=env, capture_output=True, text=True, timeout=120, cwd=str(tmp_path))
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip() == "(20, 2)"
    assert str(tmp_path) in subprocess.run([sys.executable, "-c", "import quillon; print(quillon.__file__)"],
                                           env=env, capture_output=True, text=True, cwd=str(tmp_path)).stdout
