#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Peak memory of a fit of an AnnData with a sparse X, against the size of
the sparse matrix itself (its data, indices and row pointers).

    /usr/bin/python3 bench/bindings_sparse_memory.py BUILD [--cells 50000] [--genes 20000] [--density 0.02]

Each size runs in a child process of its own, whose peak resident memory
(ru_maxrss) is read after it ended; the memory of the interpreter and its
modules before the matrix was made is subtracted. The full size
(50,000 x 20,000 at 2 %) needs about 2 x 4 GB while the fit makes the matrix
dense: run it on a machine with the memory to spare.
"""
import argparse
import json
import os
import subprocess
import sys

CHILD = r"""
import json, resource, sys
import numpy as np, scipy.sparse, anndata, quillon
cells, genes, density = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
rng = np.random.default_rng(1)
nnz = int(cells * genes * density)
rows = rng.integers(0, cells, nnz, dtype=np.int32)
cols = rng.integers(0, genes, nnz, dtype=np.int32)
counts = rng.negative_binomial(2, 0.3, nnz).astype(np.float32) + 1
x = scipy.sparse.csr_matrix((counts, (rows, cols)), shape=(cells, genes))
del rows, cols, counts
own = x.data.nbytes + x.indices.nbytes + x.indptr.nbytes
adata = anndata.AnnData(X=x)
made = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
fit = quillon.noise_level(adata, starts=2)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024
print(json.dumps({"own": own, "before": before, "made": made, "peak": peak, "level": fit.level}))
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--cells", type=int, default=50000)
    parser.add_argument("--genes", type=int, default=20000)
    parser.add_argument("--density", type=float, default=0.02)
    args = parser.parse_args()
    env = dict(os.environ, PYTHONPATH=os.path.join(args.build, "bindings", "python"))
    out = subprocess.run([sys.executable, "-c", CHILD, str(args.cells), str(args.genes), str(args.density)],
                         env=env, check=True, capture_output=True, text=True).stdout
    r = json.loads(out)
    mb = 2**20
    print("%d cells x %d genes, density %.3f: sparse matrix %.0f MB" % (args.cells, args.genes, args.density,
                                                                         r["own"] / mb))
    print("peak during the fit, above the interpreter's: %.0f MB = %.2f x the sparse matrix (level %s)"
          % ((r["peak"] - r["before"]) / mb, (r["peak"] - r["before"]) / r["own"], r["level"]))


if __name__ == "__main__":
    main()
