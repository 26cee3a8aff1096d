#pragma once
// A recording written to a file on a POSIX file system as the game is played: each piece goes
// to the system at once, so a crash or a signal loses nothing read before it. Only a regular
// file is written (never a FIFO or a device, where a reader could hold the game or end it).

#include <memory>
#include <string>

#include "recording/recording_writer.hpp"

// Creates the file, or empties it; a failure is kept for Failure().
std::unique_ptr<RecordingOutput> OpenRecordingFile(const std::string& path);

// Why the path must not take a recording, looked at without opening it: it is the program's
// standard output or standard error (`--record /dev/stdout`, `--record out.txt > out.txt`).
// Empty when it may.
std::string RecordingFileProblem(const std::string& path);

// A regular file opened for writing already, which the recording closes.
std::unique_ptr<RecordingOutput> RecordingToDescriptor(int fd);

// A recording that has no file, for the reason given.
std::unique_ptr<RecordingOutput> UnwrittenRecording(std::string reason);
