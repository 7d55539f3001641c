"""Writes examples/review_sample.sdf: about 150 drug-like records of the kind a
chemist checks for duplicates: known drugs drawn in 2D, some of them again as
3D records with explicit hydrogens (as docking output writes them), close
analogues (a methyl more, a halogen swapped, an ester for an acid) and a few
stereoisomers. Used to look at `korvane-dupes report` with a threshold.

usage: /usr/bin/python3 scripts/make-review-sample.py [out.sdf]   (needs python3-rdkit)
"""
import random
import sys

from rdkit import Chem
from rdkit.Chem import AllChem, Descriptors

DRUGS = [
    ("aspirin", "CC(=O)Oc1ccccc1C(=O)O"), ("paracetamol", "CC(=O)Nc1ccc(O)cc1"),
    ("ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"), ("naproxen", "COc1ccc2cc(ccc2c1)C(C)C(=O)O"),
    ("diclofenac", "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl"), ("caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C"),
    ("nicotine", "CN1CCCC1c1cccnc1"), ("metformin", "CN(C)C(=N)NC(=N)N"),
    ("atenolol", "CC(C)NCC(O)COc1ccc(CC(N)=O)cc1"), ("propranolol", "CC(C)NCC(O)COc1cccc2ccccc12"),
    ("fluoxetine", "CNCCC(Oc1ccc(cc1)C(F)(F)F)c1ccccc1"), ("sertraline", "CNC1CCC(c2ccc(Cl)c(Cl)c2)c2ccccc12"),
    ("diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc12"), ("lorazepam", "OC1N=C(c2ccccc2Cl)c2cc(Cl)ccc2NC1=O"),
    ("haloperidol", "OC1(CCN(CCCC(=O)c2ccc(F)cc2)CC1)c1ccc(Cl)cc1"), ("chlorpromazine", "CN(C)CCCN1c2ccccc2Sc2ccc(Cl)cc12"),
    ("imipramine", "CN(C)CCCN1c2ccccc2CCc2ccccc12"), ("amitriptyline", "CN(C)CCC=C1c2ccccc2CCc2ccccc12"),
    ("omeprazole", "COc1ccc2[nH]c(nc2c1)S(=O)Cc1ncc(C)c(OC)c1C"), ("ranitidine", "CNC(=C[N+](=O)[O-])NCCSCc1ccc(CN(C)C)o1"),
    ("loratadine", "CCOC(=O)N1CCC(=C2c3ccc(Cl)cc3CCc3cccnc23)CC1"), ("cetirizine", "OC(=O)COCCN1CCN(CC1)C(c1ccccc1)c1ccc(Cl)cc1"),
    ("sildenafil", "CCCc1nn(C)c2c1nc([nH]c2=O)-c1cc(ccc1OCC)S(=O)(=O)N1CCN(C)CC1"), ("warfarin", "CC(=O)CC(c1ccccc1)c1c(O)c2ccccc2oc1=O"),
    ("lidocaine", "CCN(CC)CC(=O)Nc1c(C)cccc1C"), ("procaine", "CCN(CC)CCOC(=O)c1ccc(N)cc1"),
    ("salbutamol", "CC(C)(C)NCC(O)c1ccc(O)c(CO)c1"), ("theophylline", "Cn1c2nc[nH]c2c(=O)n(C)c1=O"),
    ("celecoxib", "Cc1ccc(cc1)-c1cc(nn1-c1ccc(cc1)S(N)(=O)=O)C(F)(F)F"), ("indomethacin", "COc1ccc2n(C(=O)c3ccc(Cl)cc3)c(C)c(CC(=O)O)c2c1"),
    ("ketoprofen", "CC(C(=O)O)c1cccc(c1)C(=O)c1ccccc1"), ("phenytoin", "O=C1NC(=O)C(N1)(c1ccccc1)c1ccccc1"),
    ("carbamazepine", "NC(=O)N1c2ccccc2C=Cc2ccccc12"), ("tamoxifen", "CCC(=C(c1ccccc1)c1ccc(OCCN(C)C)cc1)c1ccccc1"),
    ("clopidogrel", "COC(=O)C(c1ccccc1Cl)N1CCc2sccc2C1"), ("losartan", "CCCCc1nc(Cl)c(CO)n1Cc1ccc(cc1)-c1ccccc1-c1nn[nH]n1"),
    ("verapamil", "COc1ccc(CCN(C)CCCC(C#N)(C(C)C)c2ccc(OC)c(OC)c2)cc1OC"), ("nifedipine", "COC(=O)C1=C(C)NC(C)=C(C1c1ccccc1[N+](=O)[O-])C(=O)OC"),
    ("furosemide", "NS(=O)(=O)c1cc(C(=O)O)c(NCc2ccco2)cc1Cl"), ("hydrochlorothiazide", "NS(=O)(=O)c1cc2c(NCNS2(=O)=O)cc1Cl"),
]
STEREO = [
    ("(S)-ibuprofen", "CC(C)Cc1ccc(cc1)[C@H](C)C(=O)O"), ("(R)-ibuprofen", "CC(C)Cc1ccc(cc1)[C@@H](C)C(=O)O"),
    ("(S)-naproxen", "COc1ccc2cc(ccc2c1)[C@H](C)C(=O)O"), ("(R)-naproxen", "COc1ccc2cc(ccc2c1)[C@@H](C)C(=O)O"),
    ("(S)-propranolol", "CC(C)NC[C@H](O)COc1cccc2ccccc12"), ("(R)-propranolol", "CC(C)NC[C@@H](O)COc1cccc2ccccc12"),
]
SWAPS = [("Cl", "F"), ("C(=O)O", "C(=O)OC"), ("OC", "OCC"), ("c1ccccc1", "c1ccc(C)cc1"), ("CC", "CCC")]


def record(name, smiles, three_d=False):
    mol = Chem.MolFromSmiles(smiles)
    if mol is None:
        return None
    props = {"MW": "%.2f" % Descriptors.MolWt(mol), "SMILES": Chem.MolToSmiles(mol)}
    if three_d:
        mol = Chem.AddHs(mol)
        if AllChem.EmbedMolecule(mol, randomSeed=11) != 0:
            return None
        AllChem.MMFFOptimizeMolecule(mol)
    else:
        AllChem.Compute2DCoords(mol)
    mol.SetProp("_Name", name)
    for key, value in props.items():
        mol.SetProp(key, value)
    return mol


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "examples/review_sample.sdf"
    rng = random.Random(2026)
    mols = []
    for name, smiles in DRUGS:
        mols.append(record(name, smiles))
        if rng.random() < 0.95:
            mols.append(record(name + " (docked)", smiles, three_d=True))
        for old, new in rng.sample(SWAPS, 4):
            if old in smiles:
                analogue = smiles.replace(old, new, 1)
                if Chem.MolFromSmiles(analogue) is not None:
                    mols.append(record(name + " analogue", analogue))
    for name, smiles in STEREO:
        mols.append(record(name, smiles))
    mols = [m for m in mols if m is not None]
    rng.shuffle(mols)
    writer = Chem.SDWriter(out)
    for m in mols:
        writer.write(m)
    writer.close()
    print("%s: %d records" % (out, len(mols)))


main()
