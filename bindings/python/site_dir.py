# SPDX-License-Identifier: GPL-3.0-or-later
"""site_dir.py PREFIX: the folder below PREFIX where this interpreter looks
for packages, for cmake --install: the first folder of its search path (the
user's site folder included, made or not) below PREFIX/lib. For a prefix it
does not search, the layout of a plain prefix, with a word on stderr that
PYTHONPATH must name it."""
import os
import site
import sys
import sysconfig


def main():
    prefix = os.path.abspath(os.path.expanduser(sys.argv[1]))
    lib = os.path.join(prefix, "lib") + os.sep
    searched = sys.path + [site.getusersitepackages()] + site.getsitepackages()
    for path in searched:
        path = os.path.normpath(os.path.abspath(path)) if path else ""
        if path.startswith(lib) and path.endswith("-packages"):
            print(path)
            return
    fallback = os.path.normpath(sysconfig.get_path("platlib", "posix_prefix",
                                                   vars={"base": prefix, "platbase": prefix}))
    print("quillon: %s is not on %s's search path; put it on PYTHONPATH" % (fallback, sys.executable),
          file=sys.stderr)
    print(fallback)


if __name__ == "__main__":
    main()
