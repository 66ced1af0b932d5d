#!/usr/bin/python3
"""Fit time of the Python module (and of the R package, when installed) next
to the command line's, on the same table, seed and thread count.

    /usr/bin/python3 bench/bindings_fit_time.py BUILD [TABLE] [--threads N] [--repeat N]

TABLE defaults to the checked-in cut of the 8-sample expression table in
tests/fixtures; give the whole table (12,625 x 8) for the figures. The
command line's time is its whole run (reading the table and writing the
results included); the module's is the call alone, the table having been read
by pandas before. Each figure is the best of --repeat runs.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

DEFAULT_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "all8",
                             "ALL_8samples_every32.tsv")


def best(runs, fn):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("table", nargs="?", default=DEFAULT_TABLE)
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--r-library", help="a library folder holding the installed R package quillon")
    args = parser.parse_args()

    sys.path.insert(0, os.path.join(args.build, "bindings", "python"))
    import pandas as pd
    import quillon

    cli = os.path.join(args.build, "src", "cli", "quillon-cli")
    out = tempfile.mkdtemp(prefix="quillon-bench-")
    common = ["--seed", "1", "--threads", str(args.threads)]
    try:
        cli_time = best(args.repeat, lambda: subprocess.run(
            [cli, "--header", "yes", "--out", out, "--name", "bench", *common, args.table],
            check=True, stderr=subprocess.DEVNULL))
        table = pd.read_csv(args.table, sep="\t", index_col=0, float_precision="round_trip")
        fit = None

        def python_fit():
            nonlocal fit
            fit = quillon.noise_level(table, seed=1, threads=args.threads)

        py_time = best(args.repeat, python_fit)
        print("table %s: %d rows x %d samples, %d threads, best of %d" %
              (args.table, table.shape[0], table.shape[1], args.threads, args.repeat))
        print("quillon-cli            %8.2f s" % cli_time)
        print("python noise_level()   %8.2f s  (%.2f x the command line; level %.5f)" %
              (py_time, py_time / cli_time, fit.level))
        if args.r_library and shutil.which("Rscript"):
            script = ("suppressMessages(library(quillon, lib.loc = '%s')); "
                      "x <- as.matrix(read.delim('%s', row.names = 1, check.names = FALSE)); "
                      "t <- min(replicate(%d, system.time(f <<- noise_level(x, seed = 1, threads = %d))[['elapsed']])); "
                      "cat(t, f$level, '\\n')") % (args.r_library, args.table, args.repeat, args.threads)
            r_out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
            r_time, r_level = (float(v) for v in r_out.split())
            print("R noise_level()        %8.2f s  (%.2f x the command line; level %.5f)" %
                  (r_time, r_time / cli_time, r_level))
    finally:
        shutil.rmtree(out, ignore_errors=True)


if __name__ == "__main__":
    main()
