#!/usr/bin/env python3
"""Writes the fixtures of the matching levels with RDKit (Debian's python3-rdkit):

  same_compound_forms.sdf  one structure written six ways, then a look-alike;
  parent_forms.sdf         salts, solvents, charge forms, tautomers, a
                           deuterium written "D" and two empty records.

Run from tests/data: python3 make_same_compound.py
Each record's title says what it is; the tests rely on the order below.
"""
import random

from rdkit import Chem
from rdkit.Chem import AllChem

random.seed(7)


def block(mol, kekulize=True):
    return Chem.MolToMolBlock(mol, kekulize=kekulize)


def with_title(text, title):
    lines = text.split("\n")
    lines[0] = title
    return "\n".join(lines)


def charges_in_atom_block(text):
    """The same block with its charges as atom-block codes, no CHG line."""
    codes = {3: 1, 2: 2, 1: 3, -1: 5, -2: 6, -3: 7}
    lines = text.split("\n")
    counts = lines[3]
    atoms = int(counts[0:3])
    charges = {}
    kept = []
    for line in lines:
        if line.startswith("M  CHG"):
            fields = line.split()[3:]
            for i in range(0, len(fields), 2):
                charges[int(fields[i])] = int(fields[i + 1])
            continue
        kept.append(line)
    # xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    for n, charge in charges.items():
        i = 3 + n
        line = kept[i]
        kept[i] = line[:36] + "%3d" % codes[charge] + line[39:]
    assert atoms >= len(charges)
    return "\n".join(kept)


def renumbered(mol):
    order = list(range(mol.GetNumAtoms()))
    random.shuffle(order)
    return Chem.RenumberAtoms(mol, order)


def two_d(mol):
    mol = Chem.Mol(mol)
    AllChem.Compute2DCoords(mol)
    return mol


def three_d(mol):
    mol = Chem.AddHs(mol)
    AllChem.EmbedMolecule(mol, randomSeed=11)
    AllChem.MMFFOptimizeMolecule(mol)
    return mol


def record(text, data=None):
    out = text.rstrip("\n") + "\n"
    for name, value in (data or {}).items():
        out += "> <%s>\n%s\n\n" % (name, value)
    return out + "$$$$\n"


def forms_file():
    nitrophenol = two_d(Chem.MolFromSmiles("Oc1ccc(cc1)[N+](=O)[O-]"))
    drawn = block(nitrophenol)
    records = [
        record(with_title(drawn, "4-nitrophenol, charges in M  CHG")),
        record(with_title(block(two_d(renumbered(nitrophenol))), "4-nitrophenol, atoms renumbered")),
        record(with_title(block(two_d(Chem.AddHs(nitrophenol))), "4-nitrophenol, explicit hydrogens")),
        record(with_title(block(three_d(nitrophenol)), "4-nitrophenol, 3D with hydrogens")),
        record(with_title(block(nitrophenol, kekulize=False), "4-nitrophenol, aromatic bonds")),
        record(with_title(charges_in_atom_block(drawn), "4-nitrophenol, charges in the atom block")),
        record(with_title(block(two_d(Chem.MolFromSmiles("Oc1cccc(c1)[N+](=O)[O-]"))),
                          "3-nitrophenol, another structure")),
    ]
    return "".join(records)


PARENT_FORMS = [
    ("CN(C)Cc1ccccc1", "benzyldimethylamine"),
    ("CN(C)Cc1ccccc1.Cl", "benzyldimethylamine HCl"),
    ("C[NH+](C)Cc1ccccc1.[Cl-]", "benzyldimethylammonium chloride"),
    ("CN(C)Cc1ccccc1.O", "benzyldimethylamine hydrate"),
    ("OC(=O)c1ccccc1", "benzoic acid"),
    ("[Na+].[O-]C(=O)c1ccccc1", "sodium benzoate"),
    ("[O-]C(=O)c1ccccc1", "benzoate"),
    ("NCC(=O)O", "glycine"),
    ("[NH3+]CC(=O)[O-]", "glycine zwitterion"),
    ("O=c1cccc[nH]1", "2-pyridone"),
    ("Oc1ccccn1", "2-hydroxypyridine"),
    ("CC(C)=O", "acetone"),
    ("CC(O)=C", "prop-1-en-2-ol"),
    ("CN(C)C(=N)NC(=N)N", "metformin"),
    ("CN(C)C(=NC(=N)N)N.Cl", "metformin HCl, another tautomer"),
]


def deuterated(smiles, title):
    """A block whose deuterium is written with the symbol D."""
    mol = two_d(Chem.AddHs(Chem.MolFromSmiles(smiles)))
    for atom in mol.GetAtoms():
        if atom.GetAtomicNum() == 1:
            atom.SetIsotope(2)
    text = with_title(block(mol), title)
    lines = [line for line in text.split("\n") if not line.startswith("M  ISO")]
    # xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaa
    lines = [line[:31] + "D  " + line[34:] if len(line) > 34 and line[31:34] == "H  " else line
             for line in lines]
    return "\n".join(lines)


EMPTY = "empty record\n  made by hand\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END"


def parent_file():
    records = [record(with_title(block(two_d(Chem.MolFromSmiles(s))), t)) for s, t in PARENT_FORMS]
    records.append(record(with_title(block(two_d(Chem.MolFromSmiles("ClC(Cl)Cl"))), "chloroform")))
    records.append(record(deuterated("ClC(Cl)Cl", "chloroform-d, written D")))
    records.append(record(EMPTY))
    records.append(record(EMPTY.replace("empty record", "another empty record")))
    return "".join(records)


if __name__ == "__main__":
    with open("same_compound_forms.sdf", "w", newline="\n") as f:
        f.write(forms_file())
    with open("parent_forms.sdf", "w", newline="\n") as f:
        f.write(parent_file())
