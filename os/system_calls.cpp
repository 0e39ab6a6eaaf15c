/*
 * Fills the call table with the real calls and keeps one changeable copy; systemCalls hands that
 * copy out by reference, so whatever a test writes into it reaches every later call.
 */
#include "os/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mordavel {

namespace {

const SystemCalls kReal = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::mkostemp,
    ::close,
    ::fstat,
    ::pread,
    ::write,
    ::pwrite,
    ::ftruncate,
    ::fsync,
    ::fdatasync,
    ::fchmod,
    ::flock,
    ::mkdir,
    ::rename,
    [](const char* from, const char* to) {
      // Both names resolve against the working folder, as rename's own do.
      return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    },
    ::unlink,
    ::link,
    ::rmdir,
    ::lstat,
    ::stat,
    ::access,
    ::readlink,
    ::opendir,
    ::readdir,
    ::closedir,
};

SystemCalls inUse = kReal;

}  // namespace

SystemCalls& systemCalls() { return inUse; }

const SystemCalls& realSystemCalls() { return kReal; }

}  // namespace mordavel
