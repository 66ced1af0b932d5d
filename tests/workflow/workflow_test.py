"""Runs the example Snakemake workflow on a folder of small tables, one of them
broken, and checks its report and result folders.

Environment: QUILLON_CLI (the program), QUILLON_SOURCE (the checkout)."""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SKIP = 77
CLI = os.environ.get("QUILLON_CLI", "")
SOURCE = os.environ.get("QUILLON_SOURCE", "")
SNAKEMAKE = shutil.which("snakemake")
COLUMNS = ["table", "exit_status", "message", "noise_level", "components", "rows_in", "rows_removed",
           "rows_marked", "rows_kept", "seconds", "cpu_seconds", "version", "results"]
RESULT_TABLES = ["Noise level table", "Decompositions table", "Filtered Data"]


def data_lines(path):
    with open(path, encoding="latin-1") as f:
        return sum(1 for line in f if line.strip()) - 1


class WorkflowTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quillon-workflow-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.tables = os.path.join(self.work, "tables")
        self.out = os.path.join(self.work, "results")
        os.makedirs(self.tables)
        shutil.copy(os.path.join(SOURCE, "examples", "ALL_8samples_head.txt"),
                    os.path.join(self.tables, "probe set's head.txt"))
        shutil.copy(os.path.join(SOURCE, "tests", "fixtures", "cli_two_groups.txt"),
                    os.path.join(self.tables, "two_groups.tsv"))
        self.write_broken("broken.tsv")
        with open(os.path.join(self.tables, "notes.md"), "w") as f:
            f.write("not a table\n")
        self.version = subprocess.run([CLI, "--version"], capture_output=True, text=True,
                                      check=True).stdout.strip()

    def write_broken(self, name):
        with open(os.path.join(self.tables, name), "w") as f:
            # A row short of a cell: the table cannot be read whole.
            f.write("Gene\tA\tB\ng1\t1.5\t2.5\ng2\t3.5\ng3\t4.5\t5.5\n")

    def run_workflow(self):
        done = subprocess.run(
            [SNAKEMAKE, "--cores", "2", "--snakefile", os.path.join(SOURCE, "examples", "workflow", "Snakefile"),
             "--directory", self.work, "--config", f"tables={self.tables}", f"out={self.out}",
             f"quillon={CLI}", "options=--seed 3 --init 2 --kmax 4"],
            capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(self.out, "report.tsv"), newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f, delimiter="\t"))
        self.assertEqual(rows[0], COLUMNS)
        return {row[0]: dict(zip(COLUMNS, row)) for row in rows[1:]}

    def assert_analysed(self, row, table):
        self.assertEqual(row["exit_status"], "0", row)
        self.assertEqual(row["message"], "")
        self.assertEqual(row["version"], self.version)
        float(row["noise_level"])
        self.assertTrue(all(int(k) >= 2 for k in row["components"].split(",")), row)
        rows_in = data_lines(os.path.join(self.tables, table))
        self.assertEqual(int(row["rows_in"]), rows_in)
        self.assertEqual(int(row["rows_removed"]) + int(row["rows_kept"]), rows_in)
        folder = os.path.join(self.out, os.path.splitext(table)[0])
        self.assertEqual(row["results"], folder)
        names = os.listdir(folder)
        for result in RESULT_TABLES:
            self.assertEqual(sum(f"[{result}]" in name for name in names), 1, names)

    def assert_failed(self, row, table, status):
        self.assertEqual(row["exit_status"], status, row)
        self.assertNotEqual(row["message"], "")
        self.assertEqual(row["version"], self.version)
        for key in ("noise_level", "components", "rows_in", "rows_kept"):
            self.assertEqual(row[key], "NA", key)
        folder = os.path.join(self.out, os.path.splitext(table)[0])
        self.assertFalse(any("[" in name for name in os.listdir(folder)), os.listdir(folder))

    def test_report_holds_every_table_and_a_rerun_runs_only_what_changed(self):
        report = self.run_workflow()
        self.assertEqual(sorted(report), ["broken.tsv", "probe set's head.txt", "two_groups.tsv"])
        self.assert_analysed(report["probe set's head.txt"], "probe set's head.txt")
        self.assert_analysed(report["two_groups.tsv"], "two_groups.tsv")
        self.assert_failed(report["broken.tsv"], "broken.tsv", "3")

        # A table that breaks loses its earlier results; an added table is
        # run; an untouched one is not run again.
        kept = os.path.join(self.out, "two_groups", "run.json")
        kept_stamp = os.stat(kept).st_mtime_ns
        self.write_broken("probe set's head.txt")
        shutil.copy(os.path.join(SOURCE, "tests", "fixtures", "cli_two_groups.txt"),
                    os.path.join(self.tables, "ADDED.TXT"))
        report = self.run_workflow()
        self.assertEqual(len(report), 4)
        self.assert_failed(report["probe set's head.txt"], "probe set's head.txt", "3")
        self.assert_analysed(report["ADDED.TXT"], "ADDED.TXT")
        self.assertEqual(os.stat(kept).st_mtime_ns, kept_stamp)

    def test_program_that_cannot_run_is_a_row_per_table(self):
        global CLI
        real, CLI = CLI, os.path.join(self.work, "no-such-program")
        try:
            report = self.run_workflow()
        finally:
            CLI = real
        self.assertEqual(len(report), 3)
        for row in report.values():
            self.assertEqual(row["exit_status"], "127", row)
            self.assertIn("not found", row["message"])


if __name__ == "__main__":
    if not SNAKEMAKE:
        print("SKIPPED: snakemake is not installed (scripts/install-deps.sh installs it); "
              "the workflow test did not run")
        sys.exit(SKIP)
    unittest.main(verbosity=2)
