# SPDX-License-Identifier: GPL-3.0-or-later
"""pip install --user --no-build-isolation . from a clean copy of the tree,
then import quillon from another folder: the module, its version and its
metadata as a user's interpreter sees them. Slow (it compiles the library),
so CI runs it (label ci), not the developer's loop.

    /usr/bin/python3 tests/bindings/python/pip_install_test.py
"""
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
# What a clean tree holds that the build reads.
PARTS = ["pyproject.toml", "setup.py", "CMakeLists.txt", "src/ProgramVersion.h.in", "src/analysis",
         "bindings/python"]


def main():
    with tempfile.TemporaryDirectory(prefix="quillon-pip-") as work:
        tree = os.path.join(work, "tree")
        for part in PARTS:
            source, target = os.path.join(SOURCE, part), os.path.join(tree, part)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if os.path.isdir(source):
                shutil.copytree(source, target, ignore=shutil.ignore_patterns("__pycache__", "*.egg-info"))
            else:
                shutil.copy(source, target)
        env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        env["PYTHONUSERBASE"] = os.path.join(work, "user")
        env["MAKEFLAGS"] = env.get("MAKEFLAGS", "-j2")
        # Debian's interpreter refuses a --user install outside a virtual
        # environment unless told that the user means it.
        env["PIP_BREAK_SYSTEM_PACKAGES"] = "1"
        install = subprocess.run([sys.executable, "-m", "pip", "install", "--user", "--no-build-isolation",
                                  "--no-deps", "--no-index", "."], cwd=tree, env=env, capture_output=True,
                                 text=True, timeout=1800)
        if install.returncode != 0:
            print(install.stdout[-4000:], install.stderr[-4000:])
            print("0 passed, 1 failed")
            return 1
        elsewhere = os.path.join(work, "elsewhere")
        os.makedirs(elsewhere)
        check = ("import importlib.metadata, numpy, quillon\n"
                 "assert quillon.__file__.startswith(%r), quillon.__file__\n"
                 "assert importlib.metadata.version('quillon') == quillon.__version__\n"
                 "fit = quillon.noise_level(numpy.arange(1.0, 81.0).reshape(40, 2), starts=1)\n"
                 "print(quillon.__version__, fit.shape)\n") % env["PYTHONUSERBASE"]
        run = subprocess.run([sys.executable, "-c", check], cwd=elsewhere, env=env, capture_output=True, text=True,
                             timeout=120)
        print(run.stdout, run.stderr)
        if run.returncode != 0 or "(40, 2)" not in run.stdout:
            print("0 passed, 1 failed")
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
