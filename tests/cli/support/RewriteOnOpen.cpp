// Loaded into korvane-dupes with LD_PRELOAD by the changing-input test: it
// counts the opens of one file (under its name or through /proc/self/fd)
// and, just before the open numbered REWRITE_AT, gives the file new content,
// in place or by renaming another file over it. So a file changes between
// two reads of one run at a chosen moment, with no timing involved.
//
//   KORVANE_REWRITE_FILE  the file watched (an absolute path)
//   KORVANE_REWRITE_WITH  the file whose bytes it gets
//   KORVANE_REWRITE_AT    which open (from 1) changes it; 0: none
//   KORVANE_REWRITE_MODE  "inplace" (default) or "rename"
// At exit the number of opens seen is written to KORVANE_REWRITE_FILE.opens.

#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int opens_seen = 0;
int busy = 0;

int (*real_open)(const char*, int, ...) = NULL;
FILE* (*real_fopen)(const char*, const char*) = NULL;

void load() {
  if (!real_open)
    real_open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
  if (!real_fopen)
    real_fopen = (FILE* (*)(const char*, const char*))dlsym(RTLD_NEXT, "fopen");
}

void copy_bytes(const char* from, const char* to) {
  int in = real_open(from, O_RDONLY);
  int out = real_open(to, O_WRONLY | O_TRUNC | O_CREAT, 0644);
  char buffer[65536];
  ssize_t got;
  while (in >= 0 && out >= 0 && (got = read(in, buffer, sizeof buffer)) > 0) {
    if (write(out, buffer, (size_t)got) != got)
      break;
  }
  if (in >= 0)
    close(in);
  if (out >= 0)
    close(out);
}

void seen(const char* path) {
  const char* target = getenv("KORVANE_REWRITE_FILE");
  if (busy || !target || !path)
    return;
  busy = 1;
  load();
  struct stat a, b;
  /* One file whatever name leads to it; after a rename, the old one too. */
  int match = strcmp(path, target) == 0 ||
              (stat(path, &a) == 0 && stat(target, &b) == 0 && a.st_dev == b.st_dev &&
               a.st_ino == b.st_ino);
  if (!match && strncmp(path, "/proc/self/fd/", 14) == 0) {
    char linked[4096];
    ssize_t n = readlink(path, linked, sizeof linked - 1);
    if (n > 0) {
      linked[n] = '\0';
      match = strncmp(linked, target, strlen(target)) == 0;
    }
  }
  if (match) {
    ++opens_seen;
    const char* at = getenv("KORVANE_REWRITE_AT");
    const char* with = getenv("KORVANE_REWRITE_WITH");
    const char* mode = getenv("KORVANE_REWRITE_MODE");
    if (at && with && atoi(at) == opens_seen) {
      if (mode && strcmp(mode, "rename") == 0) {
        char fresh[4200];
        snprintf(fresh, sizeof fresh, "%s.fresh", target);
        copy_bytes(with, fresh);
        rename(fresh, target);
      } else {
        copy_bytes(with, target);
      }
    }
  }
  busy = 0;
}

__attribute__((destructor)) void report() {
  const char* target = getenv("KORVANE_REWRITE_FILE");
  if (!target)
    return;
  load();
  char name[4200];
  snprintf(name, sizeof name, "%s.opens", target);
  busy = 1;
  FILE* f = real_fopen(name, "w");
  if (f) {
    fprintf(f, "%d\n", opens_seen);
    fclose(f);
  }
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  load();
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, int);
    va_end(args);
  }
  if ((flags & O_ACCMODE) == O_RDONLY)
    seen(path);
  return real_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = (mode_t)va_arg(args, int);
    va_end(args);
  }
  return open(path, flags, mode);
}

FILE* fopen(const char* path, const char* how) {
  load();
  if (how && how[0] == 'r' && !strchr(how, '+'))
    seen(path);
  return real_fopen(path, how);
}

FILE* fopen64(const char* path, const char* how) {
  return fopen(path, how);
}

}  // extern "C"
