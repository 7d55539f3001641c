#include "descriptors/DescriptorFileLoader.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <vector>

#include "core/EConvertError.h"
#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/SplitTokens.h"
#include "core/TextFileReader.h"
#include "descriptors/EListIndexError.h"
#include "descriptors/ShortFileError.h"

namespace korvane {

namespace {

constexpr const char* kInvalidFormat = "Invalid File Format - Please check your descriptor file.";
// Tables up to this many cells (128 MB) are always allowed; larger ones only
// when the file is big enough to fill a fair part of them.
constexpr std::int64_t kFreeCells = std::int64_t{1} << 24;

std::int32_t CountToken(const TextFileReader& reader, const std::string& token) {
  auto v = TryStrToInt(token);
  if (!v) {
    throw EInputError(reader.Path(), reader.LineNumber(),
                      "'" + token + "' is not a valid integer value");
  }
  return *v;
}

// The previous table resized to n by d, checked before anything is allocated.
DescriptorTable SizedTable(const DescriptorTable& previous, const TextFileReader& reader,
                           std::int32_t n, std::int32_t d) {
  const std::string& path = reader.Path();
  const long long line = reader.LineNumber();
  if (n < 0 || d < 0) {
    throw EInputError(path, line,
                      "Negative number of " + std::string(n < 0 ? "compounds" : "descriptors") +
                          " (" + std::to_string(n < 0 ? n : d) + ")");
  }
  const std::int64_t cells = DescriptorTable::CellCountFor(n, d);
  const std::int64_t limit =
      std::max<std::int64_t>(kFreeCells, static_cast<std::int64_t>(reader.Size()));
  if (cells > limit) {
    throw EInputError(path, line,
                      "A table of " + std::to_string(n) + " compounds by " + std::to_string(d) +
                          " descriptors is far larger than a file of " +
                          std::to_string(reader.Size()) + " bytes can fill");
  }
  try {
    return previous.ResizedCopy(n, d);
  } catch (const std::bad_alloc&) {
    throw EInputError(path, line,
                      "Not enough memory for a table of " + std::to_string(n) + " compounds by " +
                          std::to_string(d) + " descriptors");
  }
}

// Row i from the tokens of its line, descriptor k from token first + k - 1
// (0-based); tokens past the last descriptor are not read.
void FillRow(DescriptorTable& table, std::int32_t i, const std::vector<std::string>& tokens,
             size_t first, const TextFileReader& reader) {
  const size_t d = static_cast<size_t>(table.Descriptors());
  double* row = table.Row(i);
  for (size_t k = 1; k <= d && first + k - 1 < tokens.size(); ++k) {
    const std::string& token = tokens[first + k - 1];
    auto v = TryStrToFloat(token);
    if (!v) {
      throw EInputError(reader.Path(), reader.LineNumber(),
                        "'" + token + "' is not a valid floating point value");
    }
    row[k - 1] = *v;
  }
}

// Reads rows 1..n, one line each. A file that ends before its n-th row
// (cut short in a copy or a download) is refused: the missing compounds would
// otherwise be read as rows of zeros and all look alike.
void FillRows(DescriptorTable& table, TextFileReader& reader, size_t first) {
  std::string line;
  std::vector<std::string> tokens;
  for (std::int32_t i = 1; i <= table.Compounds(); ++i) {
    if (!reader.ReadLine(line))
      throw ShortFileError(reader.Path(), table.Compounds(), i - 1);
    SplitTokensInto(line, tokens);
    FillRow(table, i, tokens, first, reader);
  }
}

void Commit(DescriptorData& data, const std::string& path, std::int32_t n, std::int32_t d,
            DescriptorTable&& table) {
  data.NbCompounds = n;
  data.NbDescriptors = d;
  data.DescTable = std::move(table);
  data.DescriptorPath = path;
}

std::optional<std::string> LoadTxt(const std::string& path, DescriptorData& data,
                                   MessageSink& messages) {
  TextFileReader reader(path);
  std::string line;
  reader.ReadLine(line);
  std::vector<std::string> header = SplitTokens(line);
  if (header.size() != 2) {
    messages.Show(MessageSink::Kind::Plain, "", kInvalidFormat);
    return std::nullopt;
  }
  const std::int32_t n = CountToken(reader, header[0]);
  const std::int32_t d = CountToken(reader, header[1]);
  DescriptorTable table = SizedTable(data.DescTable, reader, n, d);
  FillRows(table, reader, 0);
  Commit(data, path, n, d, std::move(table));
  return DescriptorLoadStatus("TXT File loaded. ", n, d);
}

std::optional<std::string> LoadDragon(const std::string& path, DescriptorData& data) {
  TextFileReader reader(path);
  std::string line;
  reader.ReadLine(line);  // title line, not interpreted
  if (!reader.ReadLine(line))
    line.clear();
  std::vector<std::string> header = SplitTokens(line);
  // Line 2: compounds in token 1, descriptors in token 3.
  if (header.empty())
    throw EInputError(path, 2, EListIndexError(0).what());
  const std::int32_t n = CountToken(reader, header[0]);
  if (header.size() < 3)
    throw EInputError(path, 2, EListIndexError(2).what());
  const std::int32_t d = CountToken(reader, header[2]);
  DescriptorTable table = SizedTable(data.DescTable, reader, n, d);
  reader.ReadLine(line);  // column names, not interpreted
  // Each data line starts with a number and a name.
  FillRows(table, reader, 2);
  Commit(data, path, n, d, std::move(table));
  return DescriptorLoadStatus("DRAGON TXT File loaded. ", n, d);
}

std::optional<std::string> LoadSmf(const std::string& path, DescriptorData& data) {
  auto matrix = std::make_unique<TSMFv2_object>();
  matrix->LoadFromFile(path);
  const std::int32_t d = matrix->DescriptorCount();
  const std::int32_t n = matrix->CompoundCount();
  matrix->ComputeColumnStatistics();
  matrix->SetScaling(1);
  data.SmfMatrix = std::move(matrix);
  data.NbDescriptors = d;
  data.NbCompounds = n;
  data.DescriptorPath = path;
  return DescriptorLoadStatus("SMF File loaded. ", n, d);
}

}  // namespace

std::string DescriptorLoadStatus(const char* prefix, std::int32_t compounds,
                                 std::int32_t descriptors) {
  return prefix + std::to_string(compounds) + " compounds; " + std::to_string(descriptors) +
         " descriptors.";
}

std::optional<std::string> LoadDescriptorFile(DescriptorFileKind kind, const std::string& path,
                                              DescriptorData& data, MessageSink& messages) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    return std::nullopt;
  switch (kind) {
    case DescriptorFileKind::Txt:
      return LoadTxt(path, data, messages);
    case DescriptorFileKind::DragonTxt:
      return LoadDragon(path, data);
    case DescriptorFileKind::Smf:
      return LoadSmf(path, data);
    case DescriptorFileKind::Svm:
      break;
  }
  return std::nullopt;
}

}  // namespace korvane
