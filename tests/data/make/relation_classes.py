"""Writes relation_classes.sdf: copies of structures whose connection tables
are identical and whose coordinates differ, where the relations hang on the
geometry alone. Records that RDKit reads alike share one reading; these are
the places where telling them apart could go wrong.

usage: /usr/bin/python3 relation_classes.py > ../relation_classes.sdf

Records, numbered from 1 as the tools number them:
   1 L-threonine 3D (explicit hydrogens, no wedges: as docking writes it)
   2 record 1 with every coordinate jittered by up to 0.02 A
   3 L-allo-threonine 3D, the same table as 1: a diastereomer by the
     coordinates alone
   4 record 1 with the hydroxyl carbon moved until its neighbours span a
     volume of 0.104 A^3 (same hand), just above RDKit's 0.1 for a flat centre
   5 record 1 with that carbon moved to a volume of 0.097, just below it
   6 (E)-pent-2-ene 2D         7 (Z)-pent-2-ene 2D, the same table as 6
   8 record 6 jittered by up to 0.05
   9 record 6 with the ethyl carbon turned to 178 degrees from the double
     bond, in line within RDKit's tolerance
  10 record 6 with it turned to 177.9 degrees, just outside it
  11 L-alanine 2D with a wedge  12 record 11 jittered
  13 D-alanine 2D: record 11 with its wedge turned the other way (a hash
     for a wedge)
"""
import math
import random
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

rng = random.Random(5)


def docked(smiles, seed):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=seed)
    AllChem.MMFFOptimizeMolecule(mol)
    return mol


def flat(smiles):
    mol = Chem.MolFromSmiles(smiles)
    AllChem.Compute2DCoords(mol)
    return mol


def positions(mol):
    conf = mol.GetConformer()
    return [list(conf.GetAtomPosition(i)) for i in range(mol.GetNumAtoms())]


def with_positions(mol, points):
    copy = Chem.Mol(mol)
    conf = copy.GetConformer()
    for i, p in enumerate(points):
        conf.SetAtomPosition(i, p)
    return copy


def jittered(mol, size):
    points = positions(mol)
    three_d = mol.GetConformer().Is3D()
    for p in points:
        p[0] += rng.uniform(-size, size)
        p[1] += rng.uniform(-size, size)
        if three_d:
            p[2] += rng.uniform(-size, size)
    return with_positions(mol, points)


def volume(points, centre, nbrs):
    v = [[points[n][k] - points[centre][k] for k in range(3)] for n in nbrs[:3]]
    cross = [v[1][1] * v[2][2] - v[1][2] * v[2][1], v[1][2] * v[2][0] - v[1][0] * v[2][2],
             v[1][0] * v[2][1] - v[1][1] * v[2][0]]
    return sum(v[0][k] * cross[k] for k in range(3))


def flattened(mol, centre, target):
    """Moves the centre along its neighbours' plane normal until the volume
    of its first three neighbours (in RDKit's order) is target; the volume is
    affine in the centre's position."""
    nbrs = [b.GetOtherAtomIdx(centre) for b in mol.GetAtomWithIdx(centre).GetBonds()]
    points = positions(mol)
    a, b, c = (points[n] for n in nbrs[:3])
    u = [b[k] - a[k] for k in range(3)]
    w = [c[k] - a[k] for k in range(3)]
    normal = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
    length = math.sqrt(sum(x * x for x in normal))
    normal = [x / length for x in normal]
    v0 = volume(points, centre, nbrs)
    target = math.copysign(target, v0)  # the centre keeps its hand
    moved = [list(p) for p in points]
    moved[centre] = [points[centre][k] + normal[k] for k in range(3)]
    slope = volume(moved, centre, nbrs) - v0
    t = (target - v0) / slope
    points[centre] = [points[centre][k] + t * normal[k] for k in range(3)]
    return with_positions(mol, points)


def turned(mol, pivot, moving, towards, degrees):
    """Puts atom moving at its distance from pivot, at the given angle from
    the direction pivot->towards, in the drawing's plane."""
    points = positions(mol)
    p, t = points[pivot], points[towards]
    radius = math.dist(p, points[moving])
    base = math.atan2(t[1] - p[1], t[0] - p[0])
    side = 1 if (points[moving][1] - p[1]) * (t[0] - p[0]) - \
        (points[moving][0] - p[0]) * (t[1] - p[1]) > 0 else -1
    angle = base + side * math.radians(degrees)
    shift = [p[0] + radius * math.cos(angle) - points[moving][0],
             p[1] + radius * math.sin(angle) - points[moving][1]]
    points[moving] = [points[moving][0] + shift[0], points[moving][1] + shift[1], 0.0]
    return with_positions(mol, points)


THREONINE = "C[C@@H](O)[C@H](N)C(=O)O"
ALLO_THREONINE = "C[C@H](O)[C@H](N)C(=O)O"  # same atom order, one centre flipped
threonine = docked(THREONINE, 19)
allo = docked(ALLO_THREONINE, 19)
E_PENTENE = "C/C=C/CC"
Z_PENTENE = "C/C=C\\CC"
e_pentene = flat(E_PENTENE)
ALANINE = "C[C@H](N)C(=O)O"
alanine = flat(ALANINE)

RECORDS = [
    ("L-threonine 3D", threonine, False),
    ("L-threonine 3D jittered", jittered(threonine, 0.02), False),
    ("L-allo-threonine 3D", allo, False),
    ("L-threonine 3D, hydroxyl carbon nearly flat", flattened(threonine, 1, 0.104), False),
    ("L-threonine 3D, hydroxyl carbon flat", flattened(threonine, 1, 0.097), False),
    ("(E)-pent-2-ene", e_pentene, False),
    ("(Z)-pent-2-ene", flat(Z_PENTENE), False),
    ("(E)-pent-2-ene jittered", jittered(e_pentene, 0.05), False),
    ("(E)-pent-2-ene, ethyl in line", turned(e_pentene, 2, 3, 1, 178.0), False),
    ("(E)-pent-2-ene, ethyl nearly in line", turned(e_pentene, 2, 3, 1, 177.9), False),
    ("L-alanine 2D", alanine, False),
    ("L-alanine 2D jittered", jittered(alanine, 0.05), False),
    ("D-alanine 2D, hashed", alanine, True),
]

for name, mol, hashed in RECORDS:
    block = Chem.MolToMolBlock(mol)
    lines = block.split("\n")
    lines[0] = name
    atoms, bonds = int(lines[3][0:3]), int(lines[3][3:6])
    for i in range(4 + atoms, 4 + atoms + bonds):
        stereo = lines[i][9:12]
        if mol.GetConformer().Is3D():
            # Docking output carries no wedges: the stereo is in the coordinates.
            stereo = "  0"
        elif hashed and stereo in ("  1", "  6"):
            stereo = "  6" if stereo == "  1" else "  1"
        lines[i] = lines[i][:9] + stereo + lines[i][12:]
    sys.stdout.write("\n".join(lines).rstrip("\n") + "\n")
    sys.stdout.write(">  <NAME>\n%s\n\n$$$$\n" % name)
