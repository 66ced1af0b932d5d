"""One table's job: runs quillon-cli --json on it and records in run.json
what happened, success or not, so that a broken table is a row of the report
and never stops the workflow."""

import json
import os
import resource
import signal
import subprocess
import time

LOG_PREFIX = "quillon-cli: "


def run(argv):
    """(exit status, stdout, stderr) of a command; a command that cannot be
    started gets the status a shell would give it."""
    try:
        done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True)
    except FileNotFoundError:
        return 127, b"", f"cannot run '{argv[0]}': command not found\n".encode()
    except PermissionError:
        return 126, b"", f"cannot run '{argv[0]}': permission denied\n".encode()
    status = done.returncode
    if status < 0:
        status = 128 - status
        done.stderr += f"stopped by signal {signal.Signals(status - 128).name}\n".encode()
    return status, done.stdout, done.stderr


def failure_message(status, stderr):
    """The program's own complaint (its last 'quillon-cli: ' line other than
    the list of written files), else the last line it printed."""
    if status == 0:
        return ""
    lines = [line.strip() for line in stderr.decode("utf-8", "replace").splitlines() if line.strip()]
    complaints = [line for line in lines if line.startswith(LOG_PREFIX) and not line.startswith(LOG_PREFIX + "wrote")]
    if complaints:
        return complaints[-1][len(LOG_PREFIX) :]
    return lines[-1] if lines else f"exit status {status}"


def analyse(command, options, table, folder, threads):
    os.makedirs(folder, exist_ok=True)
    version_status, version_out, version_err = run(command + ["--version"])
    version = version_out.decode("utf-8", "replace").strip() if version_status == 0 else ""

    if not any(o == "--threads" or o.startswith("--threads=") for o in options):
        options = options + ["--threads", str(threads)]
    # "--" and an absolute path: a table named like an option stays a file name.
    argv = command + options + ["--json", "--out", folder, "--", os.path.abspath(table)]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    status, out, err = run(argv) if version_status == 0 else (version_status, b"", version_err)
    seconds = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)

    with open(os.path.join(folder, "log.txt"), "wb") as f:
        f.write(err)
    if out:
        with open(os.path.join(folder, "summary.json"), "wb") as f:
            f.write(out)
    record = {
        "table": table,
        "exit_status": status,
        "message": failure_message(status, err),
        "version": version,
        "seconds": round(seconds, 3),
        "cpu_seconds": round(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime, 3),
        "command": argv,
    }
    with open(os.path.join(folder, "run.json"), "w", encoding="utf-8") as f:
        json.dump(record, f, indent=2)
        f.write("\n")


if "snakemake" in globals():
    analyse(
        list(snakemake.params.command),
        list(snakemake.params.options),
        snakemake.params.table,
        snakemake.output[0],
        snakemake.threads,
    )
