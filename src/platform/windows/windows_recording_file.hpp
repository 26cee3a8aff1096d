#pragma once
// A recording written to a file on Windows as the game is played: each piece goes to the system
// through WriteFile at once, so a crash, a Ctrl-C or a closed window loses nothing read before
// it. Only a file on a disk is written, never the console, a pipe or a device (which a name
// such as CON or NUL opens), where a reader could hold the game or end it.

#include <windows.h>

#include <memory>
#include <string>

#include "recording/recording_writer.hpp"

// Creates the file the path names (UTF-8), or empties it; a failure is kept for Failure().
std::unique_ptr<RecordingOutput> OpenRecordingFile(const std::string& path);

// Why the path must not take a recording, looked at without writing to it: it is the program's
// standard output or standard error (`--record out.txt > out.txt`). Empty when it may.
std::string RecordingFileProblem(const std::string& path);

// A file on a disk opened for writing already, which the recording closes.
std::unique_ptr<RecordingOutput> RecordingToHandle(HANDLE file);

// A recording that has no file, for the reason given.
std::unique_ptr<RecordingOutput> UnwrittenRecording(std::string reason);
