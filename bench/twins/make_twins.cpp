// Test sets for the order-independent fragment mode: ring compounds written
// with their atoms in another order and in another Kekule form.
//
//   make_twins generate <count> <seed> <out.smi>
//       Distinct ring compounds (one SMILES per line): a few drug-like ones
//       written by hand, the rest made by decorating ring systems with
//       substituents at random (deterministic for a seed).
//   make_twins pairs <in.smi> <out.sdf> <seed>
//       Record i (1..N) is compound i as the toolkit numbers it, record N+i
//       the same compound with its atoms in a shuffled order and, where a
//       ring allows it, the other Kekule form. Data items: "Name", "SMILES"
//       (canonical, without stereo).
//   make_twins fixture <in.smi> <out.sdf>
//       Four records per compound: atom orders A and B times Kekule forms 1
//       and 2 (only compounds that have a second form are written).
//   make_twins bulk <in.smi> <out.sdf> <records> <twins> <seed>
//       <records> records: the compounds in order, and <twins> of them again
//       as shuffled copies placed at random positions.

#include <GraphMol/Depictor/RDDepictor.h>
#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/GraphMol.h>
#include <GraphMol/MolOps.h>
#include <GraphMol/SmilesParse/SmilesParse.h>
#include <GraphMol/SmilesParse/SmilesWrite.h>
#include <RDGeneral/RDLog.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using RDKit::RWMol;

// Drug-like compounds with rings, written by hand.
const char* const kDrugLike[] = {
    "CC(=O)Oc1ccccc1C(=O)O",                                      // acetylsalicylic acid
    "CC(C)Cc1ccc(cc1)C(C)C(=O)O",                                 // ibuprofen
    "Cn1cnc2c1c(=O)n(C)c(=O)n2C",                                 // caffeine
    "CC(=O)Nc1ccc(O)cc1",                                         // paracetamol
    "COc1ccc2cc(ccc2c1)C(C)C(=O)O",                               // naproxen
    "CN1CCC[C@H]1c1cccnc1",                                       // nicotine
    "OC(=O)Cc1ccccc1Nc1c(Cl)cccc1Cl",                             // diclofenac
    "CN(C)CCCN1c2ccccc2CCc2ccccc21",                              // imipramine
    "Clc1ccc(cc1)C(c1ccccc1)N1CCN(CC1)CCOCC(=O)O",                // cetirizine
    "CC(C)NCC(O)COc1cccc2ccccc12",                                // propranolol
    "O=C(O)c1cn(C2CC2)c2cc(N3CCNCC3)c(F)cc2c1=O",                 // ciprofloxacin
    "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21",                        // diazepam
    "NS(=O)(=O)c1cc(C(=O)O)c(NCc2ccco2)cc1Cl",                    // furosemide
    "CCOC(=O)C1=C(COCCN)NC(C)=C(C1c1ccccc1Cl)C(=O)OC",            // amlodipine
    "CC1=C(C(=O)Nc2ccccn2)N(C)S(=O)(=O)c2ccccc21",                // piroxicam-like
    "COc1ccc2[nH]cc(CCN)c2c1",                                    // 5-methoxytryptamine
    "c1ccc2c(c1)ccc1ccccc12",                                     // phenanthrene
    "O=C1NC(=O)C(N1)(c1ccccc1)c1ccccc1",                          // phenytoin
    "CC(C)(C)NCC(O)c1ccc(O)c(CO)c1",                              // salbutamol
    "CN1CCN(CC1)c1ccc2nc3ccccc3n2c1",                             // tricyclic amine
    "Cc1ccc(cc1)S(=O)(=O)NC(=O)NN1CCCCCC1",                       // tolazamide-like
    "OC(=O)c1ccccc1O",                                            // salicylic acid
    "c1ccc(cc1)-c1ccc2ccccc2n1",                                  // 2-phenylquinoline
    "Nc1ncnc2[nH]cnc12",                                          // adenine
    "O=c1cc[nH]c(=O)[nH]1",                                       // uracil
    "CC1(C)SC2C(NC(=O)Cc3ccccc3)C(=O)N2C1C(=O)O",                 // penicillin G core
    "C1CCC(CC1)NC(=O)c1ccc(Cl)cc1",                               // amide
    "OC1=CC(=O)c2ccccc2C1=O",                                     // hydroxynaphthoquinone
    "c1ccc2[nH]c(nc2c1)-c1cscn1",                                 // thiabendazole
    "CC(=O)c1ccc(s1)-c1ccccc1[N+](=O)[O-]",                       // nitro aryl thiophene
    "C1CCN(CC1)c1ncccn1",                                         // pyrimidinylpiperidine
    "Brc1ccc(cc1)C1(CCCC1)C#N",                                   // nitrile
    "COc1cc2c(cc1OC)C(=O)C(CC1CCN(Cc3ccccc3)CC1)C2",              // donepezil
    "CNC(=O)c1cc(Oc2ccc(NC(=O)Nc3ccc(Cl)c(C(F)(F)F)c3)cc2)ccn1",  // sorafenib
    "Cc1cc(C)n(n1)-c1ccc(cc1)S(N)(=O)=O",                         // pyrazole sulfonamide
    "C[C@H](N)Cc1ccccc1",                                         // amphetamine
    "[2H]c1c([2H])c([2H])c(C(=O)O)c([2H])c1[2H]",                 // deuterated benzoic acid
    "[13CH3]c1ccccc1",                                            // labelled toluene
    "C[N+](C)(C)Cc1ccccc1",                                       // quaternary ammonium
    "[O-]C(=O)c1ccc[n+](C)c1",                                    // zwitterion
};

// Ring systems with up to three places for a substituent ({0}, {1}, {2});
// a substituent goes in as a branch right after the atom before it. Rings
// of substituents close with digits the ring systems do not use (8, 9).
const char* const kScaffolds[] = {
    "c1c{0}cc{1}cc1{2}",
    "n1c{0}cc{1}cc1{2}",
    "n1c{0}nc{1}cc1{2}",
    "s1c{0}cc{1}c1{2}",
    "o1c{0}cc{1}c1{2}",
    "[nH]1c{0}cc{1}c1{2}",
    "n1c{0}[nH]c{1}c1{2}",
    "c1cc2c{0}c{1}[nH]c2cc1{2}",
    "c1cc2cc{0}c{1}cc2cc1{2}",
    "c1cc2nc{0}c{1}cc2cc1{2}",
    "C1C{0}CC{1}CC1{2}",
    "N1{0}CCC{1}CC1{2}",
    "N1{0}CCN{1}CC1{2}",
    "O1CCN{0}C{1}C1{2}",
    "c1{2}nc2c{0}cc{1}cc2[nH]1",
    "C1CC{0}C{1}C1{2}",
    "c1ccc{0}c{1}c1-c1ccc{2}cc1",
    "c1cc{0}ccc1C(=O)Nc1cc{1}cc{2}c1",
    "c1cc{0}ccc1Oc1nc{1}cc{2}n1",
    "O=C1N{0}C{1}CC1{2}",
    "c1cc{0}cc{1}c1C1CCN{2}CC1",
    "c1cc{0}c2occ{1}c2c1{2}",
    "C1CCC{0}N1C(=O)c1cc{1}cc{2}c1",
    "c1cc{0}sc1-c1nc{1}cs1",
    "c1cc{0}cc{1}c1S(=O)(=O)N1CCC{2}CC1",
    "c1ccc2c{0}c{1}ccc2c1{2}",
    "c1cc2OCOc2cc1{0}",
    "C1=CC{0}=CC{1}C1",
    "c1cc{0}c(=O)[nH]c1{1}",
    "C1COc2cc{0}ccc2O1",
    "c1csc2c{0}ncnc12",
    "C1CCN{0}C1c1ncc{1}cc1{2}",
    "c1cnc{0}c{1}c1N1CCOCC1",
    "c1c{0}c2ccccc2n1{1}",
    "n1n{0}c{1}cc1{2}",
    "c1cc2ccc3cc{0}cc4ccc(c1)c2c34",
    "c1ccc2c(c1)Cc1cc{0}ccc1-2",
    "C1CC2CCC3C(CCC4CC{0}CCC34)C2C1{1}",
    "c1nc{0}c2nc{1}n{2}c2n1",
    "c1cc{0}cc{1}c1CN1CCN{2}CC1",
};

const char* const kSubstituents[] = {
    "C",
    "CC",
    "C(C)C",
    "F",
    "Cl",
    "Br",
    "O",
    "OC",
    "N",
    "NC",
    "N(C)C",
    "C(=O)O",
    "C(=O)OC",
    "C(=O)N",
    "C#N",
    "[N+](=O)[O-]",
    "C(F)(F)F",
    "S(C)(=O)=O",
    "NC(C)=O",
    "C=O",
    "c9ccccc9",
    "OCc9ccccc9",
    "[C@@H](C)O",
    "[C@H](N)C(=O)O",
    "C9CC9",
    "N9CCCC9",
    "CCN",
    "OCCO",
    "C(=O)c9ccncc9",
    "SC",
    "C=C",
    "c9ccco9",
    "C(=O)NC9CCCCC9",
    "[13CH3]",
    "[2H]",
    "I",
};

std::unique_ptr<RWMol> Parse(const std::string& smiles) {
  try {
    return std::unique_ptr<RWMol>(RDKit::SmilesToMol(smiles));
  } catch (const std::exception&) {
    return nullptr;
  }
}

std::string Canonical(const RDKit::ROMol& mol) {
  return RDKit::MolToSmiles(mol, false);
}

int Generate(int count, unsigned seed, const std::string& outPath) {
  std::mt19937 rng(seed);
  std::set<std::string> seen;
  std::vector<std::string> out;
  auto take = [&](const std::string& smiles) {
    auto mol = Parse(smiles);
    if (!mol || mol->getRingInfo()->numRings() == 0)
      return;
    if (seen.insert(Canonical(*mol)).second)
      out.push_back(RDKit::MolToSmiles(*mol));
  };
  for (const char* s : kDrugLike) {
    if (static_cast<int>(out.size()) < count)
      take(s);
  }
  const int scaffolds = std::size(kScaffolds);
  const int substituents = std::size(kSubstituents);
  std::uniform_int_distribution<int> pickScaffold(0, scaffolds - 1);
  std::uniform_int_distribution<int> pickSubstituent(0, substituents - 1);
  std::bernoulli_distribution hydrogen(0.35);
  long attempts = 0;
  while (static_cast<int>(out.size()) < count && attempts < 100L * count) {
    ++attempts;
    std::string smiles = kScaffolds[pickScaffold(rng)];
    for (int place = 0; place < 3; ++place) {
      std::string mark = "{" + std::to_string(place) + "}";
      size_t at = smiles.find(mark);
      if (at == std::string::npos)
        continue;
      std::string branch;
      if (!hydrogen(rng))
        branch = "(" + std::string(kSubstituents[pickSubstituent(rng)]) + ")";
      smiles.replace(at, mark.size(), branch);
    }
    take(smiles);
  }
  std::ofstream file(outPath);
  for (const std::string& s : out)
    file << s << '\n';
  std::cerr << out.size() << " compounds written to " << outPath << "\n";
  return file ? 0 : 1;
}

std::vector<std::string> ReadSmiles(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(file, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    if (!line.empty() && line[0] != '#')
      out.push_back(line);
  }
  return out;
}

// Kekule form 1: the toolkit's own. Form 2: form 1 with one fully alternating
// aromatic ring flipped; false when no ring alternates on its own.
bool Kekule(const RWMol& aromatic, RWMol& form1, RWMol& form2) {
  form1 = aromatic;
  RDKit::MolOps::Kekulize(form1, true);
  form2 = form1;
  const RDKit::RingInfo* rings = aromatic.getRingInfo();
  for (const std::vector<int>& ring : rings->bondRings()) {
    if (ring.size() % 2 != 0)
      continue;
    bool alternating = true;
    std::vector<int> doublesAt(aromatic.getNumAtoms(), 0);
    for (int b : ring) {
      const RDKit::Bond* bond = form1.getBondWithIdx(b);
      if (!aromatic.getBondWithIdx(b)->getIsAromatic())
        alternating = false;
      if (bond->getBondType() == RDKit::Bond::DOUBLE) {
        ++doublesAt[bond->getBeginAtomIdx()];
        ++doublesAt[bond->getEndAtomIdx()];
      }
    }
    for (int b : ring) {
      const RDKit::Bond* bond = form1.getBondWithIdx(b);
      if (doublesAt[bond->getBeginAtomIdx()] != 1 || doublesAt[bond->getEndAtomIdx()] != 1) {
        alternating = false;
      }
    }
    if (!alternating)
      continue;
    for (int b : ring) {
      RDKit::Bond* bond = form2.getBondWithIdx(b);
      bond->setBondType(bond->getBondType() == RDKit::Bond::DOUBLE ? RDKit::Bond::SINGLE
                                                                   : RDKit::Bond::DOUBLE);
    }
    return true;
  }
  return false;
}

std::unique_ptr<RDKit::ROMol> Shuffled(const RDKit::ROMol& mol, std::mt19937& rng) {
  std::vector<unsigned int> order(mol.getNumAtoms());
  std::iota(order.begin(), order.end(), 0u);
  // A shuffle that happens to give the same order would not test anything.
  do {
    std::shuffle(order.begin(), order.end(), rng);
  } while (order.size() > 1 && std::is_sorted(order.begin(), order.end()));
  return std::unique_ptr<RDKit::ROMol>(RDKit::MolOps::renumberAtoms(mol, order));
}

void WriteRecord(std::ostream& out, const RDKit::ROMol& mol, const std::string& name,
                 const std::string& smiles) {
  RDKit::ROMol copy(mol);
  copy.setProp("_Name", name);
  // kekulize=false: the bonds are written exactly as the form set them.
  out << RDKit::MolToMolBlock(copy, true, -1, false);
  out << ">  <Name>\n" << name << "\n\n";
  out << ">  <SMILES>\n" << smiles << "\n\n";
  out << "$$$$\n";
}

struct Compound {
  std::unique_ptr<RWMol> aromatic;
  RWMol form1, form2;
  bool hasForm2 = false;
  std::string smiles;
};

bool Prepare(const std::string& smiles, Compound& c) {
  c.aromatic = Parse(smiles);
  if (!c.aromatic) {
    std::cerr << "skipped (unreadable): " << smiles << "\n";
    return false;
  }
  RDDepict::compute2DCoords(*c.aromatic);
  c.smiles = Canonical(*c.aromatic);
  c.hasForm2 = Kekule(*c.aromatic, c.form1, c.form2);
  return true;
}

int Pairs(const std::string& in, const std::string& outPath, unsigned seed) {
  std::vector<std::string> list = ReadSmiles(in);
  std::mt19937 rng(seed);
  std::vector<Compound> compounds(list.size());
  std::vector<size_t> kept;
  for (size_t i = 0; i < list.size(); ++i) {
    if (Prepare(list[i], compounds[i]))
      kept.push_back(i);
  }
  std::ofstream out(outPath);
  int n = 0;
  for (size_t i : kept)
    WriteRecord(out, compounds[i].form1, "C" + std::to_string(++n), compounds[i].smiles);
  n = 0;
  for (size_t i : kept) {
    const Compound& c = compounds[i];
    auto copy = Shuffled(c.hasForm2 ? c.form2 : c.form1, rng);
    WriteRecord(out, *copy, "C" + std::to_string(++n) + "-twin", c.smiles);
  }
  std::cerr << kept.size() << " compounds, " << 2 * kept.size() << " records written to " << outPath
            << "\n";
  return out ? 0 : 1;
}

int Fixture(const std::string& in, const std::string& outPath) {
  std::vector<std::string> list = ReadSmiles(in);
  std::mt19937 rng(20240611u);
  std::ofstream out(outPath);
  int written = 0;
  for (const std::string& smiles : list) {
    Compound c;
    if (!Prepare(smiles, c))
      continue;
    if (!c.hasForm2) {
      std::cerr << "skipped (one Kekule form): " << smiles << "\n";
      continue;
    }
    std::vector<unsigned int> order(c.aromatic->getNumAtoms());
    std::iota(order.begin(), order.end(), 0u);
    do {
      std::shuffle(order.begin(), order.end(), rng);
    } while (std::is_sorted(order.begin(), order.end()));
    std::unique_ptr<RDKit::ROMol> b1(RDKit::MolOps::renumberAtoms(c.form1, order));
    std::unique_ptr<RDKit::ROMol> b2(RDKit::MolOps::renumberAtoms(c.form2, order));
    ++written;
    std::string base = "N" + std::to_string(written);
    WriteRecord(out, c.form1, base + " order A form 1", c.smiles);
    WriteRecord(out, c.form2, base + " order A form 2", c.smiles);
    WriteRecord(out, *b1, base + " order B form 1", c.smiles);
    WriteRecord(out, *b2, base + " order B form 2", c.smiles);
  }
  std::cerr << written << " compounds, " << 4 * written << " records written to " << outPath
            << "\n";
  return out ? 0 : 1;
}

int Bulk(const std::string& in, const std::string& outPath, int records, int twins, unsigned seed) {
  std::vector<std::string> list = ReadSmiles(in);
  std::mt19937 rng(seed);
  std::vector<Compound> compounds;
  compounds.reserve(list.size());
  for (const std::string& s : list) {
    if (static_cast<int>(compounds.size()) >= records - twins)
      break;
    Compound c;
    if (Prepare(s, c))
      compounds.push_back(std::move(c));
  }
  if (compounds.empty())
    return 1;
  // Which slots hold a twin, and of which compound.
  std::vector<int> slots(records, -1);
  std::vector<int> positions(records);
  std::iota(positions.begin(), positions.end(), 0);
  std::shuffle(positions.begin(), positions.end(), rng);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(compounds.size()) - 1);
  for (int t = 0; t < twins && t < records; ++t)
    slots[positions[t]] = pick(rng);
  std::ofstream out(outPath);
  size_t next = 0;
  for (int r = 0; r < records; ++r) {
    if (slots[r] >= 0) {
      const Compound& c = compounds[slots[r]];
      auto copy = Shuffled(c.hasForm2 ? c.form2 : c.form1, rng);
      WriteRecord(out, *copy, "T" + std::to_string(slots[r] + 1), c.smiles);
    } else {
      const Compound& c = compounds[next % compounds.size()];
      WriteRecord(out, c.form1, "C" + std::to_string(next % compounds.size() + 1), c.smiles);
      ++next;
    }
  }
  std::cerr << records << " records (" << twins << " shuffled copies) written to " << outPath
            << "\n";
  return out ? 0 : 1;
}

int Usage() {
  std::cerr << "usage: make_twins generate <count> <seed> <out.smi>\n"
               "       make_twins pairs <in.smi> <out.sdf> <seed>\n"
               "       make_twins fixture <in.smi> <out.sdf>\n"
               "       make_twins bulk <in.smi> <out.sdf> <records> <twins> <seed>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  RDLog::InitLogs();
  RDLog::LogStateSetter quiet;
  std::vector<std::string> a(argv + 1, argv + argc);
  try {
    if (a.size() == 4 && a[0] == "generate")
      return Generate(std::stoi(a[1]), std::stoul(a[2]), a[3]);
    if (a.size() == 4 && a[0] == "pairs")
      return Pairs(a[1], a[2], std::stoul(a[3]));
    if (a.size() == 3 && a[0] == "fixture")
      return Fixture(a[1], a[2]);
    if (a.size() == 6 && a[0] == "bulk") {
      return Bulk(a[1], a[2], std::stoi(a[3]), std::stoi(a[4]), std::stoul(a[5]));
    }
  } catch (const std::exception& e) {
    std::cerr << "make_twins: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
