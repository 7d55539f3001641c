#!/usr/bin/python3
"""Writes ten_structures_v2000.sdf and ten_structures_v3000.sdf: the same ten
records, once as V2000 blocks and once as V3000 CTABs.

Needs RDKit for Python (Debian: python3-rdkit); run with the system Python
from this folder:  /usr/bin/python3 make_ten_structures.py

The two files must describe exactly the same molecules, so that every reader
gives the same fragments, SMF rows and drawings from both:
- coordinates are rounded to 4 decimals before writing, so both forms read as
  the same numbers;
- the V2000 atom block gets the charge code of each charged atom (and 4 for
  a doublet radical) besides the CHG/RAD lines, as most drawing programs write
  it, since the drawing reads charges from the atom block only;
- stereocentres get a parity (V2000 column 40-42, V3000 CFG=);
- long V3000 lines are cut in the middle of a token and continued with "-".
Record 10 is record 2 again, drawn elsewhere: the one pair of duplicates.
"""

from rdkit import Chem
from rdkit.Chem import AllChem
from rdkit.Geometry import Point3D

STRUCTURES = [
    ("toluene", "Cc1ccccc1"),  # Kekule ring: bond types 1 and 2, never 4
    ("glycine zwitterion", "[NH3+]CC(=O)[O-]"),
    ("acetic acid 13C", "[13CH3]C(=O)O"),
    ("TEMPO", "CC1(C)CCCC(C)(C)N1[O]"),  # ring and a radical
    ("ephedrine", "CN[C@@H](C)[C@H](O)c1ccccc1"),  # wedge and hash
    ("but-2-enoic acid", "CC=CC(=O)O"),  # double bond of either geometry
    ("cyclohexanecarbonitrile", "N#CC1CCCCC1"),
    ("nitrobenzene", "[O-][N+](=O)c1ccccc1"),
    ("tetramethylammonium chloride", "C[N+](C)(C)C.[Cl-]"),
]
CONTINUE_AFTER = 45  # V3000 lines longer than this are continued


def prepared(smiles, shift):
    mol = Chem.MolFromSmiles(smiles)
    AllChem.Compute2DCoords(mol, canonOrient=True)
    conf = mol.GetConformer()
    for i in range(mol.GetNumAtoms()):
        p = conf.GetAtomPosition(i)
        conf.SetAtomPosition(i, Point3D(round(p.x + shift, 4), round(p.y, 4), 0.0))
    return mol


def parities(mol):
    """Atom index -> 1 or 2 for the stereocentres (odd or even)."""
    out = {}
    for atom in mol.GetAtoms():
        tag = atom.GetChiralTag()
        if tag == Chem.ChiralType.CHI_TETRAHEDRAL_CW:
            out[atom.GetIdx()] = 1
        elif tag == Chem.ChiralType.CHI_TETRAHEDRAL_CCW:
            out[atom.GetIdx()] = 2
    return out


def charge_code(atom):
    charge = atom.GetFormalCharge()
    if charge != 0 and -3 <= charge <= 3:
        return 4 - charge
    if charge == 0 and atom.GetNumRadicalElectrons() == 1:
        return 4
    return 0


def v2000_block(mol, parity):
    lines = Chem.MolToMolBlock(mol).split("\n")
    count = mol.GetNumAtoms()
    # xxxxx.xxxxyyyyy.yyyyzzzzz.zzzz aaaddcccssshhhbbbvvvHHHrrriiimmmnnneee
    for i in range(count):
        line = lines[4 + i]
        atom = mol.GetAtomWithIdx(i)
        line = line[:36] + "%3d%3d" % (charge_code(atom), parity.get(i, 0)) + line[42:]
        lines[4 + i] = line
    return lines


def v3000_block(mol, parity):
    lines = Chem.MolToMolBlock(mol, forceV3000=True).split("\n")
    out = []
    in_atoms = False
    for line in lines:
        if line == "M  V30 BEGIN ATOM":
            in_atoms = True
        elif line == "M  V30 END ATOM":
            in_atoms = False
        elif in_atoms:
            index = int(line.split()[2]) - 1
            if index in parity:
                line += " CFG=%d" % parity[index]
        while line.startswith("M  V30 ") and len(line) > CONTINUE_AFTER:
            out.append(line[:CONTINUE_AFTER] + "-")
            line = "M  V30 " + line[CONTINUE_AFTER:]
        out.append(line)
    return out


def record(block, name, number):
    block = [l for l in block]
    while block and block[-1] == "":
        block.pop()
    block[0] = name
    assert block[-1] == "M  END"
    items = [">  <NAME>", name, "", ">  <NUMBER>", str(number), "", "$$$$"]
    return "\r\n".join(block + items) + "\r\n"


def main():
    entries = [(name, smiles, 0.0) for name, smiles in STRUCTURES]
    entries.append((STRUCTURES[1][0] + " again", STRUCTURES[1][1], 7.5))
    v2000 = []
    v3000 = []
    for number, (name, smiles, shift) in enumerate(entries, 1):
        mol = prepared(smiles, shift)
        parity = parities(mol)
        v2000.append(record(v2000_block(mol, parity), name, number))
        v3000.append(record(v3000_block(mol, parity), name, number))
    with open("ten_structures_v2000.sdf", "w", newline="") as f:
        f.write("".join(v2000))
    with open("ten_structures_v3000.sdf", "w", newline="") as f:
        f.write("".join(v3000))


if __name__ == "__main__":
    main()
