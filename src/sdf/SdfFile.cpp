/*
 * Gives access to any record of an SD file by its 1-based number, through an index of byte offsets
 * and line numbers made in one pass. The reads first call Refresh(), which rebuilds the index when
 * the file on disk has changed, then move the one reader to the record's start. Most of them parse
 * into the shared record_, so each call overwrites what the last one left there, and calls on one
 * object must not overlap. Available_PROP stands apart, with a reader of its own.
 */
#include "sdf/SdfFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/EInputError.h"
#include "sdf/SdfRecordRules.h"

namespace korvane {

namespace {

// The value lines of item `name` among the items, or null when there is none.
const std::span<const std::string>* FindItem(
    const std::vector<SdfRecord::DataItem>& items, const std::string& name) {
  // The first item of that name wins. The result points into `items`, so the caller must keep that
  // vector alive while using it.
  for (const SdfRecord::DataItem& item : items) {
    if (item.Name == name)
      return &item.Values;
  }
  return nullptr;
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
    // Saved at once, as the calls below may change errno.
    int err = errno;
    // Without a reader, the next successful stat cannot take the early return, so the file is
    // opened and indexed again.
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
  // The remembered answers of HasDataItem were about the old content.
  hasItem_.clear();
  reader_ = std::make_unique<SdfRecordReader>(path_, SdfRecordReader::Mode::Skip);
  BuildIndex();
  // Set last: when opening or indexing throws, the new stamp is not recorded, and a half-made
  // index does not pass for current.
  stamp_ = now;
}

void SdfFile::BuildIndex() {
  SdfRecordReader& r = *reader_;
  r.Seek(0, 0, 1);
  r.SetKeep(SdfRecordReader::Keep::None);
  // The index holds one entry more than there are records: entry n - 1 is the start of record n,
  // and the last entry is the end of the last closed record. Three records give four entries. The
  // line entries count the lines before each start, hence 0 here.
  recordOffsets_.push_back(0);
  recordLines_.push_back(0);
  textAfterEnd_ = 0;
  // Damaged records are indexed too: each is refused when it is read.
  while (r.Next(record_)) {
    // A record without its end line gets no entry and no number; only its line is kept, for
    // TextAfterLastRecord.
    if (record_.Problem == SdfRecord::Damage::Unclosed) {
      textAfterEnd_ = record_.ProblemLine;
      break;
    }
    recordOffsets_.push_back(r.Offset());
    recordLines_.push_back(r.LineNumber());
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

// Leaves compound n in record_ without judging its damage, which is up to the caller: ReadMolBlock
// refuses any, ReadRecord only an unclosed record, and ReadProperty does not check.
void SdfFile::ReadIndexed(std::int32_t n, const char* what, SdfRecordReader::Keep keep) {
  Refresh();
  // Since the index has one extra entry, its size is itself out of range: with three records it is
  // 4, and n may be 1 to 3.
  if (n < 1 || static_cast<size_t>(n) >= recordOffsets_.size())
    ThrowNoRecord(n, what);
  // The line number goes along with the offset, so that errors name lines of the file, not of the
  // record.
  reader_->Seek(recordOffsets_[n - 1], recordLines_[n - 1], n);
  reader_->SetKeep(keep);
  // The index saw a "$$$$" line here; only a file changed under us ends
  // before it.
  if (!reader_->Next(record_)) {
    throw EInputError(path_, reader_->LineNumber(),
                      "Compound " + std::to_string(n) + ": the file ends before its \"$$$$\" line");
  }
}

std::int64_t SdfFile::RecordFirstLine(std::int32_t n) {
  Refresh();
  if (n < 1 || static_cast<size_t>(n) >= recordOffsets_.size())
    ThrowNoRecord(n, "first line");
  return recordLines_[n - 1] + 1;
}

std::vector<std::string> SdfFile::ReadMolBlock(std::int32_t n) {
  ReadIndexed(n, "structure", SdfRecordReader::Keep::MolBlock);
  // A record without the end of its block must not borrow the next record's
  // atoms: the block would mix two compounds.
  if (record_.Problem != SdfRecord::Damage::None)
    throw reader_->ErrorOf(record_);
  // Copied out, because the next read reuses record_.
  return {record_.Mol().begin(), record_.Mol().end()};
}

std::string SdfFile::ReadTitle(std::int32_t n) {
  Refresh();
  if (n < 1 || static_cast<size_t>(n) >= recordOffsets_.size())
    ThrowNoRecord(n, "title");
  reader_->Seek(recordOffsets_[n - 1], recordLines_[n - 1], n);
  std::string title;
  if (!reader_->ReadTitle(title)) {
    throw EInputError(path_, reader_->LineNumber(),
                      "Compound " + std::to_string(n) + ": the file ends before its \"$$$$\" line");
  }
  return title;
}

std::vector<std::string> SdfFile::ReadRecord(std::int32_t n) {
  ReadIndexed(n, "record", SdfRecordReader::Keep::Record);
  if (record_.Problem == SdfRecord::Damage::Unclosed) {
    throw EInputError(path_, reader_->LineNumber(),
                      "Compound " + std::to_string(n) + ": the file ends before its \"$$$$\" line");
  }
  std::vector<std::string> lines(record_.Lines().begin(), record_.Lines().end());
  // The end line is added so that the returned lines form a closed record.
  lines.emplace_back(kSdfRecordEnd);
  return lines;
}

PropertyValue SdfFile::ReadProperty(std::int32_t n, const std::string& name) {
  ReadIndexed(n, "property", SdfRecordReader::Keep::Record);
  // The search ends with the record: a compound without the item has no
  // value, whatever later records hold.
  const std::vector<SdfRecord::DataItem> items = record_.DataItems();
  const std::span<const std::string>* values = FindItem(items, name);
  // An item with a header but no value line counts as missing, like an absent item. Of several
  // value lines, only the first is used.
  if (!values || values->empty())
    return PropertyValue();
  return PropertyValue::FromValueLine(values->front());
}

bool SdfFile::HasDataItem(const std::string& name) {
  // Must come before the lookup: RecordCount() refreshes, and that empties hasItem_ when the file
  // has changed.
  const std::int32_t records = RecordCount();
  if (auto known = hasItem_.find(name); known != hasItem_.end())
    return known->second;
  bool found = false;
  if (records > 0) {
    reader_->Seek(0, 0, 1);
    reader_->SetKeep(SdfRecordReader::Keep::Record);
    // Stops at the first record that has the item. The bound keeps out text after the last closed
    // record, which is no compound.
    for (std::int32_t n = 1; !found && n <= records && reader_->Next(record_); ++n)
      found = FindItem(record_.DataItems(), name) != nullptr;
  }
  // A "no" is remembered as well, so asking again for a mistyped name does not scan the file
  // again.
  hasItem_.emplace(name, found);
  return found;
}

std::vector<std::string> Available_PROP(const std::string& fileName) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code argument, a missing path or a folder gives an empty list instead of an
  // exception.
  if (!std::filesystem::is_regular_file(fileName, ec))
    return names;
  SdfRecordReader reader(fileName, SdfRecordReader::Mode::Skip);
  SdfRecord first;
  // Without any "$$$$" line the whole file is the first record.
  if (reader.Next(first)) {
    for (SdfRecord::DataItem& item : first.DataItems())
      names.push_back(std::move(item.Name));
  }
  return names;
}

}  // namespace korvane
