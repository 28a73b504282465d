#!/usr/bin/env python3
"""The conformance test's p-values against scipy.stats on fixed tables.

Each table is pooled as the inspector pools it (neighbours joined until each
cell expects at least 5), here in Python, independently; scipy then gives
the statistic and p-value of the pooled cells, which the program's must
equal to 1e-9 relatively.

Usage: chi_square_scipy_test.py PROBE
"""
import subprocess
import sys

from scipy import stats

TABLES = [
    ([10, 20, 30, 40], [25, 25, 25, 25]),
    ([4975, 5025], [5000, 5000]),
    ([0, 1, 2, 50, 47, 0], [0.5, 1.5, 3.5, 45, 49.5, 0]),  # small cells pooled
    ([3, 1, 2, 1, 60, 33], [2, 2, 2, 2, 60, 32]),          # a small last cell joins the one before
    ([900, 80, 15, 5], [850.2, 110.3, 30.5, 9]),             # far off the law
    ([100] * 24, [100 + (i % 5) for i in range(24)]),
    ([7, 7], [6.9, 7.1]),
    ([12], [12]),                                            # one cell: untested
    ([0, 0, 9], [1, 1, 7]),                                  # pools to one cell: untested
    ([2000, 1000, 500, 250, 125, 60, 30, 20, 10, 5],
     [1990.1, 1010.2, 498.3, 251.4, 124.5, 61.6, 31.7, 17.8, 8.9, 7.5]),
]


def scaled(observed, expected):
    """The expected counts of the same total as the observed, as the inspector's are."""
    factor = sum(observed) / sum(expected)
    return [e * factor for e in expected]


def pooled(observed, expected, least=5.0):
    cells = []
    open_cell = False
    for o, e in zip(observed, expected):
        if e <= 0:
            continue
        if not open_cell:
            cells.append([0, 0.0])
        cells[-1][0] += o
        cells[-1][1] += e
        open_cell = cells[-1][1] < least
    if open_cell and len(cells) >= 2:
        last = cells.pop()
        cells[-1][0] += last[0]
        cells[-1][1] += last[1]
    return cells


def main():
    probe = sys.argv[1]
    tables = [(o, scaled(o, e)) for o, e in TABLES]
    lines = "".join(
        " ".join(map(str, o)) + " | " + " ".join(map(repr, e)) + "\n" for o, e in tables
    )
    out = subprocess.run([probe], input=lines, capture_output=True, text=True, check=True).stdout.splitlines()
    failures = 0
    for (observed, expected), got in zip(tables, out):
        cells = pooled(observed, expected)
        if len(cells) < 2:
            want = "untested"
            ok = got == want
        else:
            result = stats.chisquare([c[0] for c in cells], [c[1] for c in cells])
            statistic, degrees, p_value = got.split()
            ok = (
                abs(float(statistic) - result.statistic) <= 1e-9 * max(1.0, result.statistic)
                and int(degrees) == len(cells) - 1
                and abs(float(p_value) - result.pvalue) <= 1e-9 * max(result.pvalue, 1e-300)
            )
            want = f"{result.statistic!r} {len(cells) - 1} {result.pvalue!r}"
        print(("ok  " if ok else "BAD ") + f"{observed} | {expected}: program {got}, scipy {want}")
        failures += not ok
    if len(out) != len(TABLES):
        print(f"the probe answered {len(out)} tables of {len(TABLES)}")
        failures += 1
    sys.exit(1 if failures else 0)


main()
