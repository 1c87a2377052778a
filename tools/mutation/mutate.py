#!/usr/bin/env python3
"""Single-change mutation sweep over the DSP sources.

For each mutant: one edit to one file of a working copy, a build of the stand-alone
dsp test program (dsp.mk: the dsp sources and tests without JUCE), a run of it with a
filter, and the file put back from the pristine copy. A mutant that no test fails is
reported as SURVIVED.

    mkdir -p /tmp/m/pristine/tests /tmp/m/work/tests
    for d in /tmp/m/pristine /tmp/m/work; do cp -r dsp $d; cp -r tests/dsp tests/support $d/tests; done
    tools/mutation/mutate.py /tmp/m/pristine /tmp/m/work tools/mutation/dsp.mk out.tsv \
        dsp/Limiter.h dsp/Limiter.cpp --filter='Limiter.*' --obj /tmp/m/obj
    tools/mutation/mutate.py ... out.tsv --extra tools/mutation/dsp-mutants.tsv --only-extra

Automatic mutants: every floating literal outside comments (file or file:first:last),
its second significant digit moved by one. Extra mutants: lines "file<TAB>old<TAB>new",
with \n for a line end, for branches, operators and whole numbers.
"""
import os, re, shutil, subprocess, sys, argparse

p = argparse.ArgumentParser()
p.add_argument('pristine'); p.add_argument('work'); p.add_argument('makefile'); p.add_argument('out')
p.add_argument('files', nargs='*')
p.add_argument('--extra'); p.add_argument('--filter', default='-Arctangents.*:SinesCosines.*:PlainPaths.Arctangents*')
p.add_argument('--only-extra', action='store_true')
p.add_argument('--obj', default='/tmp/dsp-mutants')
a = p.parse_args()

literal = re.compile(r'(?<![\w.])(\d+\.\d*(?:e[-+]?\d+)?|\d*\.\d+(?:e[-+]?\d+)?)(f?)(?![\w.])')

def bump(text):
    # the second significant digit (or the first when there is one), moved by one
    digits = [i for i, ch in enumerate(text) if ch.isdigit()]
    sig = [i for i in digits if text[i] != '0' or any(text[j] != '0' for j in digits if j < i)]
    if not sig:
        return text[:digits[0]] + '1' + text[digits[0] + 1:]   # 0.0 -> 1.0
    i = sig[1] if len(sig) > 1 else sig[0]
    d = int(text[i]); nd = d + 1 if d < 9 else d - 1
    return text[:i] + str(nd) + text[i + 1:]

mutants = []
if not a.only_extra:
    for spec in a.files:
        f, first, last = (spec.split(':') + ['1', '1000000'])[:3]
        lines = open(os.path.join(a.pristine, f)).read().split('\n')
        for ln, line in enumerate(lines):
            if not int(first) <= ln + 1 <= int(last):
                continue
            code = line.split('//')[0]
            if code.strip().startswith('#') or code.strip().startswith('*'):
                continue
            for m in literal.finditer(code):
                new = bump(m.group(1)) + m.group(2)
                mutants.append((f, ln, m.start(), m.end(), m.group(0), new))
extras = []
if a.extra:
    for row in open(a.extra):
        row = row.rstrip('\n')
        if not row or row.startswith('#'):
            continue
        f, old, new = row.split('\t')
        extras.append((f, old.replace('\\n', '\n'), new.replace('\\n', '\n')))

def restore(f):
    shutil.copy(os.path.join(a.pristine, f), os.path.join(a.work, f))

def build_and_test():
    b = subprocess.run(['make', '-s', '-j2', '-f', a.makefile, 'SRC=' + a.work, 'OUT=' + a.obj], capture_output=True, text=True)
    if b.returncode != 0:
        return 'build-error'
    t = subprocess.run(['timeout', '600', os.path.join(a.obj, 'dsp_tests'),
                        '--gtest_filter=' + a.filter, '--gtest_brief=1', '--gtest_fail_fast'], capture_output=True, text=True)
    if t.returncode == 0:
        return 'SURVIVED'
    failed = sorted(set(re.findall(r'\[  FAILED  \] (\w+\.\w+)', t.stdout)))
    return 'killed ' + ','.join(failed[:4]) if failed else 'killed (rc %d)' % t.returncode

out = open(a.out, 'a')
for f, ln, s, e, old, new in mutants:
    path = os.path.join(a.work, f)
    lines = open(os.path.join(a.pristine, f)).read().split('\n')
    lines[ln] = lines[ln][:s] + new + lines[ln][e:]
    open(path, 'w').write('\n'.join(lines))
    r = build_and_test()
    restore(f)
    out.write('%s:%d\t%s -> %s\t%s\n' % (f, ln + 1, old, new, r)); out.flush()
for f, old, new in extras:
    src = open(os.path.join(a.pristine, f)).read()
    if src.count(old) != 1:
        out.write('%s\t%s -> %s\tNOT-UNIQUE (%d)\n' % (f, old, new, src.count(old))); out.flush(); continue
    open(os.path.join(a.work, f), 'w').write(src.replace(old, new))
    r = build_and_test()
    restore(f)
    out.write('%s\t%s -> %s\t%s\n' % (f, old, new, r)); out.flush()
subprocess.run(['make', '-s', '-j2', '-f', a.makefile, 'SRC=' + a.work, 'OUT=' + a.obj], capture_output=True)
