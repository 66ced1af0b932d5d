"""Which tables the workflow runs, their result folder names and the
resources one table's job asks for."""

import fnmatch
import math
import os
import re


def expand_braces(pattern):
    """'*.{tsv,txt}' -> ['*.tsv', '*.txt'], as a shell would."""
    match = re.search(r"\{([^{}]*)\}", pattern)
    if not match:
        return [pattern]
    head, tail = pattern[: match.start()], pattern[match.end() :]
    return [p for choice in match.group(1).split(",") for p in expand_braces(head + choice + tail)]


def find_tables(folder, pattern, exclude=None):
    """{result folder name: path} of the regular files directly in `folder`
    whose names match `pattern` (a glob or a list of globs), hidden files and
    anything inside `exclude` left out.

    A table's results go into a folder named after the file without its
    extension; tables that share that name keep their whole file names."""
    globs = [g for p in (pattern if isinstance(pattern, list) else [pattern]) for g in expand_braces(str(p))]
    globs = [g.lower() for g in globs]
    skip = os.path.realpath(exclude) if exclude else None
    found = []
    for entry in sorted(os.listdir(folder)):
        path = os.path.join(folder, entry)
        if entry.startswith(".") or not os.path.isfile(path):
            continue
        if skip and os.path.realpath(path).startswith(skip + os.sep):
            continue
        if any(fnmatch.fnmatchcase(entry.lower(), g) for g in globs):
            found.append(entry)
    # Braces would read as wildcards in a result folder's name.
    stems = [re.sub(r"[{}]", "_", os.path.splitext(e)[0] or e) for e in found]
    return {
        (stem if stems.count(stem) == 1 else re.sub(r"[{}]", "_", entry)): os.path.join(folder, entry)
        for entry, stem in zip(found, stems)
    }


# Measured with the default settings on one worker thread (README.md): the
# program needs about PROGRAM_MB plus MB_PER_10K_ROWS per 10,000 rows and
# MB_PER_10K_CELLS per 10,000 cells, and SECONDS_PER_10K_ROWS core-seconds per
# 10,000 rows of a real table. A job asks for twice that, plus what Snakemake
# itself needs inside a cluster job.
PROGRAM_MB = 5
MB_PER_10K_ROWS = 2
MB_PER_10K_CELLS = 0.25
SECONDS_PER_10K_ROWS = 8
SNAKEMAKE_MB = 200
START_MINUTES = 1


def estimate_rows_and_cells(path, sample_bytes=1 << 16):
    """Rows and cells of a table estimated from its first bytes and its size,
    so planning a thousand tables does not read them all."""
    size = os.path.getsize(path)
    with open(path, "rb") as f:
        head = f.read(sample_bytes)
    lines = head.count(b"\n") or 1
    cells_per_line = head.count(b"\t") / lines + 1
    rows = max(1, round(lines * size / max(len(head), 1)))
    return rows, rows * cells_per_line


def job_resources(path, attempt=1, every_sample_apart=False):
    """mem_mb and runtime (minutes) of one table's job; a retry after a
    failure (out of memory or time on a cluster) asks for twice as much.
    With every sample fitted apart (IS) each sample costs what a row summary
    costs."""
    rows, cells = estimate_rows_and_cells(path)
    fits = cells / rows - 1 if every_sample_apart else 1
    mem = SNAKEMAKE_MB + 2 * (PROGRAM_MB + (MB_PER_10K_ROWS * rows + MB_PER_10K_CELLS * cells) / 1e4)
    minutes = START_MINUTES + 2 * SECONDS_PER_10K_ROWS * fits * rows / 1e4 / 60
    return {"mem_mb": math.ceil(mem * attempt), "runtime": math.ceil(minutes * attempt)}
