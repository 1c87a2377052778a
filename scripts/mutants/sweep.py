#!/usr/bin/env python3
"""Single-edit mutation sweep over DSP sources.

For each line "file | old | new" of a list (old and new may hold \\n and \\|), replaces
the first occurrence of old in file, rebuilds a test target, runs it with a filter,
records KILLED / SURVIVED / BUILD-FAIL and restores the file with git checkout.

usage: scripts/mutants/sweep.py LIST [--build build] [--target dsp_tests]
                                [--filter 'Suite*:Other*'] [--only 3,7,12]
Run from a clean worktree: every listed file is restored with git checkout.
"""
import argparse, pathlib, subprocess, sys, time

parser = argparse.ArgumentParser()
parser.add_argument("list")
parser.add_argument("--build", default="build")
parser.add_argument("--target", default="dsp_tests")
parser.add_argument("--filter", default="*")
parser.add_argument("--only", default="")
parser.add_argument("--jobs", default="4")
args = parser.parse_args()
only = {int(x) for x in args.only.split(",") if x}

def unescape(s):
    return s.replace("\\n", "\n").replace("\\|", "|")

cases = []
for line in open(args.list):
    line = line.rstrip("\n")
    if line.strip() and not line.startswith("#"):
        f, old, new = (p.strip() for p in line.split(" | "))
        cases.append((f, unescape(old), unescape(new)))

program = pathlib.Path(args.build) / "tests" / args.target
survivors = 0

for index, (f, old, new) in enumerate(cases, 1):
    if only and index not in only:
        continue

    path = pathlib.Path(f)
    text = path.read_text()

    if old not in text:
        print(f"{index:3} NOT-FOUND {f}: {old!r}", flush=True)
        continue

    path.write_text(text.replace(old, new, 1))
    started = time.time()

    try:
        built = subprocess.run(["cmake", "--build", args.build, "-j" + args.jobs, "--target", args.target],
                               capture_output=True, text=True)
        if built.returncode != 0:
            verdict, detail = "BUILD-FAIL", ""
        else:
            try:
                run = subprocess.run([str(program), "--gtest_brief=1", "--gtest_filter=" + args.filter],
                                     capture_output=True, text=True, timeout=300)
                failed = sorted({l.split("]", 1)[1].split()[0] for l in run.stdout.splitlines()
                                 if l.startswith("[  FAILED  ]") and "," not in l})
                verdict = "KILLED" if run.returncode != 0 else "SURVIVED"
                detail = " ".join(failed) or ("crash" if run.returncode not in (0, 1) else "")
            except subprocess.TimeoutExpired:
                verdict, detail = "KILLED", "timeout"
    finally:
        subprocess.run(["git", "checkout", "--", f], check=True)

    survivors += verdict == "SURVIVED"
    print(f"{index:3} {verdict:9} {f}: {old.strip()[:60]!r} -> {new.strip()[:60]!r} [{time.time() - started:.0f}s] {detail}",
          flush=True)

sys.exit(1 if survivors else 0)
