#!/usr/bin/env python3
"""Single-edit mutation sweep: applies one edit at a time to a source tree, rebuilds
the named test program, runs it with a test filter and restores the file.

    tools/mutation/sweep.py --src TREE --build BUILD_DIR LIST [LIST...]
    tools/mutation/literals.py --program dsp_tests dsp/Limiter.cpp > my.txt   # every literal

Each line of a list file: path ~~ old text ~~ new text ~~ test program ~~ gtest filter
[~~ occurrence, 1-based], the fields joined by " ~~ " (blanks inside old and new count);
"\\n" in old or new stands for a line end. Blank lines and lines starting with # are
skipped. A mutant is killed when the test program fails; the report names the survivors.
The lists in tools/mutation/lists note which survivors cannot change any output.
"""

import argparse
import os
import subprocess
import sys
import tempfile


def parse(lists):
    for name in lists:
        with open(name, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                fields = line.split(" ~~ ")
                if len(fields) not in (5, 6):
                    sys.exit(f"{name}:{number}: expected 5 or 6 fields")
                occurrence = int(fields[5]) if len(fields) == 6 else 1
                old, new = (x.replace("\\n", "\n") for x in fields[1:3])
                yield f"{name}:{number}", fields[0].strip(), old, new, fields[3].strip(), fields[4].strip(), occurrence


def replace_nth(text, old, new, n):
    at = -1
    for _ in range(n):
        at = text.find(old, at + 1)
        if at < 0:
            return None
    return text[:at] + new + text[at + len(old):]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--jobs", default="4")
    parser.add_argument("lists", nargs="+")
    args = parser.parse_args()

    env = dict(os.environ, HOME=tempfile.mkdtemp())
    results = []

    for where, path, old, new, program, test_filter, occurrence in parse(args.lists):
        full = os.path.join(args.src, path)
        with open(full, encoding="utf-8") as f:
            original = f.read()

        count = original.count(old)
        mutated = replace_nth(original, old, new, occurrence)
        label = f"{path}: '{old}' -> '{new}'" + (f" (#{occurrence})" if occurrence != 1 else "")

        if mutated is None:
            results.append(("MISSING", label, where))
            print("MISSING ", label, flush=True)
            continue

        if count > 1 and occurrence == 1:
            print(f"note: {label} occurs {count} times; the first is changed", flush=True)

        try:
            with open(full, "w", encoding="utf-8") as f:
                f.write(mutated)

            build = subprocess.run(["cmake", "--build", args.build, "-j", args.jobs, "--target", program],
                                   capture_output=True, text=True)
            if build.returncode != 0:
                outcome = "NOBUILD"
            else:
                run = subprocess.run([os.path.join(args.build, "tests", program), f"--gtest_filter={test_filter}"],
                                     capture_output=True, text=True, env=env, timeout=600)
                outcome = "killed" if run.returncode != 0 else "SURVIVED"
        except subprocess.TimeoutExpired:
            outcome = "killed"   # a hang counts as a failure
        finally:
            with open(full, "w", encoding="utf-8") as f:
                f.write(original)

        results.append((outcome, label, where))
        print(f"{outcome:8} {label}", flush=True)

    killed = sum(1 for r in results if r[0] == "killed")
    print(f"\n{killed} of {len(results)} mutants killed")
    for outcome, label, where in results:
        if outcome != "killed":
            print(f"{outcome:8} {label}  [{where}]")

    # Leave the build matching the restored sources.
    for program in sorted({r[4] for r in parse(args.lists)}):
        subprocess.run(["cmake", "--build", args.build, "-j", args.jobs, "--target", program], capture_output=True)


if __name__ == "__main__":
    main()
