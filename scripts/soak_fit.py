#!/usr/bin/env python3
"""How the soak's cost grows with the notice rate and the rows shown.

    scripts/soak_fit.py RESULTS.tsv

RESULTS.tsv is the table scripts/bench_all.sh writes beside its soak samples. From the
configurations mix<R>-rows<N>-<hidden|shown> it fits, for each map state and for the
client's CPU %, the CPU % with its web engine and the GUI thread's ms a second:

    cost = constant + rate slope x notices a second + row slope x rows shown

over the runs with rows shown (6 and 18): with no rows the rover timer stops, so the
0-row runs are given as a step against the fit instead. It prints the fit's goodness
(R squared, root mean square of the residuals), each run's residual, where the cost is
not linear (a residual beyond 10 % of the cost and the metric's noise floor, and the
slopes between neighbouring rates and row counts side by side) and the 0-row step.
"""
import csv
import math
import re
import sys

METRICS = (("cpu", "client CPU %", 0.02), ("cpu_engine", "client + web engine CPU %", 0.03),
           ("gui_ms_s", "GUI thread ms/s", 0.2))
NAME = re.compile(r"^mix(\d+)-rows(\d+)-(hidden|shown)$")


def solve(a, b):
    """Solves a x = b for a small square system by Gaussian elimination; None when singular."""
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(m[r][col]))
        if abs(m[pivot][col]) < 1e-12:
            return None
        m[col], m[pivot] = m[pivot], m[col]
        for r in range(n):
            if r != col:
                f = m[r][col] / m[col][col]
                m[r] = [x - f * y for x, y in zip(m[r], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(points):
    """Least squares of y = c + a rate + b rows over (rate, rows, y); (c, a, b) or None."""
    xs = [(1.0, r, n) for r, n, _ in points]
    ata = [[sum(x[i] * x[j] for x in xs) for j in range(3)] for i in range(3)]
    aty = [sum(x[i] * p[2] for x, p in zip(xs, points)) for i in range(3)]
    return solve(ata, aty)


def main(path):
    runs = {}
    for row in csv.DictReader(open(path), delimiter="\t"):
        m = NAME.match(row["name"])
        if m:
            runs.setdefault(m.group(3), {})[(int(m.group(1)), int(m.group(2)))] = row
    if not runs:
        print("fit: no mix<R>-rows<N>-<map> runs in " + path)
        return 0
    for state in sorted(runs):
        cells = runs[state]
        print(f"== cost against notice rate and rows shown, map page {state}")
        for key, label, noise in METRICS:
            points = [(r, n, float(row[key])) for (r, n), row in sorted(cells.items()) if n > 0]
            print(f"  {label}:")
            if len(points) < 4 or len({p[0] for p in points}) < 2 or len({p[1] for p in points}) < 2:
                print("    too few runs with rows shown to fit (need two rates and two row counts)")
                continue
            c, a, b = fit(points)
            model = lambda r, n: c + a * r + b * n
            residuals = [(r, n, y, y - model(r, n)) for r, n, y in points]
            mean = sum(p[2] for p in points) / len(points)
            sst = sum((p[2] - mean) ** 2 for p in points)
            sse = sum(res[3] ** 2 for res in residuals)
            rms = math.sqrt(sse / len(points))
            r2 = 1 - sse / sst if sst else float("nan")
            print(f"    fit: {c:.4f} + {a:.5f} per notice a second + {b:.5f} per row"
                  f"   (R squared {r2:.3f}, rms residual {rms:.4f}, {len(points)} runs)")
            for r, n, y, res in residuals:
                flag = ""
                if abs(res) > max(0.1 * abs(y), noise):
                    flag = "  <- not linear here"
                print(f"    rate {r:>3}, rows {n:>2}: measured {y:.4f}, fit {model(r, n):.4f}, residual {res:+.4f}{flag}")
            # Slopes between neighbours: equal ones mean the cost grows linearly.
            rates = sorted({r for r, _ in cells})
            rows = sorted({n for _, n in cells if n > 0})
            for n in rows:
                steps = []
                for r0, r1 in zip(rates, rates[1:]):
                    if (r0, n) in cells and (r1, n) in cells:
                        steps.append(f"{r0}->{r1}: {(float(cells[(r1, n)][key]) - float(cells[(r0, n)][key])) / (r1 - r0):.5f}")
                if steps:
                    print(f"    per notice a second at {n} rows, " + ", ".join(steps))
            for r in rates:
                if (r, rows[0]) in cells and (r, rows[-1]) in cells and rows[-1] > rows[0]:
                    per_row = (float(cells[(r, rows[-1])][key]) - float(cells[(r, rows[0])][key])) / (rows[-1] - rows[0])
                    print(f"    per row at {r} a second, {rows[0]}->{rows[-1]}: {per_row:.5f}")
            # No rows: the rover timer stopped, a step against the fit's value at 0 rows.
            for r in rates:
                if (r, 0) in cells:
                    y = float(cells[(r, 0)][key])
                    print(f"    0 rows at {r} a second: measured {y:.4f}, fit at 0 rows {model(r, 0):.4f},"
                          f" step {y - model(r, 0):+.4f}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print("usage: soak_fit.py RESULTS.tsv", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1]))
