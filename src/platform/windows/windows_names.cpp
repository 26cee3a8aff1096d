#include "platform/windows/windows_names.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The characters no Windows file name holds (the separators of folders and drives, and the
// wildcards and redirections of its shells), and the control characters.
bool ForbiddenCharacter(char character) {
  constexpr std::string_view kForbidden = "\\/:*?\"<>|";
  return static_cast<unsigned char>(character) < 32 ||
         kForbidden.find(character) != std::string_view::npos;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  return upper;
}

// The device names, in upper case; COM and LPT also take the superscript digits 1-3. CONIN$
// and CONOUT$ open the console's input and output.
bool IsDeviceName(std::string_view base) {
  const std::string name = Upper(base);
  constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                      "NUL", "CONIN$", "CONOUT$"};
  if (std::find(kPlain.begin(), kPlain.end(), name) != kPlain.end()) return true;
  if (name.size() < 4 || (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  const std::string_view number = std::string_view(name).substr(3);
  constexpr std::array<std::string_view, 3> kSuperscripts = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
  if (number.size() == 1 && number[0] >= '1' && number[0] <= '9') return true;
  return std::find(kSuperscripts.begin(), kSuperscripts.end(), number) != kSuperscripts.end();
}

}  // namespace

std::string WindowsNameProblem(std::string_view name) {
  if (std::any_of(name.begin(), name.end(), ForbiddenCharacter)) {
    return "A Windows file name holds none of \\ / : * ? \" < > |";
  }
  // Windows takes the part before the first dot, with the blanks after it dropped, as the
  // device's name: "con.oxl" and "CON .X.OXL" are the console too.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (IsDeviceName(base)) return "Windows keeps this name for a device";
  return {};
}

PathParts SplitPath(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  if (last == std::string_view::npos) return {{}, std::string(path)};
  return {std::string(path.substr(0, last + 1)), std::string(path.substr(last + 1))};
}

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && std::string_view("\\/:").find(path.back()) == std::string_view::npos) {
    path += '\\';
  }
  return path.append(name);
}
