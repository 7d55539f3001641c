"""Writes relation_pairs.sdf: records whose pairs have known relations, as
drawing programs (2D, wedges) and docking runs (3D from RDKit's embedder,
every hydrogen explicit, no wedges) write them.

usage: /usr/bin/python3 relation_pairs.py > ../relation_pairs.sdf

Records, numbered from 1 as the tools number them:
   1 L-alanine           2 D-alanine           3 rac-alanine (no stereo)
   4 L-alanine, atoms in another order         5 (E)-but-2-ene
   6 (Z)-but-2-ene       7 but-2-ene, double bond drawn "either"
   8 L-threonine 3D      9 L-allo-threonine 3D
  10 L-threonine 3D, another conformer         11 phenol
  12 phenol-1-13C        13 isopropylcyclohexane
  14 1-ethyl-3-methylcyclohexane (the same fragment counts as 13)
  15, 16 a carbon with five bonds (RDKit refuses it)
  17 L-threonine 2D      18 chloroform         19 chloroform-d
  20 (E)-but-2-ene 3D
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem


def flat(smiles, order=None):
    mol = Chem.MolFromSmiles(smiles)
    if order:
        mol = Chem.RenumberAtoms(mol, order)
    AllChem.Compute2DCoords(mol)
    return mol


def docked(smiles, seed):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=seed)
    AllChem.MMFFOptimizeMolecule(mol)
    return mol


def unreadable(smiles, shift):
    mol = Chem.MolFromSmiles(smiles, sanitize=False)
    mol.UpdatePropertyCache(strict=False)
    Chem.FastFindRings(mol)
    AllChem.Compute2DCoords(mol)
    conf = mol.GetConformer()
    for i in range(mol.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        conf.SetAtomPosition(i, (p.x + shift, p.y, 0.0))
    return mol


L_ALA = "C[C@H](N)C(=O)O"
THREONINE = "C[C@@H](O)[C@H](N)C(=O)O"
ALLO_THREONINE = "C[C@H](O)[C@H](N)C(=O)O"
RECORDS = [
    ("L-alanine", L_ALA, flat(L_ALA)),
    ("D-alanine", "C[C@@H](N)C(=O)O", flat("C[C@@H](N)C(=O)O")),
    ("rac-alanine", "CC(N)C(=O)O", flat("CC(N)C(=O)O")),
    ("L-alanine renumbered", L_ALA, flat(L_ALA, [5, 3, 0, 4, 2, 1])),
    ("(E)-but-2-ene", "C/C=C/C", flat("C/C=C/C")),
    ("(Z)-but-2-ene", "C/C=C\\C", flat("C/C=C\\C")),
    ("but-2-ene either", "CC=CC", flat("CC=CC")),
    ("L-threonine 3D", THREONINE, docked(THREONINE, 7)),
    ("L-allo-threonine 3D", ALLO_THREONINE, docked(ALLO_THREONINE, 7)),
    ("L-threonine 3D other pose", THREONINE, docked(THREONINE, 42)),
    ("phenol", "Oc1ccccc1", flat("Oc1ccccc1")),
    ("phenol-1-13C", "O[13c]1ccccc1", flat("O[13c]1ccccc1")),
    ("isopropylcyclohexane", "CC(C)C1CCCCC1", flat("CC(C)C1CCCCC1")),
    ("1-ethyl-3-methylcyclohexane", "CCC1CCCC(C)C1", flat("CCC1CCCC(C)C1")),
    ("five-valent carbon", "CC(C)(C)(C)C", unreadable("CC(C)(C)(C)C", 0.0)),
    ("five-valent carbon again", "CC(C)(C)(C)C", unreadable("CC(C)(C)(C)C", 3.0)),
    ("L-threonine 2D", THREONINE, flat(THREONINE)),
    ("chloroform", "ClC(Cl)Cl", flat("ClC(Cl)Cl")),
    ("chloroform-d", "[2H]C(Cl)(Cl)Cl", flat("[2H]C(Cl)(Cl)Cl")),
    ("(E)-but-2-ene 3D", "C/C=C/C", docked("C/C=C/C", 7)),
]

for name, smiles, mol in RECORDS:
    block = Chem.MolToMolBlock(mol)
    lines = block.split("\n")
    lines[0] = name
    lines[1] = "  KORVANE"
    if mol.GetConformer().Is3D():
        # Docking output carries no wedges: the stereo is in the coordinates.
        atoms, bonds = int(lines[3][0:3]), int(lines[3][3:6])
        for i in range(4 + atoms, 4 + atoms + bonds):
            lines[i] = lines[i][:9] + "  0" + lines[i][12:]
    sys.stdout.write("\n".join(lines).rstrip("\n") + "\n")
    sys.stdout.write(">  <SMILES>\n%s\n\n$$$$\n" % smiles)
