/*
 * Gives a run a private folder and turns inputs that cannot be reread into plain files inside it.
 * Spool decides whether a copy is needed, opens both ends and lets CopyInput move the bytes,
 * inflating gzip data on the way. CopyInput feeds SpoolSink, which checks each block before
 * writing it. The folder is made by the first call of Path, directly or through File, and paths
 * are registered with TemporaryPaths before they are created, so a signal can clean them up too.
 */
#include "core/WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <zlib.h>

#include "core/EInputError.h"
#include "core/TextContent.h"
#include "core/TemporaryPaths.h"

namespace korvane {

namespace {

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  std::string root = tmp && *tmp ? tmp : "/tmp";
  // "/var/tmp//" becomes "/var/tmp", while a bare "/" is kept.
  while (root.size() > 1 && root.back() == '/')
    root.pop_back();
  return root;
}

}  // namespace

// A file that cannot be opened or has fewer than two bytes counts as not gzip. Spool then returns
// a regular file's path unchanged, and the error is left to whoever reads it.
bool IsGzipFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  unsigned char magic[2] = {0, 0};
  const bool gzip = ::read(fd, magic, 2) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
  ::close(fd);
  return gzip;
}

std::string WithoutGzipExt(const std::string& path) {
  // A name that is just ".gz" stays whole, as nothing would be left of it.
  if (path.size() > 3) {
    const std::string tail = path.substr(path.size() - 3);
    if (tail == ".gz" || tail == ".GZ" || tail == ".Gz" || tail == ".gZ")
      return path.substr(0, path.size() - 3);
  }
  return path;
}

bool IsOneTimeStream(const std::string& path) {
  if (path == "-")
    return true;
  struct stat st {};
  // A path that does not exist gives false, so it is not taken for a stream.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

WorkFolder::~WorkFolder() {
  if (!path_.empty()) {
    std::error_code ec;
    // The error code form keeps the destructor from throwing. The slots are dropped after the
    // removal, so a signal in the middle of it still finds the paths registered.
    std::filesystem::remove_all(path_, ec);
  }
  for (int slot : slots_)
    TemporaryPaths::Drop(slot);
}

const std::string& WorkFolder::Path() {
  for (int attempt = 0; path_.empty(); ++attempt) {
    const std::string folder = TempRoot() + "/korvane-dupes." + TemporaryPaths::RandomSuffix();
    const int slot = TemporaryPaths::Add(folder.c_str(), true);
    // mkdir fails on an existing name, so the folder is one this call created; a taken name leads
    // to a new suffix, up to 101 tries.
    if (::mkdir(folder.c_str(), 0700) == 0) {
      path_ = folder;
      slots_.push_back(slot);
      break;
    }
    // Saved before Drop, which might change errno.
    const int err = errno;
    TemporaryPaths::Drop(slot);
    if (err != EEXIST || attempt >= 100) {
      throw EInputError(TempRoot(), 0,
                        std::string("Cannot create a working folder: ") + std::strerror(err));
    }
  }
  return path_;
}

std::string WorkFolder::File(const std::string& name) {
  // Path() comes first: it makes the folder and registers it ahead of the file.
  const std::string file = Path() + "/" + name;
  slots_.push_back(TemporaryPaths::Add(file.c_str(), false));
  return file;
}

namespace {

// Where the bytes of a spooled input go: the copy, after the checks every
// text input must pass (no foreign kind of file at its start, no NUL byte, no
// line beyond kMaxLineBytes), so a hostile stream is stopped at its first
// bad bytes instead of filling the disk.
class SpoolSink {
 public:
  SpoolSink(std::string shown, std::string copy, int fd)
      : shown_(std::move(shown)), copy_(std::move(copy)), fd_(fd) {}

  // Takes blocks of whatever size and keeps head_, lineBytes_, lines_ and written_ between calls,
  // so a line or the head may span several. The checks come before Write, so a block that fails
  // one is not copied.
  void Put(const char* p, std::size_t n) {
    if (head_.size() < kContentHeadBytes) {
      head_.append(p, std::min(n, kContentHeadBytes - head_.size()));
      if (head_.size() == kContentHeadBytes)
        CheckHead();
    }
    if (const void* nul = std::memchr(p, '\0', n)) {
      // A recognised foreign kind gives a more telling message than a NUL byte, so the head
      // gathered so far is judged first.
      CheckHead();
      // written_ counts the bytes of earlier blocks: with 131072 written and a NUL at index 5, the
      // error names byte 131077.
      throw BinaryDataError(shown_, written_ + static_cast<std::uint64_t>(
                                                   static_cast<const char*>(nul) - p));
    }
    for (const char* at = p; at < p + n;) {
      const char* nl = static_cast<const char*>(std::memchr(at, '\n', p + n - at));
      const std::size_t run = static_cast<std::size_t>((nl ? nl : p + n) - at);
      lineBytes_ += run;
      // The extra byte leaves room for the CR of a CR LF, which is counted here like other bytes.
      if (lineBytes_ > kMaxLineBytes + 1)
        throw LineTooLongError(shown_, lines_ + 1);
      if (!nl)
        break;
      ++lines_;
      lineBytes_ = 0;
      at = nl + 1;
    }
    Write(p, n);
    written_ += n;
  }

  // At the end: a short input is looked at as a whole.
  void Finish() { CheckHead(); }

 private:
  // Reached from a full head, from a NUL byte and from Finish; the flag lets the first of them do
  // the check.
  void CheckHead() {
    if (headChecked_)
      return;
    headChecked_ = true;
    if (std::optional<std::string> kind = ForeignContent(head_))
      throw EInputError(shown_, 0, *kind);
  }

  void Write(const char* p, std::size_t left) {
    while (left > 0) {
      // write may take fewer bytes than asked, as on a nearly full disk, so the rest is offered
      // again. A signal that interrupts it is no error.
      const ssize_t put = ::write(fd_, p, left);
      if (put < 0) {
        if (errno == EINTR)
          continue;
        throw EInputError(copy_, 0, std::string("Write error: ") + std::strerror(errno));
      }
      p += put;
      left -= static_cast<std::size_t>(put);
    }
  }

  std::string shown_;
  std::string copy_;
  int fd_;
  std::string head_;
  bool headChecked_ = false;
  std::uint64_t written_ = 0;
  std::int64_t lines_ = 0;
  std::size_t lineBytes_ = 0;
};

// Reads up to `size` bytes; 0 at the end. EInputError on a read error.
std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& shown) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0)
      return static_cast<std::size_t>(got);
    if (errno != EINTR)
      throw EInputError(shown, 0, std::string("Read error: ") + std::strerror(errno));
  }
}

bool IsGzipStart(const char* p, std::size_t n) {
  // The cast matters where char is signed: 0x8b would then be negative and not match.
  return n >= 2 && static_cast<unsigned char>(p[0]) == 0x1f &&
         static_cast<unsigned char>(p[1]) == 0x8b;
}

// Copies `in` to `sink`, decompressing gzip members one after another as
// gzip itself does. What follows the last member must be another member or
// zero bytes (padding); anything else is refused, since dropping it could
// drop records without a word.
void CopyInput(int in, SpoolSink& sink, const std::string& shown) {
  std::vector<char> input(1 << 17);
  std::vector<char> output(1 << 20);
  std::size_t have = ReadSome(in, input.data(), input.size(), shown);
  std::uint64_t consumed = 0;  // compressed bytes before input[0]
  // Decided by the first block alone; an empty input goes the plain way and ends in Finish.
  if (!IsGzipStart(input.data(), have)) {
    while (have > 0) {
      sink.Put(input.data(), have);
      have = ReadSome(in, input.data(), input.size(), shown);
    }
    sink.Finish();
    return;
  }
  z_stream zs{};
  // Adding 16 makes zlib expect a gzip header and check the trailer's checksum and length.
  if (::inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
    throw EInputError(shown, 0, "Cannot open file: not enough memory");
  // Frees the inflate state on the throwing paths too.
  struct End {
    z_stream& zs;
    ~End() { ::inflateEnd(&zs); }
  } end{zs};
  zs.next_in = reinterpret_cast<Bytef*>(input.data());
  zs.avail_in = static_cast<uInt>(have);
  bool inMember = true;
  for (;;) {
    if (zs.avail_in == 0) {
      consumed += have;
      have = ReadSome(in, input.data(), input.size(), shown);
      zs.next_in = reinterpret_cast<Bytef*>(input.data());
      zs.avail_in = static_cast<uInt>(have);
      // Whether the input may end here depends on inMember, tested after the loop.
      if (have == 0)
        break;
    }
    if (!inMember) {
      // Between members: another member, or padding to the end.
      const std::size_t at = have - zs.avail_in;
      // The first unused byte: with 1000 bytes read and 200 left, at is 800, and consumed + 800 is
      // its offset in the compressed input.
      const char* p = input.data() + at;
      // A lone 1f at the end of a block may be half a signature. It is taken as a member's start,
      // and inflate judges the second byte when the next block arrives.
      if (IsGzipStart(p, zs.avail_in) ||
          (zs.avail_in == 1 && static_cast<unsigned char>(p[0]) == 0x1f)) {
        ::inflateReset(&zs);
        inMember = true;
      } else {
        for (std::size_t i = 0; i < zs.avail_in; ++i) {
          if (p[i] != '\0') {
            throw EInputError(shown, 0,
                              "damaged compressed data: after the gzip data, byte " +
                                  std::to_string(consumed + at + i) +
                                  " starts something that is not gzip (trailing garbage); "
                                  "the file was joined or damaged, and none of it was read");
          }
        }
        // The block was nothing but padding. inMember stays false, so the next block is examined
        // the same way.
        zs.avail_in = 0;
        continue;
      }
    }
    zs.next_out = reinterpret_cast<Bytef*>(output.data());
    zs.avail_out = static_cast<uInt>(output.size());
    const int status = ::inflate(&zs, Z_NO_FLUSH);
    // Z_BUF_ERROR says that no progress was possible with the buffers given; the next round brings
    // fresh output space and, if needed, more input.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      throw EInputError(shown, 0,
                        std::string("damaged compressed data: ") +
                            (zs.msg ? zs.msg : "invalid data"));
    }
    sink.Put(output.data(), output.size() - zs.avail_out);
    // Unused input stays in avail_in and is examined at the top of the loop as a possible next
    // member.
    if (status == Z_STREAM_END)
      inMember = false;
  }
  // The input ran out before the member's trailer, so the copy would be incomplete.
  if (inMember)
    throw EInputError(shown, 0, "damaged compressed data: unexpected end of file");
  sink.Finish();
}

}  // namespace

std::string WorkFolder::Spool(const std::string& input, const std::string& name) {
  // The order matters: IsGzipFile opens the path and reads two bytes, which on a FIFO would be
  // lost to the copy.
  if (!IsOneTimeStream(input) && !IsGzipFile(input))
    return input;
  const std::string shown = input == "-" ? "<stdin>" : input;
  // A duplicate, so closing it below leaves the process's standard input open.
  const int in = input == "-" ? ::dup(STDIN_FILENO) : ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    throw EInputError(shown, 0, std::string("Cannot open file: ") + std::strerror(errno));

  std::string copy = File(name);
  // With "data.txt" taken, "2-data.txt" and then "3-data.txt" are tried.
  for (int n = 2; ::access(copy.c_str(), F_OK) == 0; ++n)
    copy = File(std::to_string(n) + "-" + name);
  const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    throw EInputError(copy, 0, std::string("Cannot create file: ") + std::strerror(err));
  }
  // Damaged data, a failed check or a write error must not leave a partial copy; the exception
  // itself goes on to the caller.
  try {
    SpoolSink sink(shown, copy, out);
    CopyInput(in, sink, shown);
  } catch (...) {
    ::close(in);
    ::close(out);
    ::unlink(copy.c_str());
    throw;
  }
  ::close(in);
  // Some file systems report a failed write at close, so the copy counts as complete after this
  // succeeds.
  if (::close(out) != 0) {
    const int err = errno;
    ::unlink(copy.c_str());
    throw EInputError(copy, 0, std::string("Write error: ") + std::strerror(err));
  }
  return copy;
}

}  // namespace korvane
