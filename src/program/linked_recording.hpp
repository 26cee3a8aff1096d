#pragma once
// The recording a shared game's link carries (crisis --replay LINK), inflated through zlib's
// raw deflate and read as a file is.

#include <memory>
#include <string>

#include "game/file_store.hpp"

// Null, with `reason` set, where the link is too long or carries no deflated recording of at
// most RecordingLimit bytes.
std::unique_ptr<FileReading> OpenShareLink(const std::string& link, std::string& reason);
