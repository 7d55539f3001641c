/*
 * Tells SD files, SMILES files and tables apart from at most the first 64 KiB of content and the
 * given name. Of() reads that head and FromHead() runs its tests in a fixed order: SD marker
 * lines, an SD name, a table name, a header naming a SMILES column, a SMILES name, and last the
 * look of the lines. The first test that fits decides, and a file that fits none keeps the default
 * kind, SD.
 */
#include "sdf/InputFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "core/WorkFolder.h"
#include "sdf/ColumnNames.h"

namespace korvane {

namespace {

// Enough lines of any real file to tell its kind.
constexpr std::size_t kHeadBytes = 64 * 1024;

// "List.CSV.gz" gives ".csv". A dot before the last slash belongs to a folder, so "run.1/list" has
// no extension.
std::string LowerExtension(const std::string& name) {
  const std::string plain = WithoutGzipExt(name);
  const std::size_t slash = plain.find_last_of('/');
  const std::size_t dot = plain.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  std::string ext = plain.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The lines are views into `head`, so its buffer must outlive them.
std::vector<std::string_view> HeadLines(std::string_view head) {
  std::vector<std::string_view> lines;
  if (head.substr(0, 3) == "\xEF\xBB\xBF")
    head.remove_prefix(3);
  while (!head.empty()) {
    const std::size_t nl = head.find('\n');
    // The last line may be cut by the head's end: it is not looked at.
    if (nl == std::string_view::npos) {
      // A head shorter than the limit is the whole content, so its last line is complete even
      // without a line end.
      if (head.size() < kHeadBytes)
        lines.push_back(head);
      break;
    }
    std::string_view line = head.substr(0, nl);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    head.remove_prefix(nl + 1);
  }
  return lines;
}

// One such line anywhere in the head outweighs the name. The version tags count wherever they
// stand in the line, as a counts line has its numbers before them.
bool IsSdMarker(std::string_view line) {
  while (!line.empty() && line.back() == ' ')
    line.remove_suffix(1);
  return line == "$$$$" || line == "M  END" || line.find(" V2000") != std::string_view::npos ||
         line.find(" V3000") != std::string_view::npos;
}

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](unsigned char c) { return c == ' ' || c == '\t'; });
}

// A header row naming a SMILES column, split by `delimiter`.
bool IsTableHeader(std::string_view line, char delimiter) {
  // Without the delimiter there is nothing to split by: a lone "smiles" is no table header, and
  // the later tests decide.
  if (line.find(delimiter) == std::string_view::npos)
    return false;
  std::vector<std::string> cells;
  std::string cell;
  for (char c : line) {
    if (c == delimiter) {
      cells.push_back(cell);
      // Quotes are simply dropped, since the cells serve only to look for a column name.
      cell.clear();
    } else if (c != '"') {
      cell += c;
    }
  }
  cells.push_back(cell);
  return ColumnNames::FindSmiles(cells, "") >= 0;
}

std::string_view FirstToken(std::string_view line) {
  const std::size_t end = line.find_first_of(" \t");
  return line.substr(0, end);
}

}  // namespace

bool InputFormat::LooksLikeSmiles(std::string_view s) {
  if (s.empty())
    return false;
  bool atom = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '[') {
      const std::size_t close = s.find(']', i + 1);
      // What stands between the brackets is not examined, only that it is not empty; the scan goes
      // on after the "]".
      if (close == std::string_view::npos || close == i + 1)
        return false;
      i = close;
      atom = true;
    } else if (c == 'C' || c == 'B') {
      // Cl and Br are the only two-letter atoms outside brackets.
      if (i + 1 < s.size() && ((c == 'C' && s[i + 1] == 'l') || (c == 'B' && s[i + 1] == 'r')))
        ++i;
      atom = true;
    } else if (std::string_view("NOPSFIbcnops*").find(c) != std::string_view::npos) {
      atom = true;
    } else if (std::string_view("-=#$:/\\()%.0123456789~@+").find(c) == std::string_view::npos) {
      return false;
    }
  }
  // Bonds and digits alone are not enough: "123" passes every character test but holds no atom.
  return atom;
}

InputFormat InputFormat::FromHead(std::string_view head, const std::string& givenName) {
  InputFormat format;
  const std::vector<std::string_view> lines = HeadLines(head);
  if (std::any_of(lines.begin(), lines.end(), IsSdMarker))
    return format;
  const std::string ext = LowerExtension(givenName);
  // Comes before the header tests, so a file named as an SD file stays one even when its first
  // line reads like a table header.
  if (NamesSdFile(givenName))
    return format;
  std::string_view first;
  for (std::string_view line : lines) {
    if (!IsBlank(line)) {
      first = line;
      break;
    }
  }
  if (ext == ".csv" || ext == ".tsv" || ext == ".tab") {
    format.kind = Kind::Table;
    format.delimiter = ext == ".csv" ? ',' : '\t';
    // A comma file named .tsv (or the other way round) is read as it is.
    if (!IsTableHeader(first, format.delimiter) &&
        IsTableHeader(first, format.delimiter == ',' ? '\t' : ','))
      format.delimiter = format.delimiter == ',' ? '\t' : ',';
    return format;
  }
  if (IsTableHeader(first, '\t') || IsTableHeader(first, ',')) {
    format.kind = Kind::Table;
    format.delimiter = IsTableHeader(first, '\t') ? '\t' : ',';
    return format;
  }
  if (ext == ".smi" || ext == ".smiles" || ext == ".ism" || ext == ".can") {
    format.kind = Kind::Smiles;
    return format;
  }
  // Without a name to go by, every line looked at must start with a SMILES.
  std::size_t seen = 0;
  for (std::string_view line : lines) {
    if (IsBlank(line) || line.front() == '#')
      continue;
    // A single line that fails makes the file an SD file. A line with a leading blank has an empty
    // first token and fails too. After 20 good lines the rest is not looked at.
    if (!LooksLikeSmiles(FirstToken(line)))
      return format;
    if (++seen == 20)
      break;
  }
  if (seen > 0)
    format.kind = Kind::Smiles;
  return format;
}

InputFormat InputFormat::Of(const std::string& readPath, const std::string& givenName) {
  std::string head(kHeadBytes, '\0');
  std::FILE* f = std::fopen(readPath.c_str(), "rb");
  if (!f)
    return InputFormat();
  // Cutting the buffer to the bytes read matters twice: no zero bytes are taken for text, and
  // HeadLines tells by the size whether the last line may be cut.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  // A gzip stream is read by whoever decompresses it, as an SD file.
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
      static_cast<unsigned char>(head[1]) == 0x8b)
    return InputFormat();
  return FromHead(head, givenName);
}

bool InputFormat::NamesSdFile(const std::string& path) {
  const std::string ext = LowerExtension(path);
  return ext == ".sdf" || ext == ".sd" || ext == ".mol";
}

std::string InputFormat::Extension() const {
  switch (kind) {
    case Kind::Smiles:
      return ".smi";
    case Kind::Table:
      return delimiter == '\t' ? ".tsv" : ".csv";
    case Kind::Sdf:
      break;
  }
  return ".sdf";
}

}  // namespace korvane
