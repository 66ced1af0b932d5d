#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Time and result size of a fit of many samples (3 rows x N columns, every
sample fitted apart) in the Python module and the R package, side by side:
the R result is made in linear time and memory, within 10x Python's time.

    /usr/bin/python3 bench/bindings_wide_time.py BUILD --r-library LIB [--columns N ...]

LIB is a library folder holding the installed R package quillon (see
bindings/r/README.md). Each figure is one run; the machine's load moves
them, so compare the two columns of one line.
"""
import argparse
import os
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--r-library", help="a library folder holding the installed R package quillon")
    parser.add_argument("--columns", type=int, nargs="+", default=[25000, 100000, 1000000])
    args = parser.parse_args()

    sys.path.insert(0, os.path.join(args.build, "bindings", "python"))
    import numpy as np
    import quillon

    print("%10s %12s %12s %10s %12s" % ("columns", "python s", "R s", "R / py", "R result MB"))
    for n in args.columns:
        x = np.random.default_rng(1).normal(size=(3, n))
        start = time.perf_counter()
        quillon.noise_level(x, filter="IS", starts=1, components=range(1, 2), random_state=1, inplace=False)
        py_time = time.perf_counter() - start
        r_time, r_size = float("nan"), float("nan")
        if args.r_library:
            script = ("suppressMessages(library(quillon, lib.loc = '%s')); set.seed(1); "
                      "x <- matrix(rnorm(3 * %d), 3, %d); "
                      "t <- system.time(f <- noise_level(x, filter = 'IS', starts = 1, components = 1:1, seed = 1)); "
                      "cat(t[['elapsed']], as.numeric(object.size(f)) / 2^20, '\\n')") % (args.r_library, n, n)
            out = subprocess.run(["Rscript", "-e", script], check=True, capture_output=True, text=True).stdout
            r_time, r_size = (float(v) for v in out.split())
        print("%10d %12.2f %12.2f %10.1f %12.1f" % (n, py_time, r_time, r_time / py_time, r_size), flush=True)


if __name__ == "__main__":
    main()
