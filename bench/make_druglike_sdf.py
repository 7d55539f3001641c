#!/usr/bin/env python3
"""Writes a drug-like SD file for the benchmarks.

Molecules are put together from common ring systems (benzene, pyridine,
pyrimidine, thiophene, furan, imidazole, piperidine, piperazine, morpholine,
cyclohexane, ...) joined by the usual linkers (amide, ether, amine,
sulfonamide, ester, methylene) and decorated with substituents (halogens,
methyl, methoxy, trifluoromethyl, nitrile, hydroxy, amino, carboxylic acid,
nitro, acetyl), giving 10 to 60 heavy atoms. Aromatic rings are written in
Kekule form (alternating bond codes 1 and 2) like most exported files, a
tenth of them with bond code 4. About 3 % of the records repeat an earlier
structure with its atoms in another order, as duplicates in real
collections do.

usage: make_druglike_sdf.py <out.sdf> [records=6000] [seed=2024]
"""
import math
import random
import sys

VALENCE = {"C": 4, "N": 3, "O": 2, "S": 2, "F": 1, "Cl": 1, "Br": 1, "I": 1}

# ring: (atoms, bonds as (i, j, order) with 0-based ring indices, aromatic?)
def ring(symbols, orders, aromatic):
    n = len(symbols)
    return (list(symbols), [(k, (k + 1) % n, orders[k]) for k in range(n)], aromatic)

RINGS = [
    (ring("CCCCCC", [2, 1, 2, 1, 2, 1], True), 10),    # benzene
    (ring("NCCCCC", [2, 1, 2, 1, 2, 1], True), 4),     # pyridine
    (ring("NCNCCC", [2, 1, 2, 1, 2, 1], True), 2),     # pyrimidine
    (ring(["S", "C", "C", "C", "C"], [1, 2, 1, 2, 1], True), 2),  # thiophene
    (ring("OCCCC", [1, 2, 1, 2, 1], True), 1),         # furan
    (ring("NCNCC", [1, 2, 1, 2, 1], True), 2),         # imidazole
    (ring("NCCCCC", [1] * 6, False), 3),               # piperidine
    (ring("NCCNCC", [1] * 6, False), 3),               # piperazine
    (ring("OCCNCC", [1] * 6, False), 2),               # morpholine
    (ring("CCCCCC", [1] * 6, False), 2),               # cyclohexane
    (ring("CCCCC", [1] * 5, False), 1),                # cyclopentane
    (ring("NCCCC", [1] * 5, False), 2),                # pyrrolidine
    (ring("OCCCC", [1] * 5, False), 1),                # tetrahydrofuran
]

# linker: atoms, bonds inside, index of the atom joined to the left and right,
# extra (atom, order, symbol) decorations like carbonyl oxygens
LINKERS = [
    ([], [], None, None, []),                          # direct bond
    (["C"], [], 0, 0, []),                             # methylene
    (["C", "C"], [(0, 1, 1)], 0, 1, []),               # ethylene
    (["C", "N"], [(0, 1, 1)], 0, 1, [(0, 2, "O")]),    # amide
    (["N"], [], 0, 0, []),                             # amine
    (["O"], [], 0, 0, []),                             # ether
    (["S", "N"], [(0, 1, 1)], 0, 1, [(0, 2, "O"), (0, 2, "O")]),  # sulfonamide
    (["C", "O"], [(0, 1, 1)], 0, 1, [(0, 2, "O")]),    # ester
    (["N", "C", "N"], [(0, 1, 1), (1, 2, 1)], 0, 2, [(1, 2, "O")]),  # urea
]
LINKER_WEIGHTS = [6, 4, 2, 6, 3, 3, 2, 2, 1]

# substituent: atoms (first one bonded to the scaffold), bonds
SUBSTITUENTS = [
    (["F"], []), (["Cl"], []), (["Br"], []), (["C"], []), (["O", "C"], [(0, 1, 1)]),
    (["C", "F", "F", "F"], [(0, 1, 1), (0, 2, 1), (0, 3, 1)]),
    (["C", "N"], [(0, 1, 3)]), (["O"], []), (["N"], []),
    (["C", "O", "O"], [(0, 1, 2), (0, 2, 1)]),
    (["N", "O", "O"], [(0, 1, 2), (0, 2, 1)]),
    (["C", "O", "C"], [(0, 1, 2), (0, 2, 1)]),
    (["C", "C", "C"], [(0, 1, 1), (1, 2, 1)]),
]
SUBSTITUENT_WEIGHTS = [5, 5, 2, 6, 4, 2, 2, 3, 2, 2, 1, 1, 2]


class Mol:
    def __init__(self):
        self.atoms = []   # symbols
        self.bonds = []   # (a, b, order), 0-based

    def add_atom(self, symbol):
        self.atoms.append(symbol)
        return len(self.atoms) - 1

    def add_bond(self, a, b, order):
        self.bonds.append((a, b, order))

    def used(self, a):
        return sum(o if o != 4 else 1.5 for (x, y, o) in self.bonds if a in (x, y))

    def free(self, a):
        if self.atoms[a] == "S":
            return 6 - self.used(a) if self.used(a) > 2 else 2 - self.used(a)
        return VALENCE[self.atoms[a]] - self.used(a)

    def open_atoms(self, atoms=None):
        pool = range(len(self.atoms)) if atoms is None else atoms
        return [a for a in pool if self.free(a) >= 1]


def add_ring(mol, rng):
    (symbols, bonds, aromatic), = rng.choices([r for r, _ in RINGS], [w for _, w in RINGS])
    start = len(mol.atoms)
    for s in symbols:
        mol.add_atom(s)
    query = aromatic and rng.random() < 0.1
    for i, j, o in bonds:
        mol.add_bond(start + i, start + j, 4 if query else o)
    return list(range(start, start + len(symbols)))


def add_linked_ring(mol, rng):
    anchors = mol.open_atoms()
    if not anchors:
        return False
    anchor = rng.choice(anchors)
    atoms, bonds, left, right, extras = rng.choices(LINKERS, LINKER_WEIGHTS)[0]
    if atoms:
        start = len(mol.atoms)
        for s in atoms:
            mol.add_atom(s)
        for i, j, o in bonds:
            mol.add_bond(start + i, start + j, o)
        for at, order, sym in extras:
            mol.add_bond(start + at, mol.add_atom(sym), order)
        mol.add_bond(anchor, start + left, 1)
        anchor = start + right
    ring_atoms = add_ring(mol, rng)
    joins = mol.open_atoms(ring_atoms)
    if not joins:
        return True
    mol.add_bond(anchor, rng.choice(joins), 1)
    return True


def add_substituent(mol, rng):
    anchors = [a for a in mol.open_atoms() if mol.atoms[a] in ("C", "N")]
    if not anchors:
        return
    atoms, bonds = rng.choices(SUBSTITUENTS, SUBSTITUENT_WEIGHTS)[0]
    start = len(mol.atoms)
    for s in atoms:
        mol.add_atom(s)
    for i, j, o in bonds:
        mol.add_bond(start + i, start + j, o)
    mol.add_bond(rng.choice(anchors), start, 1)


def make_molecule(rng):
    mol = Mol()
    add_ring(mol, rng)
    for _ in range(rng.choices([0, 1, 2, 3, 4], [1, 4, 5, 3, 1])[0]):
        add_linked_ring(mol, rng)
    for _ in range(rng.randint(0, 5)):
        add_substituent(mol, rng)
    return mol


def shuffled(mol, rng):
    order = list(range(len(mol.atoms)))
    rng.shuffle(order)
    new_index = {old: new for new, old in enumerate(order)}
    out = Mol()
    out.atoms = [mol.atoms[old] for old in order]
    out.bonds = [(new_index[a], new_index[b], o) for a, b, o in mol.bonds]
    rng.shuffle(out.bonds)
    return out


WEIGHT = {"C": 12.011, "N": 14.007, "O": 15.999, "S": 32.06, "F": 18.998, "Cl": 35.45,
          "Br": 79.904, "I": 126.9}


def write_record(out, mol, number, rng):
    out.append("KVD-%06d" % number)
    out.append("  KORVANE 2D")
    out.append("")
    out.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(mol.atoms), len(mol.bonds)))
    for k, s in enumerate(mol.atoms):
        angle = k * 2.399963
        radius = 0.8 * math.sqrt(k + 1)
        out.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0"
                   % (radius * math.cos(angle), radius * math.sin(angle), 0.0, s))
    for a, b, o in mol.bonds:
        out.append("%3d%3d%3d  0  0  0  0" % (a + 1, b + 1, o))
    out.append("M  END")
    out.append(">  <ID>")
    out.append("KVD-%06d" % number)
    out.append("")
    out.append(">  <MW>")
    out.append("%.2f" % sum(WEIGHT[s] for s in mol.atoms))
    out.append("")
    out.append(">  <Activity>")
    out.append("%.3f" % rng.uniform(3.0, 9.5))
    out.append("")
    out.append("$$$$")


MAX_POOL = 200000


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    path = sys.argv[1]
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 6000
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 2024)
    made = []
    lines = []
    with open(path, "w", newline="") as f:
        for number in range(1, records + 1):
            if made and rng.random() < 0.03:
                mol = shuffled(rng.choice(made), rng)
            else:
                mol = make_molecule(rng)
                while not 10 <= len(mol.atoms) <= 60:
                    mol = make_molecule(rng)
                # Repeats are drawn from the first MAX_POOL structures, so a
                # set of millions does not keep every structure in memory.
                if len(made) < MAX_POOL:
                    made.append(mol)
            write_record(lines, mol, number, rng)
            if len(lines) >= 100000:
                f.write("\r\n".join(lines) + "\r\n")
                lines.clear()
        if lines:
            f.write("\r\n".join(lines) + "\r\n")


if __name__ == "__main__":
    main()
