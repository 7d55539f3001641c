// A stored collection in an SQLite file.
#include "analysis/CollectionIndex.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "core/ChunkedWork.h"
#include "core/EInputError.h"
#include "core/FilePaths.h"
#include "core/TemporaryPaths.h"
#include "core/ThreadCount.h"

namespace korvane {

namespace {

// Write stores this text and the constructor compares it whole. A change to the tables or to the
// row coding needs another text here, or files in the former layout would be opened and misread.
constexpr const char* kFormat = "KORVANE/Duplicates collection index 1";

// One prepared statement, finalized when it goes.
class Statement {
 public:
  // The database must stay open as long as the statement lives, and sqlite3_close refuses while
  // one is unfinalized. That is why statements sit in inner blocks that end before the database is
  // closed.
  Statement(sqlite3* db, const std::string& path, const char* sql) : db_(db), path_(path) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      Fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalize the same handle a second time.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(int i, std::int64_t v) { Check(sqlite3_bind_int64(stmt_, i, v)); }
  void Bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT has SQLite take its own copy, so `v` may be a temporary that is gone before
    // Step. Parameters count from 1, while the result columns read by Int and Text count from 0.
    Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  void BindBlob(int i, const std::string& v) {
    Check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  void BindNull(int i) { Check(sqlite3_bind_null(stmt_, i)); }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
      return true;
    // An INSERT gives no row and so returns false after success, which is why the inserting code
    // ignores the result; errors leave by exception.
    if (rc != SQLITE_DONE)
      Fail();
    return false;
  }
  void Reset() {
    // A statement that has been stepped must be reset before new values can be bound. The return
    // code is ignored because it only repeats an error of the last step, which Step has already
    // thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int i) const { return sqlite3_column_int64(stmt_, i); }
  std::string Text(int i) const {
    // The bytes are fetched before their length, so that the length belongs to the form just
    // returned. SQLite gives a null pointer for NULL and for a blob of no bytes, and both become
    // an empty string here.
    const void* p = sqlite3_column_blob(stmt_, i);
    const int n = sqlite3_column_bytes(stmt_, i);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
  }
  bool IsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK)
      Fail();
  }
  [[noreturn]] void Fail() const {
    throw EInputError(path_, 0, std::string("not a readable collection index (") +
                                    sqlite3_errmsg(db_) + ")");
  }
  sqlite3* db_;
  std::string path_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const std::string& path, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is allocated by SQLite, so it is copied and freed before the throw.
    std::string text = error ? error : "unknown error";
    sqlite3_free(error);
    throw EInputError(path, 0, "cannot write the collection index (" + text + ")");
  }
}

sqlite3* OpenDb(const std::string& path, bool write) {
  sqlite3* db = nullptr;
  const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails: it holds the message and still
    // has to be closed. Only when memory runs out is it null, which sqlite3_close accepts.
    std::string text = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw EInputError(path, 0, "cannot open the collection index (" + text + ")");
  }
  return db;
}

// Closes a database and makes its file durable before it is renamed.
void CloseDurably(sqlite3* db, const std::string& path) {
  if (sqlite3_close(db) != SQLITE_OK)
    throw EInputError(path, 0, "cannot finish writing the collection index");
  // The indexes are written with synchronous=OFF, so SQLite itself has not forced anything to
  // disk. Without this fsync a power failure after the rename could leave the final name on
  // incomplete data.
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0) {
    if (fd >= 0)
      ::close(fd);
    throw EInputError(path, 0, "cannot finish writing the collection index");
  }
  ::close(fd);
}

// Counts as LEB128 pairs (column gap, count): a few hundred bytes a record.
void AppendVarint(std::string& out, std::uint64_t v) {
  // Seven bits go out at a time, lowest first, and the high bit says that more follow: 300 becomes
  // the bytes AC 02.
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Cells (3, 1) and (10, 2) are stored as 3 1 7 2. The columns must ascend from 1 or more, so that
// every gap is at least 1 as DecodeRow demands. A row without cells gives no bytes.
std::string EncodeRow(PackedRow row) {
  std::string out;
  std::int32_t previous = 0;
  for (const SparseCell c : row) {
    AppendVarint(out, static_cast<std::uint64_t>(c.Column - previous));
    AppendVarint(out, static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.Count)));
    previous = c.Column;
  }
  return out;
}

// The cells of a stored row; false when the bytes are no such row.
bool DecodeRow(const std::string& bytes, std::int32_t columns, std::vector<SparseCell>& cells) {
  // When the result is false, `cells` may hold the cells read up to the bad place, so callers must
  // not use them.
  cells.clear();
  std::size_t at = 0;
  auto next = [&](std::uint64_t& v) {
    v = 0;
    // Ten bytes at most make up a 64-bit number. Bytes that end inside a number, or a longer run
    // of continued bytes, count as damage.
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= bytes.size())
        return false;
      const auto b = static_cast<std::uint8_t>(bytes[at++]);
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0)
        return true;
    }
    return false;
  };
  std::int64_t column = 0;
  while (at < bytes.size()) {
    std::uint64_t gap = 0, count = 0;
    // EncodeRow makes no zero gap for ascending columns, so a zero means a repeated column or
    // damaged bytes. The upper limit keeps the count within the 32-bit cell.
    if (!next(gap) || !next(count) || gap == 0 || count == 0 || count > 0x7FFFFFFF)
      return false;
    column += static_cast<std::int64_t>(gap);
    if (column > columns)
      return false;
    cells.push_back({static_cast<std::int32_t>(column), static_cast<std::int32_t>(count)});
  }
  return true;
}

// `key` may be NULL, which marks a skipped record. The index on it is not made here, because Write
// adds it after the rows are in.
const char* kSchema =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE fragments(col INTEGER PRIMARY KEY, text TEXT NOT NULL);"
    "CREATE TABLE sources(id INTEGER PRIMARY KEY, path TEXT NOT NULL, size INTEGER NOT NULL,"
    " mtime_ns INTEGER NOT NULL, ends_hash TEXT NOT NULL, records INTEGER NOT NULL);"
    "CREATE TABLE records(id INTEGER PRIMARY KEY, source INTEGER NOT NULL,"
    " offset INTEGER NOT NULL, title TEXT NOT NULL, key TEXT, counts BLOB NOT NULL);";

// Adds columns from `firstColumn`, sources from `firstSource` and the
// records of `rows` numbered from `firstRecord`, in one transaction.
void Insert(sqlite3* db, const std::string& path, const CollectionRows& rows,
            std::int32_t firstColumn, std::size_t firstSource, std::int64_t firstRecord,
            ProgressSink& progress) {
  // One transaction holds all the rows; otherwise SQLite would commit after each INSERT, which is
  // far slower.
  Exec(db, path, "BEGIN");
  {
    Statement column(db, path, "INSERT INTO fragments(col, text) VALUES (?, ?)");
    // Columns are numbered from 1 but `firstSource` is an index from 0. Extending a file of 40
    // columns and 2 sources starts at column 41 and at sources[2], which gets id 3.
    for (std::int32_t k = firstColumn; k <= rows.columns.Count(); ++k) {
      column.Bind(1, k);
      column.Bind(2, rows.columns.Name(k));
      column.Step();
      column.Reset();
    }
    Statement source(db, path,
                     "INSERT INTO sources(id, path, size, mtime_ns, ends_hash, records) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    for (std::size_t i = firstSource; i < rows.sources.size(); ++i) {
      const CollectionRows::Source& s = rows.sources[i];
      source.Bind(1, static_cast<std::int64_t>(i) + 1);
      source.Bind(2, s.path);
      source.Bind(3, s.stamp.size);
      source.Bind(4, s.stamp.modifiedNs);
      source.Bind(5, s.stamp.hash);
      source.Bind(6, s.records);
      source.Step();
      source.Reset();
    }
    // Worked out once before the threads start, which then only read it.
    const std::vector<std::int32_t> order = rows.columns.ByteOrder();
    Statement record(db, path,
                     "INSERT INTO records(id, source, offset, title, key, counts) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    // Keys and stored rows are made on every core a batch at a time; the
    // database then takes the batch on this thread.
    constexpr std::int32_t kBatch = 1 << 15;
    // Working by batches keeps just one batch of keys and rows in memory beside the collection
    // itself, and leaves the SQLite connection to a single thread.
    std::vector<std::string> keys, blobs;
    for (std::int32_t from = 0; from < rows.Count(); from += kBatch) {
      const std::int32_t to = std::min(rows.Count(), from + kBatch);
      // Assigning anew gives each record its own slot before the threads start and clears the keys
      // of the previous batch.
      keys.assign(static_cast<std::size_t>(to - from), std::string());
      blobs.assign(static_cast<std::size_t>(to - from), std::string());
      RunChunked(
          to - from, 1024, ThreadCount(0), [](int) { return 0; },
          [&](int, std::int64_t begin, std::int64_t end) {
            for (std::int64_t i = begin; i < end; ++i) {
              // i counts within the batch: in the batch that starts at 32768, i = 5 is record
              // 32773. Each i writes only its own two slots, so no lock is needed.
              const std::int32_t r = from + static_cast<std::int32_t>(i);
              const PackedRow row = rows.rows.Row(r);
              if (!rows.records[static_cast<std::size_t>(r)].skipped)
                keys[static_cast<std::size_t>(i)] = rows.columns.KeyOf(row, order);
              blobs[static_cast<std::size_t>(i)] = EncodeRow(row);
            }
          },
          [](std::int64_t, std::int64_t) {});
      for (std::int32_t r = from; r < to; ++r) {
        const CollectionRows::Record& rec = rows.records[static_cast<std::size_t>(r)];
        // r counts from 0 in `rows`, so the first new record gets firstRecord itself.
        record.Bind(1, firstRecord + r);
        // Sources count from 0 in memory and from 1 in the file; Load and RecordAt take the 1 off
        // again.
        record.Bind(2, rec.source + 1);
        record.Bind(3, static_cast<std::int64_t>(rec.offset));
        record.Bind(4, rec.title);
        // NULL and not an empty text, because `key = ?` never matches NULL in SQL: a skipped
        // record can then never be found by RecordsWithKey.
        if (rec.skipped)
          record.BindNull(5);
        else
          record.Bind(5, keys[static_cast<std::size_t>(r - from)]);
        record.BindBlob(6, blobs[static_cast<std::size_t>(r - from)]);
        record.Step();
        record.Reset();
      }
      // Multiplied in 64 bits, since `to` times 100 passes the 32-bit range above about 21 million
      // records.
      progress.Step(static_cast<int>(static_cast<std::int64_t>(to) * 100 / rows.Count()));
    }
  }
  Exec(db, path, "COMMIT");
}

// A temporary name beside `out`, registered for removal on a signal.
std::pair<std::string, int> TemporaryBeside(const std::string& out) {
  // The name lies in the same directory as `out` and so on the same file system, without which
  // rename could not put the file in place.
  std::string temporary = out + ".tmp-" + TemporaryPaths::RandomSuffix();
  // The number returned must go to TemporaryPaths::Drop on every way out, as Write and Append do.
  return {temporary, TemporaryPaths::Add(temporary.c_str(), false)};
}

void RenameInto(const std::string& temporary, const std::string& out) {
  // On POSIX systems rename replaces an existing file in one step: others find either the old
  // index or the whole new one, and a reader that has the old one open keeps it.
  if (std::rename(temporary.c_str(), out.c_str()) != 0)
    throw EInputError(out, 0, std::string("cannot write the file: ") + std::strerror(errno));
}

}  // namespace

bool CollectionIndex::LooksLikeIndex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The SQLite header is 15 characters and a zero byte, and comparing 16 bytes takes in the
  // literal's own terminator. A file shorter than that is no index. Any SQLite database passes, so
  // the constructor checks the format text as well.
  char header[16] = {};
  if (!in.read(header, sizeof header))
    return false;
  return std::memcmp(header, "SQLite format 3", 16) == 0;
}

void CollectionIndex::Write(const std::string& out, const CollectionRows& rows,
                            const std::string& program, ProgressSink& progress) {
  // Everything is built under the temporary name and renamed at the end, so a failure or a cancel
  // before that leaves an existing `out` as it was.
  auto [temporary, slot] = TemporaryBeside(out);
  try {
    sqlite3* db = OpenDb(temporary, true);
    try {
      // Without a journal a failed transaction cannot be rolled back. That is acceptable because
      // this is a temporary file, which is removed on failure, and CloseDurably does the syncing
      // once at the end.
      Exec(db, temporary, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;");
      Exec(db, temporary, kSchema);
      {
        Statement meta(db, temporary, "INSERT INTO meta(name, value) VALUES (?, ?)");
        const std::pair<const char*, std::string> values[] = {
            {"format", kFormat},
            {"program", program},
            {"level", std::string(MatchingLevelWord(rows.level))}};
        for (const auto& [name, value] : values) {
          meta.Bind(1, std::string(name));
          meta.Bind(2, value);
          meta.Step();
          meta.Reset();
        }
      }
      Insert(db, temporary, rows, 1, 0, 1, progress);
      // Building the index over the finished table takes one sort, where keeping it up to date
      // during the inserts would cost work for each record.
      Exec(db, temporary, "CREATE INDEX records_key ON records(key)");
    } catch (...) {
      // Only this block closes the handle after an error. CloseDurably stays outside it, or a
      // failure there could lead to closing the database twice.
      sqlite3_close(db);
      throw;
    }
    CloseDurably(db, temporary);
    RenameInto(temporary, out);
  } catch (...) {
    // The file is removed before its registration is dropped, so a signal between the two steps
    // still finds the name on the list.
    std::remove(temporary.c_str());
    TemporaryPaths::Drop(slot);
    throw;
  }
  TemporaryPaths::Drop(slot);
}

// `rows` must hold the stored columns and sources first, in their stored order, followed by the
// new ones, but only the new records. The meta rows are kept as they are, so `rows` must also
// match the program and level named there.
void CollectionIndex::Append(const std::string& path, const CollectionRows& rows,
                             ProgressSink& progress) {
  std::int32_t columns = 0;
  std::size_t sources = 0;
  std::int32_t records = 0;
  {
    // Opening the index checks its format and record numbering, and Header its columns and
    // sources, before anything is copied. The block closes it again before the copy starts.
    const CollectionIndex index(path);
    columns = index.Header().columns.Count();
    sources = index.Header().sources.size();
    records = index.RecordCount();
  }
  auto [temporary, slot] = TemporaryBeside(path);
  try {
    {
      std::ifstream in(path, std::ios::binary);
      std::ofstream copy(temporary, std::ios::binary | std::ios::trunc);
      copy << in.rdbuf();
      // Flushed before the test so that a late write error, such as a full disk, shows in the
      // stream's state.
      copy.flush();
      if (!in || !copy)
        throw EInputError(temporary, 0, "cannot copy the collection index to extend it");
    }
    sqlite3* db = OpenDb(temporary, true);
    try {
      Exec(db, temporary, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536;");
      // The numbers go on from the stored ones: after 1000 records the first new one is 1001. The
      // index on `key` came along with the copy, and SQLite extends it with each insert.
      Insert(db, temporary, rows, columns + 1, sources, std::int64_t{records} + 1, progress);
    } catch (...) {
      sqlite3_close(db);
      throw;
    }
    CloseDurably(db, temporary);
    RenameInto(temporary, path);
  } catch (...) {
    std::remove(temporary.c_str());
    TemporaryPaths::Drop(slot);
    throw;
  }
  TemporaryPaths::Drop(slot);
}

CollectionIndex::CollectionIndex(const std::string& path) : path_(path) {
  // SQLite opens lazily and would accept a file of another kind until the first read, so the
  // header is looked at first to give a clear message.
  if (!LooksLikeIndex(path))
    throw EInputError(path, 0, "not a collection index (no SQLite header)");
  db_ = OpenDb(path, false);
  try {
    std::string format, level;
    Statement meta(db_, path_, "SELECT name, value FROM meta");
    while (meta.Step()) {
      const std::string name = meta.Text(0);
      if (name == "format")
        format = meta.Text(1);
      else if (name == "program")
        program_ = meta.Text(1);
      else if (name == "level")
        level = meta.Text(1);
    }
    // A file without a format row leaves the text empty and is refused here too.
    if (format != kFormat)
      throw EInputError(path_, 0,
                        "not a collection index of this program (format '" + format + "')");
    const std::optional<MatchingLevel> known = MatchingLevelFromWord(level);
    if (!known)
      throw EInputError(path_, 0, "the collection index names an unknown level '" + level + "'");
    level_ = *known;
    // Ids are unique, so a gap shows as a maximum above the count: ids 1, 2 and 4 give 3 and 4. An
    // empty table gives 0 for both and is accepted. Load checks each id on its own.
    Statement count(db_, path_, "SELECT count(*), coalesce(max(id), 0) FROM records");
    count.Step();
    if (count.Int(0) != count.Int(1) || count.Int(0) > 0x7FFFFFFF)
      throw EInputError(path_, 0, "the collection index's records are not numbered 1 to " +
                                      std::to_string(count.Int(0)));
    records_ = static_cast<std::int32_t>(count.Int(0));
  } catch (...) {
    // A constructor that throws gets no destructor call, so the handle is closed here. The
    // statements above are already finalized by then, as they belong to the try block.
    sqlite3_close(db_);
    throw;
  }
}

// The statements are locals of the methods, so none is still open here to make SQLite refuse the
// close.
CollectionIndex::~CollectionIndex() { sqlite3_close(db_); }

void CollectionIndex::CheckFits(const std::string& program, MatchingLevel level) const {
  // The program text is compared whole, so any difference in it, however small, asks for a new
  // index.
  if (program_ != program) {
    throw EInputError(path_, 0,
                      "the collection index was made by " + program_ + ", this is " + program +
                          ": its fragment counts may differ; make it again with korvane-dupes "
                          "index");
  }
  if (level_ != level) {
    throw EInputError(path_, 0,
                      "the collection index holds the " + std::string(MatchingLevelName(level_)) +
                          " level, the check asks for the " +
                          std::string(MatchingLevelName(level)) + " level (give --" +
                          std::string(MatchingLevelWord(level_)) + ", or index again)");
  }
}

void CollectionIndex::CheckSources() const {
  // Binding the loop to a member of the returned object keeps that whole object alive until the
  // loop ends. The check stops at the first source that is missing or changed.
  for (const CollectionRows::Source& s : Header().sources) {
    SourceStamp now;
    try {
      now = SourceStamp::Of(s.path);
    } catch (const EInputError&) {
      throw EInputError(s.path, 0,
                        "this source of the collection index " + path_ +
                            " cannot be read; index the collection again");
    }
    const std::string difference = s.stamp.DifferenceTo(now);
    // An empty text means that the stamps agree; otherwise it says what differs and goes into the
    // message.
    if (!difference.empty()) {
      throw EInputError(s.path, 0,
                        "this source of the collection index " + path_ + " has changed since it "
                            "was indexed (" + difference + "); index the collection again");
    }
  }
}

CollectionRows CollectionIndex::Header() const {
  CollectionRows rows(level_);
  Statement fragments(db_, path_, "SELECT col, text FROM fragments ORDER BY col");
  while (fragments.Step()) {
    const std::int64_t col = fragments.Int(0);
    // ColumnOf gives a text its column number, so a repeated text returns its earlier number: if
    // columns 1 and 2 held the same fragment, the second would give 1 and be refused. The first
    // test catches gaps in the numbering.
    if (col != rows.columns.Count() + 1 || rows.columns.ColumnOf(fragments.Text(1)) != col)
      throw EInputError(path_, 0, "the collection index's fragment column " +
                                      std::to_string(col) + " is out of order or repeated");
  }
  Statement sources(db_, path_,
                    "SELECT id, path, size, mtime_ns, ends_hash, records FROM sources ORDER BY id");
  while (sources.Step()) {
    // Records name their source by id, and id - 1 is used as the index into this vector, so a gap
    // would tie records to the wrong file.
    if (sources.Int(0) != static_cast<std::int64_t>(rows.sources.size()) + 1)
      throw EInputError(path_, 0, "the collection index's sources are not numbered from 1");
    CollectionRows::Source s;
    s.path = sources.Text(1);
    s.stamp.size = sources.Int(2);
    s.stamp.modifiedNs = sources.Int(3);
    s.stamp.hash = sources.Text(4);
    s.records = static_cast<std::int32_t>(sources.Int(5));
    rows.sources.push_back(std::move(s));
  }
  return rows;
}

CollectionRows CollectionIndex::Load(ProgressSink& progress) const {
  CollectionRows rows = Header();
  rows.records.reserve(static_cast<std::size_t>(records_));
  // Only whether the key is NULL is asked for, which spares reading every key text into memory
  // just to fill `skipped`.
  Statement records(db_, path_,
                    "SELECT id, source, offset, title, key IS NULL, counts FROM records ORDER BY id");
  std::vector<SparseCell> cells;
  const auto sources = static_cast<std::int64_t>(rows.sources.size());
  while (records.Step()) {
    const std::int64_t id = records.Int(0);
    const std::int64_t source = records.Int(1);
    // The source is checked against the list because it becomes an index into it, and the ids must
    // run without a gap because a record's place in the vectors is its id less 1.
    if (id != rows.Count() + 1 || source < 1 || source > sources ||
        !DecodeRow(records.Text(5), rows.columns.Count(), cells))
      throw EInputError(path_, 0, "record " + std::to_string(id) +
                                      " of the collection index is damaged");
    CollectionRows::Record r;
    r.source = static_cast<std::int32_t>(source - 1);
    r.offset = static_cast<std::uint64_t>(records.Int(2));
    r.title = records.Text(3);
    r.skipped = records.Int(4) != 0;
    // The record and its row are appended together, so the same index finds both.
    rows.records.push_back(std::move(r));
    rows.rows.Append(cells);
    // Steps once every 16384 records, so a small collection loads without a step.
    if ((id & 0x3FFF) == 0 && records_ > 0)
      progress.Step(static_cast<int>(id * 100 / records_));
  }
  return rows;
}

std::vector<std::int32_t> CollectionIndex::RecordsWithKey(const std::string& key) const {
  // The bytes must match exactly, so `key` has to be built as Insert builds it, with KeyOf over
  // the same columns and order. The index made by Write spares a scan of the table, and no match
  // gives an empty list.
  Statement find(db_, path_, "SELECT id FROM records WHERE key = ? ORDER BY id");
  find.Bind(1, key);
  std::vector<std::int32_t> found;
  while (find.Step())
    found.push_back(static_cast<std::int32_t>(find.Int(0)));
  return found;
}

CollectionRows::Record CollectionIndex::RecordAt(std::int32_t m) const {
  Statement find(db_, path_, "SELECT source, offset, title, key IS NULL FROM records WHERE id = ?");
  // `m` counts from 1 as in the file, while the source in the result counts from 0, ready for
  // SourcePath.
  find.Bind(1, m);
  if (!find.Step())
    throw EInputError(path_, 0, "the collection index has no record " + std::to_string(m));
  CollectionRows::Record r;
  r.source = static_cast<std::int32_t>(find.Int(0) - 1);
  r.offset = static_cast<std::uint64_t>(find.Int(1));
  r.title = find.Text(2);
  r.skipped = find.Int(3) != 0;
  return r;
}

std::string CollectionIndex::SourcePath(std::int32_t source) const {
  Statement find(db_, path_, "SELECT path FROM sources WHERE id = ?");
  // Takes the source as a Record holds it: source 0 is the row with id 1. Widened before the
  // addition, so that the largest 32-bit number cannot overflow here.
  find.Bind(1, std::int64_t{source} + 1);
  if (!find.Step())
    throw EInputError(path_, 0, "the collection index has no source " + std::to_string(source + 1));
  return find.Text(0);
}

}  // namespace korvane
