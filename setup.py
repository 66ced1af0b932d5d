# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the compiled half of the Python module (quillon._core) from the
analysis library's sources, for pip (see pyproject.toml). CMake builds the
same module for the tests; this is the route for a user's interpreter."""
import os
import re
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))
# The rooms of the library the module needs (the settings file, which needs
# pugixml, stays out), as the R package takes them.
ROOMS = ("core", "table", "fitting", "noise", "run", "api")
KERNEL = os.path.join("src", "analysis", "fitting", "MixtureKernel.cpp")


def project_version():
    with open(os.path.join(HERE, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    version = re.search(r"project\(Quillon VERSION (\d+)\.(\d+)\.(\d+)", text)
    date = re.search(r'set\(QUILLON_RELEASE_DATE "([^"]*)"\)', text)
    app_id = re.search(r"set\(QUILLON_APP_ID ([^ )]+)\)", text)
    if not version or not date or not app_id:
        sys.exit("setup.py: the version is not where CMakeLists.txt keeps it")
    return version.groups(), date.group(1), app_id.group(1)


def write_version_header(folder):
    """ProgramVersion.h as the configure step makes it."""
    (major, minor, patch), date, app_id = project_version()
    with open(os.path.join(HERE, "src", "ProgramVersion.h.in"), encoding="utf-8") as f:
        text = f.read()
    for key, value in {"PROJECT_VERSION": "%s.%s.%s" % (major, minor, patch),
                       "PROJECT_VERSION_MAJOR": major, "PROJECT_VERSION_MINOR": minor,
                       "QUILLON_APP_ID": app_id, "QUILLON_RELEASE_DATE": date}.items():
        text = text.replace("@%s@" % key, value)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "ProgramVersion.h")
    if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def library_sources():
    sources = []
    for room in ROOMS:
        folder = os.path.join("src", "analysis", room)
        sources += sorted(os.path.join(folder, f) for f in os.listdir(os.path.join(HERE, folder)) if f.endswith(".cpp"))
    return sources


class BuildExt(build_ext):
    """As the CMake build compiles them: no contraction into fused
    multiply-adds anywhere, so the numbers equal the command line's, and the
    EM kernel at -O3."""

    def build_extensions(self):
        write_version_header(os.path.join(self.build_temp, "generated"))
        for ext in self.extensions:
            ext.include_dirs.append(os.path.join(self.build_temp, "generated"))
        compile_one = self.compiler._compile

        def compile_with_flags(obj, src, ext, cc_args, extra_postargs, pp_opts):
            extra = list(extra_postargs)
            if os.path.normpath(src).endswith(os.path.normpath(KERNEL)):
                extra += ["-O3", "-fno-math-errno", "-fno-trapping-math"]
            compile_one(obj, src, ext, cc_args, extra, pp_opts)

        self.compiler._compile = compile_with_flags
        if self.parallel is None:
            self.parallel = os.cpu_count() or 1
        super().build_extensions()


def pybind11_include():
    try:
        import pybind11
        return pybind11.get_include()
    except ImportError:
        return "/usr/include"


version = ".".join(project_version()[0])
setup(
    version=version,
    ext_modules=[Extension(
        "quillon._core",
        sources=[os.path.join("bindings", "python", "QuillonModule.cpp")] + library_sources(),
        include_dirs=[os.path.join("src", "analysis"), pybind11_include()],
        language="c++",
        extra_compile_args=["-std=c++20", "-ffp-contract=off", "-fvisibility=hidden", "-g0"],
        libraries=["z"],
        extra_link_args=["-pthread", "-s"],
    )],
    cmdclass={"build_ext": BuildExt},
    # Beside the CMake build folder (build/), not inside it.
    options={"build": {"build_base": "build-pip"}},
)
