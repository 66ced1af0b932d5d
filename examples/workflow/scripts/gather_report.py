"""Gathers every table's run.json and summary.json into report.tsv: one
tab-delimited row per table, failed tables included."""

import json
import os

COLUMNS = [
    "table", "exit_status", "message", "noise_level", "components", "rows_in", "rows_removed",
    "rows_marked", "rows_kept", "seconds", "cpu_seconds", "version", "results",
]
MISSING = "NA"


def cell(value):
    if value is None:
        return MISSING
    if isinstance(value, bool):
        return "true" if value else "false"
    # Tabs and line ends inside a file name or a message would break the row.
    return " ".join(str(value).split("\t")).replace("\r", " ").replace("\n", " ")


def report_row(folder):
    with open(os.path.join(folder, "run.json"), encoding="utf-8") as f:
        run = json.load(f)
    summary = {}
    summary_path = os.path.join(folder, "summary.json")
    if os.path.exists(summary_path):
        try:
            with open(summary_path, encoding="utf-8") as f:
                summary = json.load(f)
        except ValueError as error:
            run["message"] = (run["message"] + "; " if run["message"] else "") + f"unreadable summary: {error}"
    rows = summary.get("rows") or {}
    samples = summary.get("samples")
    return {
        "table": os.path.basename(run["table"]),
        "exit_status": run["exit_status"],
        "message": run["message"],
        "noise_level": summary.get("noise_level"),
        "components": ",".join(str(s.get("components")) for s in samples) if samples else None,
        "rows_in": rows.get("in"),
        "rows_removed": rows.get("removed"),
        "rows_marked": rows.get("marked"),
        "rows_kept": rows.get("out"),
        "seconds": run["seconds"],
        "cpu_seconds": run["cpu_seconds"],
        "version": run["version"] or None,
        "results": folder,
    }


def write_report(folders, path):
    lines = ["\t".join(COLUMNS)]
    for folder in folders:
        row = report_row(folder)
        lines.append("\t".join(cell(row[c]) for c in COLUMNS))
    # A report is either whole or absent: written aside, then renamed.
    partial = path + ".partial"
    with open(partial, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(partial, path)


if "snakemake" in globals():
    write_report(list(snakemake.input), snakemake.output[0])
