#!/usr/bin/env python3
"""Runs each test program whole, all its tests in one process in a shuffled order, and fails on any failure.

CTest gives every test a process of its own, so a test that passes only alone hides state the game does not reset
between games: a player meets that as a second game that behaves unlike the first. Here each program runs once with
all its tests, in the order GoogleTest shuffles from one seed. The seed is printed with the command that repeats
the run; without VX_WHOLE_SEED it comes from the commit, so a run of the same commit shuffles the same way.

The tests come from CTest's own list, with the working folder and environment CTest gives them: tests that CTest
runs with another environment than the rest of their program (a renderer's extension switched back on, a faster
clock) run together in a process of their own with that environment.

With --and-the-rest (as `make test` runs it), CTest then runs every test the whole runs leave out, each in a
process of its own as always: the ones listed below, and the checks that are not a GoogleTest program's tests. The
games played whole in windows stay out of both; tools/run-tests.sh plays them last.

Usage: tools/run-whole-programs.py [--and-the-rest] <build dir> <jobs> [program name pattern]
       (from the top of the source tree)

Build nothing in the tree while it runs: a program linked anew under a running one leaves it reading another file's
symbols (the crash reports' stacks then name no function).
"""
import atexit
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# Tests that by their nature need a process of their own, with why. CTest runs them alone, as always.
FRESH_PROCESS = [
    ("GnsProvider.WithoutTheLibraryInitialisationFailsAndCanBeRetried",
     "it starts the networking library for the first time; a process starts that library once and never again"),
    ("PortMapping.RequestsSucceedFailFallBackAndTimeOut",
     "it walks the port mapping manager from its first implementation: the one in use survives a shutdown for "
     "the rest of the process, as the game keeps it"),
    (r"Presence(InAWindow|ReadyLater|WithoutClient)?\..*",
     "the game starts the presence kit once a process; the kit's reconnect schedule outlives its shutdown, so after "
     "an earlier test's refused or ended connection it waits up to a minute before it connects again"),
]

# Faults not yet mended: each test here passes alone and fails after others in one process, because the game does
# not reset what an earlier test left. Each line says what goes wrong; remove a line once the reset is in.
STILL_LEAKING = [
]

LIMIT_SECONDS = 40 * 60

# The programs whose whole run takes longest (several minutes each), started before the others.
LONGEST = {"vx_integration_tests", "vx_game_tests"}

# The tests whose verdict hangs on this machine's speed (CTest's label machine-timed), in the whole runs or left
# out: one that fails in a whole run runs once more alone, as CTest gives it a second run, and only its failure
# alone fails the check.
machine_timed = set()

WHOLE_PLAY = "a whole game played from the title in a fresh program"


def ctest_list(build):
    out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True, capture_output=True,
                         text=True).stdout
    return json.loads(out)["tests"]


def groups_of(tests):
    """{(program, folder, environment, modification): [test names]} of the GoogleTest programs' tests, every test
    of each program, and the tests left out with why."""
    groups = {}
    every = {}
    left_out = []
    machine_timed.clear()
    fresh = [(re.compile(pattern), why) for pattern, why in FRESH_PROCESS]
    leaking = [(re.compile(pattern), why) for pattern, why in STILL_LEAKING]
    for test in tests:
        command = test.get("command") or []
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        name = test["name"]
        if props.get("DISABLED"):
            continue
        if len(command) < 2 or not command[1].startswith("--gtest_filter="):
            left_out.append((name, "a check that is not a GoogleTest program's test"))
            continue
        every.setdefault(command[0], set()).add(name)
        # A whole game played from the title in windows (label whole-play), one to four minutes each, starts the
        # game program as a player would (the networked one starts two): its process is fresh by design, and CTest
        # plays them on their own after the rest of the suite.
        if "whole-play" in (props.get("LABELS") or []):
            left_out.append((name, WHOLE_PLAY))
            continue
        if "machine-timed" in (props.get("LABELS") or []):
            machine_timed.add(name)
        why = next((why for pattern, why in fresh + leaking if pattern.fullmatch(name)), None)
        if why:
            left_out.append((name, why))
            continue
        key = (command[0], props.get("WORKING_DIRECTORY", ""), tuple(props.get("ENVIRONMENT") or ()),
               tuple(props.get("ENVIRONMENT_MODIFICATION") or ()))
        groups.setdefault(key, []).append(name)
    return groups, every, left_out


def ctest_pattern(name):
    """CTest's regular expression that matches this test's name alone."""
    return "^" + re.sub(r"([][.*+?^$()|\\])", r"\\\1", name) + "$"


def run_the_rest(build, jobs, left_out):
    """Runs the tests the whole runs leave out through CTest, a process each; the machine-timed ones get the second
    run CTest gives them in tools/run-tests.sh. Returns how many CTest runs failed."""
    names = [name for name, why in left_out if why != WHOLE_PLAY]
    timed = [name for name in names if name in machine_timed]
    plain = [name for name in names if name not in machine_timed]
    failed = 0
    for group, extra in ((plain, []), (timed, ["--repeat", "until-pass:2"])):
        # A few dozen names to a run: CTest compiles the pattern, and a pattern of a thousand names is too big.
        for start in range(0, len(group), 60):
            pattern = "|".join(ctest_pattern(name) for name in group[start:start + 60])
            status = subprocess.run(["ctest", "--output-on-failure", "-j", str(max(1, jobs)), *extra,
                                     "-R", pattern], cwd=build).returncode
            failed += status != 0
    return failed


def environment(env, modification):
    result = dict(os.environ)
    for item in env:
        key, _, value = item.partition("=")
        result[key] = value
    for item in modification:
        key, _, rest = item.partition("=")
        op, _, value = rest.partition(":")
        if op == "unset":
            result.pop(key, None)
        elif op == "set" or op == "reset":
            result[key] = value
        else:
            raise SystemExit(f"unknown environment modification {item}")
    return result


def run_group(key, names, all_names, seed, logdir, index):
    program, folder, env, modification = key
    others = sorted(all_names[program] - set(names))
    # The larger share is named by what it leaves out: a filter of a thousand names outgrows an argument's limit.
    if len(others) < len(names):
        test_filter = "-" + ":".join(others) if others else "*"
    else:
        test_filter = ":".join(sorted(names))
    args = [program, f"--gtest_filter={test_filter}", "--gtest_shuffle", f"--gtest_random_seed={seed}"]
    log = os.path.join(logdir, f"{os.path.basename(program)}-{index}.log")
    started = time.monotonic()
    with open(log, "w", encoding="utf-8") as out:
        try:
            status = subprocess.run(args, cwd=folder or None, env=environment(env, modification), stdout=out,
                                    stderr=subprocess.STDOUT, timeout=LIMIT_SECONDS).returncode
        except subprocess.TimeoutExpired:
            status = "timeout"
    return key, names, args, log, status, time.monotonic() - started


def failed_output(text, name):
    """What the program printed while this test ran, from its start line to its verdict."""
    start = text.find(f"[ RUN      ] {name}\n")
    end = text.find(f"[  FAILED  ] {name}", start + 1)
    if start < 0:
        return []
    lines = text[start:end if end > start else None].splitlines()
    # The last lines say why; a test that logs a whole game would fill the run's output.
    return lines if len(lines) <= 200 else lines[:20] + [f"... ({len(lines) - 200} lines)"] + lines[-180:]


def main():
    args = sys.argv[1:]
    rest = "--and-the-rest" in args
    args = [a for a in args if a != "--and-the-rest"]
    build, jobs = os.path.abspath(args[0]), int(args[1])
    os.environ.setdefault("SDL_AUDIO_DRIVER", "dummy")
    os.environ.setdefault("ALSOFT_DRIVERS", "null")
    # The window tests need a display: without one, the script runs itself again inside a virtual X server whose
    # screen holds the largest window they play in, as tools/run-tests.sh does.
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1200x24", sys.executable,
                               os.path.abspath(__file__), *sys.argv[1:]])
    # The whole-game tests write about half a gigabyte of sync log per game: a roomy memory-backed folder keeps
    # them from waiting on the disk, as in tools/run-tests.sh.
    if not os.environ.get("TMPDIR") and os.path.isdir("/dev/shm"):
        shm = os.statvfs("/dev/shm")
        if shm.f_bavail * shm.f_frsize > 8e9:
            scratch = tempfile.mkdtemp(prefix="vx-whole.", dir="/dev/shm")
            os.environ["TMPDIR"] = scratch
            atexit.register(shutil.rmtree, scratch, True)
    seed = os.environ.get("VX_WHOLE_SEED")
    if not seed:
        commit = subprocess.run(["git", "rev-parse", "HEAD"], capture_output=True, text=True).stdout.strip()
        seed = str(int(commit[:8], 16) % 99999 + 1) if commit else "1"
    groups, all_names, left_out = groups_of(ctest_list(build))
    # A third argument picks the programs whose names match it, to repeat a failure.
    if len(args) > 2:
        groups = {key: names for key, names in groups.items() if re.search(args[2], os.path.basename(key[0]))}
    print(f"whole programs: {len(groups)} processes, seed {seed} (VX_WHOLE_SEED={seed} repeats this order); "
          f"{len(left_out)} tests left out:")
    for name, why in left_out:
        print(f"  {name}: {why}")
    logdir = os.path.join(build, "whole-programs", f"seed-{seed}")
    os.makedirs(logdir, exist_ok=True)
    failed = 0
    started = time.monotonic()
    # The longest runs start first, so the others run beside them: the network games of the integration tests,
    # then the programs by their number of tests.
    order = sorted(groups.items(), key=lambda item: (os.path.basename(item[0][0]) not in LONGEST, -len(item[1])))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        futures = [pool.submit(run_group, key, names, all_names, seed, logdir, i)
                   for i, (key, names) in enumerate(order)]
        for future in concurrent.futures.as_completed(futures):
            key, names, args, log, status, seconds = future.result()
            label = f"{os.path.basename(key[0])} ({len(names)} tests)"
            if status == 0:
                print(f"passed: {label} in {seconds:.0f} s", flush=True)
                continue
            with open(log, encoding="utf-8", errors="replace") as f:
                text = f.read()
            failures = sorted(set(re.findall(r"^\[  FAILED  \] (\S+\.\S+)(?: \(|,)", text, re.M)))
            # A program that ended early (a crash after a failed test) fails whatever the failed test was.
            finished = status == 1 and re.search(r"^\[==========\] \d+ tests? from .* ran\.", text, re.M)
            if failures and finished and set(failures) <= machine_timed:
                alone = [name for name in failures
                         if subprocess.run([key[0], f"--gtest_filter={name}"], cwd=key[1] or None,
                                           env=environment(key[2], key[3]), stdout=subprocess.DEVNULL,
                                           stderr=subprocess.DEVNULL, timeout=LIMIT_SECONDS).returncode != 0]
                if not alone:
                    print(f"passed: {label} in {seconds:.0f} s, once the machine-timed "
                          f"{', '.join(failures)} ran again alone", flush=True)
                    continue
            failed += 1
            print(f"FAILED ({status}): {label} in {seconds:.0f} s; log {log}", flush=True)
            print(f"  repeat: cd {key[1]} && {' '.join(repr(a) if ':' in a else a for a in args)}")
            for name in failures:
                print(f"  failed: {name}")
            for name in failures:
                print(f"  --- {name}:")
                for line in failed_output(text, name):
                    print(f"    {line}")
            if not failures:
                print("  (no test failed: the program ended early) last lines:")
                for line in text.splitlines()[-15:]:
                    print(f"    {line}")
    print(f"whole programs: {'failed' if failed else 'passed'} in {time.monotonic() - started:.0f} s", flush=True)
    if rest:
        failed += run_the_rest(build, jobs, left_out)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
