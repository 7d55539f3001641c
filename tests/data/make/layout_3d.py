"""Writes layout_3d.sdf: drug-like records as a docking run writes them, with
3D coordinates from RDKit's embedder and every hydrogen explicit.

usage: /usr/bin/python3 layout_3d.py > ../layout_3d.sdf
"""
import sys

from rdkit import Chem
from rdkit.Chem import AllChem

RECORDS = [
    ("ibuprofen-S", "C[C@H](C(=O)O)c1ccc(CC(C)C)cc1"),
    ("L-alanine", "C[C@@H](C(=O)O)N"),
    ("paracetamol", "CC(=O)Nc1ccc(O)cc1"),
]

writer = Chem.SDWriter(sys.stdout)
for name, smiles in RECORDS:
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    AllChem.EmbedMolecule(mol, randomSeed=7)
    AllChem.MMFFOptimizeMolecule(mol)
    mol.SetProp("_Name", name)
    mol.SetProp("SMILES", smiles)
    writer.write(mol)
writer.close()
