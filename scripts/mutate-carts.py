#!/usr/bin/env python3
"""Changes one constant at a time in cart sources, rebuilds carts_tests and runs
the cart's own tests (then all cart tests if those pass); prints each mutant's
fate. Every number on a code line is a mutant (x 1.1, toward 1 for 0.9..1, 0 -> 0.1,
small integers - 1); on lines of breakpoint tables every third y value moves by 0.05.
Each file is restored with git checkout after its mutant.

    scripts/mutate-carts.py [--build build] [--limit N] carts/DESCart.cpp ...
"""

import argparse
import re
import subprocess
import sys

number = re.compile(r'(?<![\w.])(-?)(\d+\.\d*(?:e-?\d+)?|\d+e-?\d+|\d+)(f|ull|u)?(?![\w.])')
suites = {'Smoothie': 'Smoothie.*', 'SmoothieCurves': 'Smoothie.*', 'APMod': 'APMod.*', 'JitterCart': 'JitterCart.*',
          'MonkeyCart': 'MonkeyCart.*', 'DSOne': 'DSOne.*', 'DESCart': 'DESCart.*', 'PitchCart': 'PitchCart.*'}


def literal(value, suffix, isfloat):
    return repr(float('%.9g' % value)) + (suffix or '') if isfloat else str(int(value))


def mutants(path):
    lines = open(path).read().split('\n')
    rows = 0
    for i, line in enumerate(lines):
        code = line.split('//')[0]
        stripped = code.strip()
        if not stripped or stripped.startswith('#') or 'chunk =' in stripped or 'std::array<std::string' in stripped:
            continue
        found = list(number.finditer(code))
        if path.endswith('Curves.h') or ('{' not in code and len(found) >= 6):
            for k in range(1, len(found), 2):
                rows += 1
                if rows % 3 == 0:
                    m = found[k]
                    y = float(m.group(1) + m.group(2))
                    yield i, code[:m.start()] + literal(y + 0.05, m.group(3), True) + code[m.end():] + line[len(code):], \
                        'y %s at x %s' % (m.group(0), found[k - 1].group(0))
            continue
        for m in found:
            isfloat = '.' in m.group(2) or 'e' in m.group(2)
            v = float(m.group(1) + m.group(2))
            if not isfloat:
                if v in (0, 1) or m.group(3) == 'ull':
                    continue
                nv = v - 1 if v < 10 else v + 1
            elif v == 0:
                nv = 0.1
            elif 0.9 < abs(v) < 1.0:
                nv = (1 - (1 - abs(v)) * 2) * (1 if v > 0 else -1)
            else:
                nv = v * 1.1
            new = literal(nv, m.group(3), isfloat)
            yield i, code[:m.start()] + new + code[m.end():] + line[len(code):], '%s -> %s' % (m.group(0), new)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default='build')
    parser.add_argument('--limit', type=int, default=0)
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()
    build = ['cmake', '--build', args.build, '-j4', '--target', 'carts_tests']
    tests = args.build + '/tests/carts_tests'
    count = 0

    for path in args.files:
        suite = suites[path.split('/')[-1].split('.')[0]]
        original = open(path).read().split('\n')

        for index, replacement, description in list(mutants(path)):
            if args.limit and count >= args.limit:
                break
            count += 1
            changed = list(original)
            changed[index] = replacement
            open(path, 'w').write('\n'.join(changed))
            try:
                if subprocess.run(build, capture_output=True).returncode != 0:
                    fate = 'does not build'
                elif subprocess.run([tests, '--gtest_filter=' + suite], capture_output=True).returncode != 0:
                    fate = 'killed'
                elif subprocess.run([tests], capture_output=True).returncode != 0:
                    fate = 'killed by another suite'
                else:
                    fate = 'SURVIVED'
            finally:
                subprocess.run(['git', 'checkout', '--', path])
            print('%s:%d\t%s\t%s' % (path, index + 1, description, fate), flush=True)

    subprocess.run(build, capture_output=True)


if __name__ == '__main__':
    sys.exit(main())
