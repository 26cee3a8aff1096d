#pragma once
// The system's English words for a Windows error code, as the game's messages show them.

#include <cstdint>
#include <string>

// The text Windows gives for the error in US English, without its final full stop; where it
// has none in English, or it is not plain ASCII (the screen shows code page 437), "Windows
// error" and the number. A file another program holds (a sharing or lock violation) is "Another
// program is using the file", as on the other systems.
std::string WindowsReason(std::uint32_t error);
