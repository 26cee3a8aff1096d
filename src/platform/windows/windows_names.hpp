#pragma once
// The file names Windows cannot keep: those with a character its file systems refuse, and
// the names it keeps for its devices (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, and the
// console's CONIN$ and CONOUT$, with or without an extension), which would open a device, not
// a file. Plain code, tested without Windows.

#include <string>
#include <string_view>

// Why a file of that name (UTF-8, in the current folder) cannot be saved or read on Windows,
// in plain ASCII words; empty when it can.
std::string WindowsNameProblem(std::string_view name);

// A path as the command line names a file (UTF-8): the folder, up to and with its last
// separator (\, / or a drive's :), and the file's name after it, which is checked as a save's.
struct PathParts {
  std::string Folder;  // empty: the current folder
  std::string Name;
};
PathParts SplitPath(std::string_view path);

// The name in the folder: the folder, a \ where it ends without a separator, then the name.
std::string InFolder(std::string_view folder, std::string_view name);
