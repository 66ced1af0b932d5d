"""Validates quillon-cli --json output against the published schema,
docs/summary.schema.json, for runs that fill the summary differently.

Every key the program writes must be documented in the schema: the published
schema lets readers meet unknown keys (keys are only added), but this test
reads it strictly, so a key added without its entry fails here by name.

Environment: QUILLON_CLI (the program), QUILLON_SOURCE (the checkout)."""

import copy
import json
import os
import subprocess
import tempfile
import unittest

import jsonschema

CLI = os.environ.get("QUILLON_CLI", "")
SOURCE = os.environ.get("QUILLON_SOURCE", "")
SCHEMA_PATH = os.path.join(SOURCE, "docs", "summary.schema.json")
EXAMPLE = os.path.join(SOURCE, "examples", "ALL_8samples_head.txt")
TWO_GROUPS = os.path.join(SOURCE, "tests", "fixtures", "cli_two_groups.txt")
QUICK = ["--init", "2", "--kmax", "4", "--seed", "1"]

# (what the run shows, options, table, exit status)
RUNS = [
    ("defaults, signal mean", [], EXAMPLE, 0),
    ("log variance, high rows", QUICK + ["--filter", "LV", "--filtration", "high"], TWO_GROUPS, 0),
    ("every sample apart, marked, manual level, comma", QUICK + [
        "--filter", "IS", "--filtration", "mark", "--method", "manual", "--manual-index", "0",
        "--decimal", "comma", "--zero"], TWO_GROUPS, 0),
    ("t-test with q-values", QUICK + [
        "--ttest", "--qvalues", "--alpha", "0.01"], TWO_GROUPS, 0),
    ("one column, no annotation", QUICK + ["--columns", "S2", "--annotation", "none", "--scale", "linear"],
     TWO_GROUPS, 0),
    ("no noise level", QUICK + ["--method", "manual", "--manual-index", "99"], TWO_GROUPS, 5),
    ("stability over seeds with its table", QUICK + ["--stability", "3", "--stability-table"], TWO_GROUPS, 0),
]


def strict(schema):
    """The schema with every documented object closed to other keys."""
    schema = copy.deepcopy(schema)

    def close(node):
        if isinstance(node, dict):
            if "properties" in node:
                node.setdefault("additionalProperties", False)
            for value in node.values():
                close(value)
        elif isinstance(node, list):
            for value in node:
                close(value)

    close(schema)
    return schema


def documented_properties(node, path="$"):
    """(path, entry) of every property the schema names, nested ones included."""
    if isinstance(node, dict):
        for key, entry in node.get("properties", {}).items():
            yield f"{path}.{key}", entry
            yield from documented_properties(entry, f"{path}.{key}")
        if isinstance(node.get("items"), dict):
            yield from documented_properties(node["items"], f"{path}[]")


class SummarySchemaTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SCHEMA_PATH, encoding="utf-8") as f:
            cls.schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(cls.schema)
        cls.strict = jsonschema.Draft202012Validator(strict(cls.schema))
        cls.published = jsonschema.Draft202012Validator(cls.schema)
        cls.summaries = {}
        for what, options, table, status in RUNS:
            with tempfile.TemporaryDirectory() as out:
                done = subprocess.run([CLI, *options, "--json", "--out", out, table], capture_output=True)
            cls.summaries[what] = (done.returncode, status, done.stderr.decode(errors="replace"), done.stdout)

    def test_every_key_has_a_type_and_a_description(self):
        for path, entry in documented_properties(self.schema):
            with self.subTest(key=path):
                self.assertIn("type", entry)
                self.assertTrue(entry.get("description", "").strip())

    def test_summaries_match_the_schema(self):
        for what, (returned, status, stderr, stdout) in self.summaries.items():
            with self.subTest(run=what):
                self.assertEqual(returned, status, stderr)
                summary = json.loads(stdout)
                self.published.validate(summary)
                errors = [f"{'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
                          for e in self.strict.iter_errors(summary)]
                self.assertEqual(errors, [], "keys missing from docs/summary.schema.json or of another type")

    def test_published_schema_lets_readers_meet_new_keys(self):
        summary = json.loads(self.summaries[RUNS[0][0]][3])
        summary["a_later_key"] = 1
        summary["settings"]["a_later_setting"] = "x"
        self.published.validate(summary)
        with self.assertRaises(jsonschema.ValidationError):
            self.strict.validate(summary)


if __name__ == "__main__":
    unittest.main(verbosity=2)
