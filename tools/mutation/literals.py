#!/usr/bin/env python3
"""Prints a mutant list (the format tools/mutation/sweep.py reads) with one mutant for
every number on a code line of the given files: a float times 1.1 (toward 1 for values
between 0.9 and 1, 0.1 for 0), a whole number other than 0 and 1 one step away. On the
lines of breakpoint tables (six numbers or more, no brace) every third y value moves by
0.05 instead.

    tools/mutation/literals.py --program carts_tests --filter 'DESCart.*' carts/DESCart.cpp > des.txt
"""

import argparse
import re

number = re.compile(r'(?<![\w.])(-?)(\d+\.\d*(?:e[-+]?\d+)?|\d+e[-+]?\d+|\d+)(f|ull|u)?(?![\w.])')


def literal(value, suffix, isfloat):
    return repr(float('%.9g' % value)) + (suffix or '') if isfloat else str(int(value))


def mutants(path):
    text = open(path, encoding='utf-8').read()
    rows = 0
    offset = 0
    for line in text.split('\n'):
        at, offset = offset, offset + len(line) + 1
        code = line.split('//')[0]
        stripped = code.strip()
        if not stripped or stripped.startswith('#'):
            continue
        found = list(number.finditer(code))
        if '{' not in code and len(found) >= 6:
            for k in range(1, len(found), 2):
                rows += 1
                if rows % 3 == 0:
                    m = found[k]
                    y = float(m.group(1) + m.group(2))
                    yield at, line, code[:m.start()] + literal(y + 0.05, m.group(3), True) + code[m.end():] + line[len(code):]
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
            yield at, line, code[:m.start()] + literal(nv, m.group(3), isfloat) + code[m.end():] + line[len(code):]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--filter', default='*')
    parser.add_argument('files', nargs='+')
    args = parser.parse_args()

    for path in args.files:
        text = open(path, encoding='utf-8').read()
        for at, line, mutated in mutants(path):
            # The line's place among lines of the same text, so that the sweep edits this one.
            occurrence = text.count(line, 0, at) + 1
            print(f"{path} ~~ {line} ~~ {mutated} ~~ {args.program} ~~ {args.filter} ~~ {occurrence}")


if __name__ == '__main__':
    main()
