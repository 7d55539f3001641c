#!/usr/bin/env python3
"""Writes a large SD file for timing `korvane-dupes find`.

usage: bench-find-gen.py <out.sdf> <records> [<distinct structures>] [<seed>]

The records are drawn from a pool of random organic structures (chains,
branches and rings of C, N, O, S and Cl, 8 to 30 heavy atoms), so each
structure appears several times. Every copy gets its own coordinates, header
lines and data items, so no two records are equal as text: only their
connection tables agree, and finding the duplicates takes the descriptors.
"""
import random
import sys

VALENCE = {'C': 4, 'N': 3, 'O': 2, 'S': 2, 'Cl': 1}
ELEMENTS = ['C'] * 14 + ['N'] * 3 + ['O'] * 3 + ['S'] + ['Cl']


def make_structure(rng):
    size = rng.randint(8, 30)
    atoms = ['C']
    free = [VALENCE['C']]
    bonds = []
    while len(atoms) < size:
        candidates = [i for i in range(len(atoms)) if free[i] > 0]
        if not candidates:
            break
        a = rng.choice(candidates)
        el = rng.choice(ELEMENTS)
        order = 2 if (rng.random() < 0.12 and free[a] >= 2 and VALENCE[el] >= 2) else 1
        atoms.append(el)
        free.append(VALENCE[el] - order)
        free[a] -= order
        bonds.append((a + 1, len(atoms), order))
    # A few ring closures between atoms that still have a free valence.
    for _ in range(rng.randint(0, 3)):
        open_atoms = [i for i in range(len(atoms)) if free[i] > 0]
        if len(open_atoms) < 2:
            break
        a, b = rng.sample(open_atoms, 2)
        lo, hi = min(a, b) + 1, max(a, b) + 1
        if any((x, y) == (lo, hi) or (x, y) == (hi, lo) for x, y, _ in bonds):
            continue
        free[a] -= 1
        free[b] -= 1
        bonds.append((lo, hi, 1))
    return atoms, bonds


def write_record(out, rng, serial, structure, copy):
    atoms, bonds = structure
    lines = []
    lines.append('MOL-%07d copy %d' % (serial, copy))
    lines.append('  KORVANE %02d%02d%02d%02d%02d2D %d' % (
        rng.randint(1, 12), rng.randint(1, 28), rng.randint(0, 99), rng.randint(0, 23),
        rng.randint(0, 59), serial))
    lines.append('generated for timing, record %d' % serial)
    lines.append('%3d%3d  0  0  0  0  0  0  0  0999 V2000' % (len(atoms), len(bonds)))
    dx, dy = rng.uniform(-50, 50), rng.uniform(-50, 50)
    for i, el in enumerate(atoms):
        x = dx + 1.5 * (i % 6) + rng.uniform(-0.3, 0.3)
        y = dy + 1.3 * (i // 6) + rng.uniform(-0.3, 0.3)
        lines.append('%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0' % (x, y, 0.0, el))
    for a, b, t in bonds:
        lines.append('%3d%3d%3d  0  0  0  0' % (a, b, t))
    lines.append('M  END')
    lines.append('>  <ID>')
    lines.append('ID-%07d' % serial)
    lines.append('')
    lines.append('>  <MW>')
    lines.append('%.2f' % (12.011 * len(atoms) + rng.uniform(0, 40)))
    lines.append('')
    lines.append('$$$$')
    out.write('\n'.join(lines))
    out.write('\n')


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    path = sys.argv[1]
    records = int(sys.argv[2])
    distinct = int(sys.argv[3]) if len(sys.argv) > 3 else max(1, records // 5)
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    rng = random.Random(seed)
    pool = [make_structure(rng) for _ in range(distinct)]
    copies = [0] * distinct
    with open(path, 'w', newline='') as out:
        for serial in range(1, records + 1):
            k = rng.randrange(distinct)
            copies[k] += 1
            write_record(out, rng, serial, pool[k], copies[k])
    return 0


if __name__ == '__main__':
    sys.exit(main())
