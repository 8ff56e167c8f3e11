/* A fault-injection shim, loaded with LD_PRELOAD: it fails the K-th call of the chosen
 * operations with ENOSPC (EIO for rename), so a test can prove that a tool loses nothing when
 * its disk fills up at any point.
 *
 *   FAULTINJECT_OPS     comma-separated: write, fsync, rename, flock, ftruncate, unlink
 *                       (default: write, fsync and rename)
 *   FAULTINJECT_AT      K, counted from 1 over all chosen operations together
 *   FAULTINJECT_REPORT  a file created when the K-th call was reached and failed
 *
 * Writes to descriptors 0-2 are not counted, so the tool can still say what went wrong.
 * write covers write, pwrite and writev; fsync covers fsync and fdatasync; rename covers
 * rename, renameat and renameat2; flock fails with ENOLCK, ftruncate with EIO, unlink and
 * unlinkat with EIO. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static int watchWrite = 1, watchSync = 1, watchRename = 1;
static int watchLock = 0, watchTruncate = 0, watchUnlink = 0;
static long failAt = 0;
static long calls = 0;
static const char* reportPath = NULL;

__attribute__((constructor)) static void readSettings(void) {
  const char* ops = getenv("FAULTINJECT_OPS");
  const char* at = getenv("FAULTINJECT_AT");
  reportPath = getenv("FAULTINJECT_REPORT");
  if (ops != NULL && *ops != '\0') {
    watchWrite = strstr(ops, "write") != NULL;
    watchSync = strstr(ops, "fsync") != NULL;
    watchRename = strstr(ops, "rename") != NULL;
    watchLock = strstr(ops, "flock") != NULL;
    watchTruncate = strstr(ops, "ftruncate") != NULL;
    watchUnlink = strstr(ops, "unlink") != NULL;
  }
  if (at != NULL)
    failAt = strtol(at, NULL, 10);
}

/* Looks up the next definition of a symbol; memcpy keeps the object-to-function pointer
 * conversion out of ISO C's way. */
#define LOAD_REAL(pointer, name)                  \
  do {                                            \
    void* symbol = dlsym(RTLD_NEXT, name);        \
    memcpy(&(pointer), &symbol, sizeof(pointer)); \
  } while (0)

static void writeReport(const char* operation) {
  if (reportPath == NULL)
    return;
  typedef int (*OpenFn)(const char*, int, ...);
  typedef ssize_t (*WriteFn)(int, const void*, size_t);
  OpenFn realOpen;
  WriteFn realWrite;
  LOAD_REAL(realOpen, "open");
  LOAD_REAL(realWrite, "write");
  int fd = realOpen(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  char line[64];
  int length = snprintf(line, sizeof line, "%s %ld\n", operation, calls);
  if (length > 0)
    realWrite(fd, line, (size_t)length);
  close(fd);
}

/* True when this call is the one to fail. */
static int shouldFail(int watched, const char* operation) {
  if (!watched || failAt <= 0)
    return 0;
  ++calls;
  if (calls != failAt)
    return 0;
  writeReport(operation);
  return 1;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == NULL)
    LOAD_REAL(real, "write");
  if (fd > 2 && shouldFail(watchWrite, "write")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t);
  if (real == NULL)
    LOAD_REAL(real, "pwrite");
  if (fd > 2 && shouldFail(watchWrite, "write")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, buffer, count, offset);
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
  static ssize_t (*real)(int, const struct iovec*, int);
  if (real == NULL)
    LOAD_REAL(real, "writev");
  if (fd > 2 && shouldFail(watchWrite, "write")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, vector, count);
}

int fsync(int fd) {
  static int (*real)(int);
  if (real == NULL)
    LOAD_REAL(real, "fsync");
  if (shouldFail(watchSync, "fsync")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (real == NULL)
    LOAD_REAL(real, "fdatasync");
  if (shouldFail(watchSync, "fsync")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (real == NULL)
    LOAD_REAL(real, "rename");
  if (shouldFail(watchRename, "rename")) {
    errno = EIO;
    return -1;
  }
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static int (*real)(int, const char*, int, const char*);
  if (real == NULL)
    LOAD_REAL(real, "renameat");
  if (shouldFail(watchRename, "rename")) {
    errno = EIO;
    return -1;
  }
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static int (*real)(int, const char*, int, const char*, unsigned);
  if (real == NULL)
    LOAD_REAL(real, "renameat2");
  if (shouldFail(watchRename, "rename")) {
    errno = EIO;
    return -1;
  }
  return real(fromDir, from, toDir, to, flags);
}

int flock(int fd, int operation) {
  static int (*real)(int, int);
  if (real == NULL)
    LOAD_REAL(real, "flock");
  /* Only taking a lock can fail; letting go of one always works. */
  if ((operation & LOCK_UN) == 0 && shouldFail(watchLock, "flock")) {
    errno = ENOLCK;
    return -1;
  }
  return real(fd, operation);
}

int ftruncate(int fd, off_t length) {
  static int (*real)(int, off_t);
  if (real == NULL)
    LOAD_REAL(real, "ftruncate");
  if (shouldFail(watchTruncate, "ftruncate")) {
    errno = EIO;
    return -1;
  }
  return real(fd, length);
}

int unlink(const char* path) {
  static int (*real)(const char*);
  if (real == NULL)
    LOAD_REAL(real, "unlink");
  if (shouldFail(watchUnlink, "unlink")) {
    errno = EIO;
    return -1;
  }
  return real(path);
}

int unlinkat(int directory, const char* path, int flags) {
  static int (*real)(int, const char*, int);
  if (real == NULL)
    LOAD_REAL(real, "unlinkat");
  if (shouldFail(watchUnlink, "unlink")) {
    errno = EIO;
    return -1;
  }
  return real(directory, path, flags);
}
