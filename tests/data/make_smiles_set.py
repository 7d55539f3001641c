#!/usr/bin/python3
"""Writes one small set of compounds three ways: smiles_set.sdf (2D drawings
with wedges, made by RDKit), smiles_set.smi and smiles_set.csv (the SMILES the
drawings were made from, titles kept, the MW column as a data item), and
smiles_quirks.csv, a table with the things tables hold: a byte order mark,
CR LF line ends, quoted cells with commas and quotes, a missing SMILES cell,
a SMILES RDKit cannot read, stereo and isotopes.

Needs RDKit for Python (Debian: python3-rdkit); run with the system Python
from this folder:  /usr/bin/python3 make_smiles_set.py

The set holds every kind of pair the relations tell apart: a copy written in
another atom order, stereoisomers (alanine, but-2-ene), isotopologues,
salt and charge forms (the parent level pairs them) and an odd one out.
"""

import csv
import io

from rdkit import Chem
from rdkit.Chem import AllChem, Descriptors

SET = [
    ("L-alanine", "C[C@H](N)C(=O)O"),
    ("D-alanine", "C[C@@H](N)C(=O)O"),
    ("L-alanine again", "OC(=O)[C@@H](N)C"),
    ("(E)-but-2-ene", "C/C=C/C"),
    ("(Z)-but-2-ene", "C/C=C\\C"),
    ("phenol", "Oc1ccccc1"),
    ("phenol-1-13C", "O[13c]1ccccc1"),
    ("acetic acid", "CC(=O)O"),
    ("sodium acetate", "CC(=O)[O-].[Na+]"),
    ("acetic acid hydrate", "CC(=O)O.O"),
    ("toluene", "Cc1ccccc1"),
    ("toluene again", "c1ccccc1C"),
    ("pyridine", "c1ccncc1"),
]


def write_sdf(path):
    w = Chem.SDWriter(path)
    for title, smiles in SET:
        mol = Chem.MolFromSmiles(smiles)
        AllChem.Compute2DCoords(mol)
        mol.SetProp("_Name", title)
        mol.SetProp("MW", "%.2f" % Descriptors.MolWt(mol))
        w.write(mol)
    w.close()


def write_smi(path):
    with open(path, "w", newline="\n") as f:
        f.write("# The compounds of smiles_set.sdf\n")
        for title, smiles in SET:
            f.write("%s %s\n" % (smiles, title))


def write_csv(path):
    with open(path, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["Name", "SMILES", "MW"])
        for title, smiles in SET:
            mol = Chem.MolFromSmiles(smiles)
            w.writerow([title, smiles, "%.2f" % Descriptors.MolWt(mol)])


def write_quirks(path):
    rows = [
        ["compound_id", "Vendor, catalogue", "smiles", "note"],
        ["Q1", "Acme, Inc.", "C[C@H](N)C(=O)O", 'plain "L" form'],
        ["Q2", "Acme, Inc.", "", "no structure"],
        ["Q3", "Beta", "C1CC", "ring never closed"],
        ["Q4", "Gamma", "[2H]C([2H])([2H])[C@@H](N)C(=O)O", "isotopes and stereo"],
        ["Q5", "Acme, Inc.", "C[C@H](N)C(=O)O", "copy of Q1"],
    ]
    text = io.StringIO()
    w = csv.writer(text, lineterminator="\r\n")
    for row in rows:
        w.writerow(row)
    body = text.getvalue()
    # One row without its SMILES cell at all.
    body = body.replace("Q2,\"Acme, Inc.\",,no structure\r\n", "Q2,\"Acme, Inc.\"\r\n")
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + body.encode())


write_sdf("smiles_set.sdf")
write_smi("smiles_set.smi")
write_csv("smiles_set.csv")
write_quirks("smiles_quirks.csv")
