/*
 * Gives access by number to the records of an SDF file through an index of where each one starts.
 * Apart from Path, the public methods first call Refresh, directly or through SeekRecord, which
 * rebuilds the index when the file on disk has changed. The Read methods then position the one
 * shared reader and read forward line by line, so each call moves it. Available_PROP stands apart:
 * it opens its own reader and lists the item names of the first record.
 */
#include "descriptors/SdfFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/EInputError.h"
#include "core/NumberText.h"
#include "core/TextFileReader.h"

namespace korvane {

namespace {

constexpr const char* kRecordEnd = "$$$$";
constexpr const char* kMolEnd = "M  END";
constexpr const char* kWrongValue = "ERROR : wrong property value in the SDF file.";

// A line shorter than four characters, even an empty one, simply compares unequal.
bool IsDataHeader(const std::string& line) {
  return line.compare(0, 4, ">  <") == 0;
}

// Control characters count as blanks too. The unsigned cast keeps bytes from 128 up, which may be
// negative as char, from being cut off.
std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
    --e;
  return text.substr(b, e - b);
}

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
    // Saved at once, because the clean-up below may change errno.
    int err = errno;
    // Without a reader the next call cannot take the early return, so a file that comes back is
    // indexed again even if its stamp is the same.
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
  reader_ = std::make_unique<TextFileReader>(path_);
  BuildIndex();
  // Stored last, but taken before the file was read: a change of size or time during indexing
  // shows up as a difference at the next call.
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
      // Cleared at each record end, so after the loop it names the first non-blank line behind the
      // last "$$$$", or 0 if there is none.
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
  // The index has one entry more than there are records, so with two records n = 3 is refused.
  // Testing n < 1 first keeps a negative n out of the cast.
  if (n < 1 || static_cast<size_t>(n) >= recordOffsets_.size())
    ThrowNoRecord(n, what);
  // The line count goes along with the offset, so line numbers in later errors are those of the
  // whole file.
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
    // The "M  END" line itself is part of the result.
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

double SdfFile::ReadProperty(std::int32_t n, const std::string& name, double previous,
                             MessageSink& messages) {
  TextFileReader& r = SeekRecord(n, "property");
  // The closing ">" keeps a name from matching a longer one that begins with it. The header may
  // stand anywhere in the line.
  const std::string header = ">  <" + name + ">";
  std::string line;
  // The search does not stop at the end of the record: a compound without the
  // item takes the value of the next record that has it, as files written by
  // earlier versions were read.
  bool found = false;
  while (r.ReadLine(line)) {
    if (line.find(header) != std::string::npos) {
      found = true;
      break;
    }
  }
  if (!found) {
    throw EInputError(
        path_, r.LineNumber(),
        "No data item <" + name + "> in compound " + std::to_string(n) + " or any later record");
  }
  long long headerLine = r.LineNumber();
  if (!r.ReadLine(line)) {
    throw EInputError(path_, headerLine,
                      "Data item <" + name + "> (compound " + std::to_string(n) +
                          "): the file ends before its value line");
  }
  // Tested before trimming: exactly these three forms mean that the compound has no value.
  if (line.empty() || line == "-" || line == " ")
    return kMissingValue;

  std::string text = Trimmed(line);
  // A decimal comma is accepted: "1,5" is read as 1.5.
  for (char& c : text) {
    if (c == ',')
      c = '.';
  }
  if (auto v = TryStrToFloat(text))
    return *v;
  // An unreadable number does not stop the reading: the user is told, and the caller gets back the
  // `previous` it passed in.
  messages.Show(MessageSink::Kind::Information, "", kWrongValue);
  return previous;
}

std::vector<std::string> Available_PROP(const std::string& fileName) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a path that is missing or cannot be examined gives an empty list instead
  // of an exception.
  if (!std::filesystem::is_regular_file(fileName, ec))
    return names;
  TextFileReader r(fileName);
  std::string line;
  while (r.ReadLine(line)) {
    // Items that occur only in later records are not listed.
    if (line == kRecordEnd)
      break;
    if (!IsDataHeader(line))
      continue;
    // No closing ">" gives an empty name, as the names were always taken.
    size_t close = line.find('>', 4);
    // For ">  <LogP>" the closing bracket is at 8, so four characters from position 4 are taken.
    // Names keep file order, and a repeated item is listed again.
    names.push_back(close == std::string::npos ? std::string() : line.substr(4, close - 4));
  }
  return names;
}

}  // namespace korvane
