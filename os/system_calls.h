// The system calls behind the files the game keeps, in one table that a
// test can replace to fail any one of them, as a disk that is full or
// failing would. The game itself only ever uses the real ones: a call
// through the table costs one indirect jump beside the system call.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace mordavel {

struct SystemCalls {
  // Files.
  int (*open)(const char* path, int flags, mode_t mode);
  int (*mkostemp)(char* pattern, int flags);
  int (*close)(int fd);
  int (*fstat)(int fd, struct stat* st);
  ssize_t (*pread)(int fd, void* into, std::size_t count, off_t at);
  ssize_t (*write)(int fd, const void* data, std::size_t count);
  ssize_t (*pwrite)(int fd, const void* data, std::size_t count, off_t at);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fdatasync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*flock)(int fd, int operation);
  // Names in folders.
  int (*mkdir)(const char* path, mode_t mode);
  int (*rename)(const char* from, const char* to);
  int (*renameNoReplace)(const char* from, const char* to);  // renameat2 RENAME_NOREPLACE
  int (*unlink)(const char* path);
  int (*link)(const char* from, const char* to);
  int (*rmdir)(const char* path);
  // Looking at names, never changing them.
  int (*lstat)(const char* path, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*access)(const char* path, int mode);
  ssize_t (*readlink)(const char* path, char* into, std::size_t size);
  // Reading folders: readdir returns null with errno unchanged at the end.
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* folder);
  int (*closedir)(DIR* folder);
};

// The table every kept file goes through: the real calls unless a test
// installed others. A test installs its table before the store it tries
// starts its writer's thread, and puts the real one back after.
SystemCalls& systemCalls();
// The real calls, for a test's table to pass on to.
const SystemCalls& realSystemCalls();

}  // namespace mordavel
