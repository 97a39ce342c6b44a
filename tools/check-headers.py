#!/usr/bin/env python3
"""Compiles each header of the game, its libraries, its tools and its tests on its own, as the first line of an empty file.

In a tree that compiles its sources in batches, a header that uses what it does not include still compiles
whenever an earlier file of its batch included that; a tree configured by hand compiles file by file and then
fails. Each header is compiled (syntax only) with the settings of the folder's own target, taken from the build
tree's compile_commands.json. Prints each header that does not compile with the compiler's first lines, and exits
non-zero if there is one.

Usage: tools/check-headers.py <build dir> <jobs>   (from the top of the source tree)
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time

# The fuzz targets' headers compile in the fuzz tree; a test's "fixture" folder holds sources it only reads.
FOLDERS = ("lib", "src", "tools", "tests")


def settings_by_folder(build):
    """The compiler command (without its output and input) of one C++ file per target's folder."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    by_folder = {}
    for entry in entries:
        source = entry["file"]
        if source.endswith(".c"):
            continue
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        if os.path.basename(args[0]) == "ccache":
            args = args[1:]
        kept, skip = [], False
        for arg in args[1:]:
            if skip:
                skip = False
            elif arg in ("-o", "-MF", "-MT", "-MQ"):
                skip = True
            elif arg not in ("-c", "-MD", "-MMD") and arg != source:
                kept.append(arg)
        # A batch of a target's sources lies in the target's build folder, which has the path of its source folder.
        build_folder = os.path.abspath(build)
        if "/CMakeFiles/" in source and source.startswith(build_folder + "/"):
            folder = os.path.relpath(source.split("/CMakeFiles/")[0], build_folder)
        else:
            folder = os.path.relpath(os.path.dirname(source))
        by_folder.setdefault(folder, (entry["directory"], [args[0]] + kept))
    return by_folder


def main():
    build, jobs = sys.argv[1], int(sys.argv[2])
    by_folder = settings_by_folder(build)
    headers = sorted(os.path.join(path, name) for top in FOLDERS for path, _, names in os.walk(top)
                     for name in names if name.endswith(".h") and "/fixture/" not in path + "/")
    work, unplaced = [], []
    for header in headers:
        folder = os.path.dirname(header)
        while folder and folder not in by_folder:
            folder = os.path.dirname(folder)
        if folder in by_folder:
            work.append((header, *by_folder[folder]))
        else:
            unplaced.append(header)
    for header in unplaced:
        print(f"headers: no target compiles the folder of {header}")

    def check(item):
        header, directory, command = item
        # Read as an include, not as the file compiled ("#pragma once in main file").
        result = subprocess.run(command + ["-fsyntax-only", "-x", "c++", "-"], cwd=directory,
                                input=f'#include "{os.path.abspath(header)}"\n', capture_output=True, text=True)
        return header, result.returncode, result.stderr

    start = time.monotonic()
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for header, code, errors in pool.map(check, work):
            if code != 0:
                failed += 1
                print(f"headers: {header} does not compile on its own:")
                print("\n".join(errors.splitlines()[:12]))
    print(f"headers: {len(work) - failed} of {len(work)} compile on their own ({time.monotonic() - start:.0f} s)")
    return 1 if failed or unplaced else 0


if __name__ == "__main__":
    sys.exit(main())
