#pragma once
// The file store of the system the tests run on: the POSIX file system's, or Windows' in the
// Windows build, so the game's tests that save and load run on both.

#ifdef _WIN32
#include "platform/windows/windows_file_store.hpp"
using NativeFileStore = WindowsFileStore;
#else
#include "platform/posix/disk_file_store.hpp"
using NativeFileStore = DiskFileStore;
#endif
