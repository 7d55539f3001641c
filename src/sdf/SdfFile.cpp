#include "sdf/SdfFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/EInputError.h"
#include "core/TextFileReader.h"

namespace korvane {

namespace {

constexpr const char* kRecordEnd = "$$$$";
constexpr const char* kMolEnd = "M  END";
// The name of the data item whose header `line` is, or nothing when it is no
// data header. The header starts with ">" and holds the name in angle
// brackets; what stands around it (blanks, a field number, "DTn", registry
// numbers in parentheses) is not needed.
std::optional<std::string> DataItemName(const std::string& line) {
  if (line.empty() || line[0] != '>')
    return std::nullopt;
  const size_t open = line.find('<', 1);
  if (open == std::string::npos)
    return std::nullopt;
  const size_t close = line.find('>', open + 1);
  // No closing ">" gives an empty name, as the names were always taken.
  if (close == std::string::npos)
    return std::string();
  return line.substr(open + 1, close - open - 1);
}

// Tells the data headers of one record while its lines go by in order: the
// line after a header is its value line, never a header of its own (a value
// may start with ">" too).
class DataItemWalk {
 public:
  std::optional<std::string> Header(const std::string& line) {
    if (valueLine_) {
      valueLine_ = false;
      return std::nullopt;
    }
    std::optional<std::string> name = DataItemName(line);
    valueLine_ = name.has_value();
    return name;
  }
  void NextRecord() { valueLine_ = false; }

 private:
  bool valueLine_ = false;
};

}  // namespace

SdfFile::SdfFile(const std::string& path) : path_(path) {
  Refresh();
}

SdfFile::~SdfFile() = default;

const std::string& SdfFile::Path() const {
  return path_;
}

void SdfFile::Refresh() {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    int err = errno;
    reader_.reset();
    recordOffsets_.clear();
    recordLines_.clear();
    stamp_ = Stamp{};
    throw EInputError(
        path_, 0,
        err == ENOENT ? "File not found" : "Cannot open file: " + std::string(std::strerror(err)));
  }
  Stamp now;
  now.size = static_cast<std::uint64_t>(st.st_size);
  now.mtimeSec = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  now.mtimeNsec = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  now.inode = static_cast<std::uint64_t>(st.st_ino);
  now.device = static_cast<std::uint64_t>(st.st_dev);
  if (reader_ && now == stamp_)
    return;

  // A replaced file (written beside and renamed over) is another inode, so
  // the handle is opened afresh, not only the index rebuilt.
  reader_.reset();
  recordOffsets_.clear();
  recordLines_.clear();
  hasItem_.clear();
  reader_ = std::make_unique<TextFileReader>(path_);
  BuildIndex();
  stamp_ = now;
}

void SdfFile::BuildIndex() {
  TextFileReader& r = *reader_;
  r.Rewind();
  recordOffsets_.push_back(0);
  recordLines_.push_back(0);
  std::string line;
  textAfterEnd_ = 0;
  while (r.ReadLine(line)) {
    if (line == kRecordEnd) {
      recordOffsets_.push_back(r.Offset());
      recordLines_.push_back(r.LineNumber());
      textAfterEnd_ = 0;
    } else if (textAfterEnd_ == 0 && std::any_of(line.begin(), line.end(), [](char c) {
                 return static_cast<unsigned char>(c) > ' ';
               })) {
      textAfterEnd_ = r.LineNumber();
    }
  }
  lineCount_ = r.LineNumber();
}

std::int64_t SdfFile::TextAfterLastRecord() {
  Refresh();
  return textAfterEnd_;
}

std::int32_t SdfFile::RecordCount() {
  Refresh();
  return static_cast<std::int32_t>(recordOffsets_.size() - 1);
}

void SdfFile::ThrowNoRecord(std::int32_t n, const char* what) const {
  std::int32_t count = static_cast<std::int32_t>(recordOffsets_.size() - 1);
  throw EInputError(path_, lineCount_,
                    std::string("Cannot read the ") + what + " of compound " + std::to_string(n) +
                        ": the file has " + std::to_string(count) +
                        (count == 1 ? " record" : " records"));
}

TextFileReader& SdfFile::SeekRecord(std::int32_t n, const char* what) {
  Refresh();
  if (n < 1 || static_cast<size_t>(n) >= recordOffsets_.size())
    ThrowNoRecord(n, what);
  reader_->Seek(recordOffsets_[n - 1], recordLines_[n - 1]);
  return *reader_;
}

std::int64_t SdfFile::RecordFirstLine(std::int32_t n) {
  Refresh();
  if (n < 1 || static_cast<size_t>(n) >= recordOffsets_.size())
    ThrowNoRecord(n, "first line");
  return recordLines_[n - 1] + 1;
}

std::vector<std::string> SdfFile::ReadMolBlock(std::int32_t n) {
  TextFileReader& r = SeekRecord(n, "structure");
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line)) {
    // A record without its own "M  END" must not borrow the next record's
    // atoms: the block would mix two compounds.
    if (line == kRecordEnd) {
      throw EInputError(path_, r.LineNumber(),
                        "Compound " + std::to_string(n) +
                            ": \"$$$$\" found before the \"M  END\" line of its structure");
    }
    lines.push_back(line);
    if (line == kMolEnd)
      return lines;
  }
  throw EInputError(path_, r.LineNumber(),
                    "Compound " + std::to_string(n) +
                        ": the file ends before the \"M  END\" line of its structure");
}

std::vector<std::string> SdfFile::ReadRecord(std::int32_t n) {
  TextFileReader& r = SeekRecord(n, "record");
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line)) {
    lines.push_back(line);
    if (line == kRecordEnd)
      return lines;
  }
  // The index saw a "$$$$" line here; only a file changed under us gets here.
  throw EInputError(path_, r.LineNumber(),
                    "Compound " + std::to_string(n) + ": the file ends before its \"$$$$\" line");
}

PropertyValue SdfFile::ReadProperty(std::int32_t n, const std::string& name) {
  TextFileReader& r = SeekRecord(n, "property");
  DataItemWalk walk;
  std::string line;
  // The search ends with the record: a compound without the item has no
  // value, whatever later records hold.
  while (r.ReadLine(line) && line != kRecordEnd) {
    if (walk.Header(line) != name)
      continue;
    if (!r.ReadLine(line) || line == kRecordEnd)
      return PropertyValue();
    return PropertyValue::FromValueLine(line);
  }
  return PropertyValue();
}

bool SdfFile::HasDataItem(const std::string& name) {
  const std::int32_t records = RecordCount();
  if (auto known = hasItem_.find(name); known != hasItem_.end())
    return known->second;
  bool found = false;
  if (records > 0) {
    TextFileReader& r = SeekRecord(1, "data items");
    DataItemWalk walk;
    std::int32_t ended = 0;
    std::string line;
    while (!found && ended < records && r.ReadLine(line)) {
      if (line == kRecordEnd) {
        ++ended;
        walk.NextRecord();
      } else {
        found = walk.Header(line) == name;
      }
    }
  }
  hasItem_.emplace(name, found);
  return found;
}

std::vector<std::string> Available_PROP(const std::string& fileName) {
  std::vector<std::string> names;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec))
    return names;
  TextFileReader r(fileName);
  DataItemWalk walk;
  std::string line;
  while (r.ReadLine(line) && line != kRecordEnd) {
    if (std::optional<std::string> name = walk.Header(line))
      names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace korvane
