/*
 * Parses a V3000 connection table into atoms and bonds with V2000 values, and stops with
 * ECtabError at the first entry it cannot accept. V3000Ctab::Read empties the tables and hands the
 * lines to a Reader, whose Next joins continued lines into one entry and splits it into tokens;
 * the block methods then take the entries one at a time. Tokens are views into the entry's text,
 * so a call of Next ends the life of the earlier ones. COUNTS has to come first because both
 * blocks are checked against it, and atoms before bonds because a bond may only name atoms already
 * read.
 */
#include "sdf/V3000Ctab.h"

#include <algorithm>
#include <optional>

#include "core/NumberText.h"
#include "sdf/ECtabError.h"
#include "sdf/SdfRecordRules.h"

namespace korvane {

namespace {

// The closing blank belongs to the prefix, but WithoutLineEnd strips it from a line that holds
// nothing more; Next therefore also compares with the stripped prefix.
constexpr std::string_view kPrefix = "M  V30 ";

// Line endings and trailing blanks are not part of an entry, so a CR LF file
// reads as an LF one and "- " still continues the line.
std::string_view WithoutLineEnd(std::string_view line) {
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ')
    line.remove_suffix(1);
  return line;
}

// A line quoted in a message: at most 40 characters of it.
std::string Quoted(std::string_view text) {
  if (text.size() > 40)
    return "'" + std::string(text.substr(0, 40)) + "...'";
  return "'" + std::string(text) + "'";
}

// The index is 0-based and counts from the first line of the record given to Read, so the counts
// line is 3.
[[noreturn]] void Fail(int lineIndex, const std::string& what) {
  throw ECtabError("V3000 CTAB: " + what, lineIndex);
}

// The text is a view into Entry::text, quotes included, and dangles once that string changes. The
// flag tells only whether the token starts with a quote: KEY="a b" is one token, but not a quoted
// one.
struct Token {
  std::string_view text;
  bool quoted = false;
};

// Blanks separate tokens, except inside a double-quoted text (where a doubled
// quote stands for one) and inside parentheses, so that "RGROUPS=(2 1 3)" and
// a quoted type with blanks stay one token each.
void Tokenize(std::string_view text, std::vector<Token>& tokens) {
  tokens.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && static_cast<unsigned char>(text[i]) <= ' ')
      ++i;
    if (i == n)
      break;
    const std::size_t start = i;
    bool inQuote = false;
    int depth = 0;
    // Runs to the first blank outside quotes and parentheses. A quote or parenthesis that is never
    // closed takes the rest of the entry into this token.
    for (; i < n; ++i) {
      const char c = text[i];
      if (inQuote) {
        if (c == '"') {
          // Steps over the second quote of a doubled pair, so the text stays open: "a"" b" is one
          // token.
          if (i + 1 < n && text[i + 1] == '"')
            ++i;
          else
            inQuote = false;
        }
        // Inside quotes parentheses are plain characters and must not change the depth.
        continue;
      }
      if (c == '"') {
        inQuote = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // A stray ")" must not take the depth below 0: at -1 the test for 0 would fail and blanks
        // would no longer end the token.
        depth = std::max(0, depth - 1);
      } else if (static_cast<unsigned char>(c) <= ' ' && depth == 0) {
        break;
      }
    }
    tokens.push_back({text.substr(start, i - start), text[start] == '"'});
  }
}

// The text of a quoted token without its quotes, a doubled quote as one.
std::string Unquoted(std::string_view token) {
  // Needs a token that starts with a quote, as ReadAtom ensures by the quoted flag. Without a
  // closing quote only the first character goes, and a lone quote gives an empty text, which
  // ReadAtom then refuses as a symbol.
  std::string out;
  if (token.size() >= 2 && token.back() == '"')
    token = token.substr(1, token.size() - 2);
  else
    token.remove_prefix(1);
  for (std::size_t i = 0; i < token.size(); ++i) {
    out.push_back(token[i]);
    if (token[i] == '"' && i + 1 < token.size() && token[i + 1] == '"')
      ++i;
  }
  return out;
}

// Exactly two tokens are needed, so "END ATOM" with a further word after it does not match.
bool Is(const std::vector<Token>& tokens, std::string_view first, std::string_view second) {
  return tokens.size() == 2 && tokens[0].text == first && tokens[1].text == second;
}

// Blocks of the CTAB that the V2000 readers would skip in their V2000 form.
bool IsSkippedBlock(std::string_view name) {
  return name == "SGROUP" || name == "OBJ3D" || name == "COLLECTION";
}

// Atom properties that hold nothing the V2000 readers use (valence, query
// and reaction properties, R-group attachments), skipped as the V2000
// columns and property lines that hold them are.
bool IsSkippedAtomProperty(std::string_view key) {
  // ReadAtom asks this after the keys it handles itself; the values of these keys are dropped
  // unread, while a key not listed is an error.
  for (std::string_view k : {"VAL", "STBOX", "INVRET", "EXACHG", "SUBST", "UNSAT", "RBCNT",
                             "ATTCHPT", "RGROUPS", "ATTCHORD", "SEQID"}) {
    if (key == k)
      return true;
  }
  return false;
}

bool IsSkippedBondProperty(std::string_view key) {
  return key == "TOPO" || key == "RXCTR" || key == "STBOX";
}

}  // namespace

// One entry of the CTAB: the text of an "M  V30 " line, joined with the lines
// that continue it, and where it starts in the record.
struct V3000Ctab::Entry {
  // The tokens point into this string, so it may change only when they are built anew, and a
  // copied Entry would still have tokens viewing the original's text.
  std::string text;
  int lineIndex = 0;
  std::vector<Token> tokens;
};

// Walks the lines once, from front to back, and writes straight into the V3000Ctab it refers to.
// Both the table and the lines must outlive it.
class V3000Ctab::Reader {
 public:
  Reader(V3000Ctab& ctab, std::span<const std::string> lines) : ctab_(ctab), lines_(lines) {}

  void Read() {
    if (lines_.size() < 5 || WithoutLineEnd(lines_[4]) != "M  V30 BEGIN CTAB") {
      // With no line after the counts line, the message can only name the counts line itself.
      const int at = lines_.size() < 5 ? 3 : 4;
      Fail(at, "the counts line says V3000, but no \"M  V30 BEGIN CTAB\" line follows it");
    }
    position_ = 5;

    Next();
    // The empty test has to come first, since a bare prefix line gives an entry without tokens.
    if (entry_.tokens.empty() || entry_.tokens[0].text != "COUNTS" || entry_.tokens.size() < 3)
      Fail(entry_.lineIndex, "expected \"M  V30 COUNTS\" with the atoms and bonds, found " +
                                 Quoted(lines_[entry_.lineIndex]));
    ctab_.CountsLineIndex = entry_.lineIndex;
    const std::optional<std::int32_t> atoms = TryStrToInt(entry_.tokens[1].text);
    const std::optional<std::int32_t> bonds = TryStrToInt(entry_.tokens[2].text);
    if (!atoms || !bonds || *atoms < 0 || *bonds < 0) {
      Fail(entry_.lineIndex,
           "COUNTS must give the atoms and the bonds as two numbers from 0, not " +
               Quoted(std::string(entry_.tokens[1].text) + " " +
                      std::string(entry_.tokens[2].text)));
    }
    // Every atom and bond takes a line of its own at least: counts beyond
    // the record's lines are wrong, and must not size the tables.
    const std::size_t left = lines_.size() - position_;
    // Each count is compared on its own and then their sum: with 4 lines left, 3 atoms and 2 bonds
    // pass singly but are refused together as 5.
    if (static_cast<std::size_t>(*atoms) > left || static_cast<std::size_t>(*bonds) > left ||
        static_cast<std::size_t>(*atoms) + static_cast<std::size_t>(*bonds) > left) {
      Fail(entry_.lineIndex, "COUNTS announces " + std::to_string(*atoms) + " atoms and " +
                                 std::to_string(*bonds) + " bonds, more than the " +
                                 std::to_string(left) + " lines left in the record");
    }
    atomCount_ = *atoms;
    bondCount_ = *bonds;

    // These flags let each block appear once; a second ATOM or BOND block falls through to the
    // error at the end of the chain.
    bool atomsRead = false;
    bool bondsRead = false;
    for (;;) {
      Next();
      const std::vector<Token>& t = entry_.tokens;
      if (Is(t, "END", "CTAB"))
        break;
      if (Is(t, "BEGIN", "ATOM") && !atomsRead) {
        ReadAtoms();
        atomsRead = true;
      } else if (Is(t, "BEGIN", "BOND") && !bondsRead) {
        // ReadBond checks its atom numbers against the atom count, which matches the table only
        // after ReadAtoms has filled it.
        if (!atomsRead)
          Fail(entry_.lineIndex, "the BOND block comes before the ATOM block");
        ReadBonds();
        bondsRead = true;
      } else if (t.size() >= 2 && t[0].text == "BEGIN" && IsSkippedBlock(t[1].text)) {
        // The name is copied because its token views the entry text, which SkipBlock overwrites
        // with its first call of Next.
        SkipBlock(std::string(t[1].text));
      } else if (!t.empty() && t[0].text == "LINKNODE") {
        // A link node is a single entry without an END line, so there is nothing more to skip.
        continue;
      } else {
        Fail(entry_.lineIndex,
             "expected an ATOM, BOND, SGROUP, OBJ3D or COLLECTION block or "
             "\"M  V30 END CTAB\", found " +
                 Quoted(lines_[entry_.lineIndex]));
      }
    }
    // A block may be missing only when its count is 0: a single atom with "COUNTS 1 0" needs no
    // BOND block.
    if (!atomsRead && atomCount_ > 0)
      Fail(entry_.lineIndex,
           "the CTAB has no ATOM block for the " + std::to_string(atomCount_) + " atoms of COUNTS");
    if (!bondsRead && bondCount_ > 0)
      Fail(entry_.lineIndex,
           "the CTAB has no BOND block for the " + std::to_string(bondCount_) + " bonds of COUNTS");
  }

 private:
  // The next entry into entry_. Inside the CTAB every line is an "M  V30 "
  // line: anything else means the CTAB was cut short.
  void Next() {
    entry_.text.clear();
    // Set before any joining, so a message about a continued entry names the line it starts on.
    entry_.lineIndex = static_cast<int>(position_);
    for (;;) {
      // Also reached when the last line ends in "-" and nothing follows to continue it.
      if (position_ >= lines_.size()) {
        Fail(static_cast<int>(lines_.size()) - 1, "the record ends before \"M  V30 END CTAB\"");
      }
      const std::string_view line = WithoutLineEnd(lines_[position_]);
      const int index = static_cast<int>(position_);
      // Tested before the prefix, as this line lacks it too and would otherwise get the less
      // telling message below.
      if (IsMolEndLine(line))
        Fail(index, "\"M  END\" comes before \"M  V30 END CTAB\"");
      std::string_view text;
      if (line.starts_with(kPrefix)) {
        text = line.substr(kPrefix.size());
      } else if (line != WithoutLineEnd(kPrefix)) {
        Fail(index, "expected a line starting with \"M  V30 \", found " + Quoted(line));
      }
      ++position_;
      // Only the dash is dropped and the next text is appended with nothing between: "1 C 0 -" and
      // "0 0 0" join as "1 C 0 0 0 0", while "1.2-" and "5" join as the one number 1.25.
      if (!text.empty() && text.back() == '-') {
        text.remove_suffix(1);
        entry_.text += text;
        continue;
      }
      entry_.text += text;
      break;
    }
    // Tokenized only once the text is complete, since appending could move the string and leave
    // the views dangling.
    Tokenize(entry_.text, entry_.tokens);
  }

  void ReadAtoms() {
    // Read has already held the count to the lines left, so a false COUNTS cannot ask for a huge
    // table here.
    ctab_.Atoms.reserve(static_cast<std::size_t>(atomCount_));
    for (std::int32_t k = 1; k <= atomCount_; ++k) {
      Next();
      // Looked for before ReadAtom, which would otherwise report the END line as a malformed atom.
      if (Is(entry_.tokens, "END", "ATOM")) {
        Fail(entry_.lineIndex, "the ATOM block ends after " + std::to_string(k - 1) + " of the " +
                                   std::to_string(atomCount_) + " atoms of COUNTS");
      }
      ReadAtom(k);
    }
    // After the announced number of entries the very next one must be END; with a count of 0 that
    // is the line right after BEGIN.
    Next();
    if (!Is(entry_.tokens, "END", "ATOM")) {
      Fail(entry_.lineIndex,
           "the ATOM block holds more than the " + std::to_string(atomCount_) + " atoms of COUNTS");
    }
  }

  void ReadBonds() {
    ctab_.Bonds.reserve(static_cast<std::size_t>(bondCount_));
    for (std::int32_t k = 1; k <= bondCount_; ++k) {
      Next();
      if (Is(entry_.tokens, "END", "BOND")) {
        Fail(entry_.lineIndex, "the BOND block ends after " + std::to_string(k - 1) + " of the " +
                                   std::to_string(bondCount_) + " bonds of COUNTS");
      }
      // Passes the expected number, so entries are accepted only in the order 1, 2, 3 and entry k
      // lands at index k - 1.
      ReadBond(k);
    }
    Next();
    if (!Is(entry_.tokens, "END", "BOND")) {
      Fail(entry_.lineIndex,
           "the BOND block holds more than the " + std::to_string(bondCount_) + " bonds of COUNTS");
    }
  }

  void SkipBlock(const std::string& name) {
    // Kept because entry_ moves on; a missing END is reported at the block's BEGIN line.
    const int start = entry_.lineIndex;
    for (;;) {
      // Peeks before Next, so running out of lines is reported with the block's name rather than
      // as a truncated CTAB. Entries in between are not interpreted, not even "END CTAB".
      if (position_ >= lines_.size() || IsMolEndLine(WithoutLineEnd(lines_[position_])))
        Fail(start, "the " + name + " block has no \"M  V30 END " + name + "\" line");
      Next();
      if (Is(entry_.tokens, "END", name))
        return;
    }
  }

  // "atom 3" / "bond 3": what the messages name.
  [[noreturn]] void FailItem(const char* item, std::int32_t k, const std::string& what) const {
    Fail(entry_.lineIndex, std::string(item) + " " + std::to_string(k) + ": " + what);
  }

  // Also serves fields that are only checked: the caller may ignore the value and still have bad
  // text refused.
  std::int32_t Integer(const char* item, std::int32_t k, const char* field,
                       std::string_view text) const {
    const std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value) {
      FailItem(item, k,
               std::string(field) + " '" + std::string(text) + "' is not a valid integer value");
    }
    return *value;
  }

  double Real(std::int32_t k, const char* field, std::string_view text) const {
    const std::optional<double> value = TryStrToFloat(text);
    if (!value) {
      FailItem(
          "atom", k,
          std::string(field) + " '" + std::string(text) + "' is not a valid floating point value");
    }
    return *value;
  }

  // Atom entry:
  // index type x y z aamap [CHG=c] [RAD=r] [CFG=p] [MASS=m] [HCOUNT=h] ...
  // type is a symbol, an atom list "[C,N,O]" (after "NOT" for a list of
  // atoms excluded) or a quoted text.
  void ReadAtom(std::int32_t k) {
    const std::vector<Token>& t = entry_.tokens;
    Atom atom;
    atom.LineIndex = entry_.lineIndex;
    // The token index of x. "1 C 0 0 0 0" has its type at 1 and x at 2; "1 NOT [C,N] 0 0 0 0" has
    // its list at 2 and x at 3. Four tokens from x on are required: x, y, z and the atom map.
    std::size_t next = 2;
    if (t.size() >= 2 && t[1].text == "NOT")
      next = 3;
    if (t.size() < next + 4) {
      FailItem(
          "atom", k,
          "expected the atom number, type, x, y, z and atom map, found " + Quoted(entry_.text));
    }
    // Bonds name atoms by number, so number k has to be the k-th atom of the table.
    if (Integer("atom", k, "number", t[0].text) != k)
      FailItem("atom", k, "it is numbered " + std::string(t[0].text) + "; atoms go 1, 2, 3 ...");
    const Token& type = t[next - 1];
    // After NOT only a list is accepted. Brackets do not hold a token together as parentheses do,
    // so "[C, N]" breaks at its blank and is refused as not closed.
    if (next == 3 || type.text.starts_with("[")) {
      if (!type.text.starts_with("[") || !type.text.ends_with("]"))
        FailItem("atom", k, "the atom list " + Quoted(type.text) + " is not closed by \"]\"");
      // The members of the list and the NOT are not kept; each list becomes the same symbol.
      atom.Symbol = "L";
    } else {
      atom.Symbol = type.quoted ? Unquoted(type.text) : std::string(type.text);
    }
    // The cast keeps bytes above 127 from counting as negative, and so as blanks, where char is
    // signed.
    const bool printable = std::all_of(atom.Symbol.begin(), atom.Symbol.end(),
                                       [](char c) { return static_cast<unsigned char>(c) > ' '; });
    if (atom.Symbol.empty() || atom.Symbol.size() > 3 || !printable) {
      FailItem("atom", k,
               "the type " + Quoted(type.text) + " is not a symbol of 1 to 3 characters");
    }
    atom.X = Real(k, "x", t[next].text);
    atom.Y = Real(k, "y", t[next + 1].text);
    atom.Z = Real(k, "z", t[next + 2].text);
    // Must be an integer, but its value is not stored.
    Integer("atom", k, "atom map", t[next + 3].text);

    // Properties may come in any order; when a stored one is repeated, the last value wins.
    for (std::size_t i = next + 4; i < t.size(); ++i) {
      const std::string_view property = t[i].text;
      const std::size_t equals = property.find('=');
      if (equals == std::string_view::npos || equals == 0)
        FailItem("atom", k, Quoted(property) + " is not a property written KEY=value");
      const std::string_view key = property.substr(0, equals);
      const std::string_view value = property.substr(equals + 1);
      const std::string field(key);
      if (key == "CHG") {
        atom.Charge = Integer("atom", k, "CHG", value);
      } else if (key == "RAD") {
        atom.Radical = Integer("atom", k, "RAD", value);
        if (atom.Radical < 0 || atom.Radical > 3)
          FailItem("atom", k, "RAD=" + std::string(value) + " is not 0 to 3");
      } else if (key == "MASS") {
        atom.Mass = Integer("atom", k, "MASS", value);
        if (atom.Mass < 0)
          FailItem("atom", k, "MASS=" + std::string(value) + " is not a mass number");
      } else if (key == "CFG") {
        atom.Parity = Integer("atom", k, "CFG", value);
        if (atom.Parity < 0 || atom.Parity > 3)
          FailItem("atom", k, "CFG=" + std::string(value) + " is not 0 to 3");
      } else if (key == "HCOUNT") {
        const std::int32_t h = Integer("atom", k, "HCOUNT", value);
        if (h < -1 || h > 254)
          FailItem("atom", k, "HCOUNT=" + std::string(value) + " is not -1 to 254");
        // -1 (no hydrogens) becomes 1, 0 (not given) stays 0, and 3 becomes 4.
        atom.HydrogenCode = h == -1 ? 1 : (h == 0 ? 0 : h + 1);
      } else if (key == "CLASS") {
        FailItem("atom", k,
                 "CLASS=" + std::string(value) +
                     " makes it a template atom (a whole residue), which cannot be read as an "
                     "atom");
      } else if (!IsSkippedAtomProperty(key)) {
        FailItem("atom", k, "the property " + field + "= is not one this reader knows");
      }
    }
    ctab_.Atoms.push_back(std::move(atom));
  }

  // Bond entry:
  // index type atom1 atom2 [CFG=c] [TOPO=t] [RXCTR=r] [STBOX=s]
  void ReadBond(std::int32_t k) {
    const std::vector<Token>& t = entry_.tokens;
    if (t.size() < 4) {
      FailItem("bond", k,
               "expected the bond number, type and its two atoms, found " + Quoted(entry_.text));
    }
    if (Integer("bond", k, "number", t[0].text) != k)
      FailItem("bond", k, "it is numbered " + std::string(t[0].text) + "; bonds go 1, 2, 3 ...");
    Bond bond;
    bond.LineIndex = entry_.lineIndex;
    bond.Type = Integer("bond", k, "type", t[1].text);
    bond.Atom1 = Integer("bond", k, "first atom", t[2].text);
    bond.Atom2 = Integer("bond", k, "second atom", t[3].text);
    // The numbers stay 1-based in the table, so a user of Atoms has to subtract 1.
    if (bond.Atom1 < 1 || bond.Atom1 > atomCount_ || bond.Atom2 < 1 || bond.Atom2 > atomCount_) {
      FailItem("bond", k,
               "it joins atoms " + std::to_string(bond.Atom1) + " and " +
                   std::to_string(bond.Atom2) + ", but the atoms go from 1 to " +
                   std::to_string(atomCount_));
    }
    if (bond.Atom1 == bond.Atom2)
      FailItem("bond", k, "it joins atom " + std::to_string(bond.Atom1) + " to itself");

    for (std::size_t i = 4; i < t.size(); ++i) {
      const std::string_view property = t[i].text;
      const std::size_t equals = property.find('=');
      if (equals == std::string_view::npos || equals == 0)
        FailItem("bond", k, Quoted(property) + " is not a property written KEY=value");
      const std::string_view key = property.substr(0, equals);
      const std::string_view value = property.substr(equals + 1);
      if (key == "CFG") {
        const std::int32_t cfg = Integer("bond", k, "CFG", value);
        if (cfg < 0 || cfg > 3)
          FailItem("bond", k, "CFG=" + std::string(value) + " is not 0 to 3");
        static constexpr std::int32_t kStereo[] = {0, 1, 4, 6};
        // Needs the type read above: CFG=2 gives 3 for type 2 but 4 for type 1. The range check on
        // cfg also keeps the table index within its four values.
        bond.Stereo = cfg == 2 && bond.Type == 2 ? 3 : kStereo[cfg];
      } else if (key == "ENDPTS" || key == "ATTACH") {
        FailItem("bond", k,
                 std::string(key) +
                     "= makes it a bond to a set of atoms, which a connection table of atom "
                     "pairs cannot hold");
      } else if (!IsSkippedBondProperty(key)) {
        FailItem("bond", k, "the property " + std::string(key) + "= is not one this reader knows");
      }
    }
    ctab_.Bonds.push_back(bond);
  }

  V3000Ctab& ctab_;
  std::span<const std::string> lines_;
  // Index of the next line to read; Next moves it past every line it joins.
  std::size_t position_ = 0;
  Entry entry_;
  std::int32_t atomCount_ = 0;
  std::int32_t bondCount_ = 0;
};

std::int32_t V3000Ctab::Atom::ChargeCode() const {
  // The charge wins over the radical: +1 gives 3 and -3 gives 7, whatever Radical holds, and a
  // doublet counts only when the charge is 0.
  if (Charge >= -3 && Charge <= 3 && Charge != 0)
    return 4 - Charge;
  return Charge == 0 && Radical == 2 ? 4 : 0;
}

// Trailing blanks and CR are ignored, the case of the stamp is not; fewer than four lines give
// false.
bool V3000Ctab::IsV3000(std::span<const std::string> lines) {
  return lines.size() >= 4 && WithoutLineEnd(lines[3]).ends_with("V3000");
}

// Does not look at the version stamp, so callers ask IsV3000 first. When it throws, the tables
// keep the entries read before the failing one.
void V3000Ctab::Read(std::span<const std::string> lines) {
  Atoms.clear();
  Bonds.clear();
  CountsLineIndex = 0;
  Reader(*this, lines).Read();
}

}  // namespace korvane
