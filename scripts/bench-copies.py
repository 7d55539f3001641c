#!/usr/bin/env python3
"""Makes a large SD file out of a smaller one for the benchmarks.

usage: bench-copies.py <in.sdf> <out.sdf> <copies> [--vary]

Writes every record of <in.sdf> <copies> times, in rounds (all records, then
all again, ...). Each copy after the first has its title marked with the
round, and every x and y coordinate moved by a few ten-thousandths, so no
record is a textual copy of another while the connection tables agree: the
copies are duplicates of their record.

--vary: the copy of round r also turns the r-th carbon atom of the record
(counting round the atom block) into silicon, another tetravalent element,
so the copies are other structures and a set of mostly distinct records
stays mostly distinct.
"""
import random
import sys


def records(path):
    with open(path, "r", newline="") as f:
        lines = []
        for line in f:
            lines.append(line)
            if line.rstrip("\r\n") == "$$$$":
                yield lines
                lines = []


def jittered(record, rnd, rng, vary):
    out = list(record)
    end = "\r\n" if out[0].endswith("\r\n") else "\n"
    out[0] = out[0].rstrip("\r\n") + " r%d" % rnd + end
    counts = out[3]
    atoms = int(counts[0:3])
    carbons = [i for i in range(4, 4 + atoms) if out[i][31:34].strip() == "C"]
    target = carbons[(rnd - 1) % len(carbons)] if (vary and carbons) else -1
    for i in range(4, 4 + atoms):
        line = out[i]
        # xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaa
        x = float(line[0:10]) + rng.uniform(-0.0005, 0.0005)
        y = float(line[10:20]) + rng.uniform(-0.0005, 0.0005)
        element = line[31:34]
        if i == target:
            element = "Si "
        out[i] = "%10.4f%10.4f" % (x, y) + line[20:31] + element + line[34:]
    return out


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    source, target, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
    vary = "--vary" in sys.argv[4:]
    rng = random.Random(7)
    with open(target, "w", newline="") as out:
        for record in records(source):
            out.writelines(record)
        for rnd in range(1, copies):
            for record in records(source):
                out.writelines(jittered(record, rnd, rng, vary))


if __name__ == "__main__":
    main()
