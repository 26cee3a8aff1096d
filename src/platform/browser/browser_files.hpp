#pragma once
// The page's saved games: files in the browser's storage, which the page's script (saves.js)
// writes and reads one at a time for the game. A save returns once the storage holds it, and
// never touches another file; a name the page cannot keep is refused, never reported saved.

#include <memory>
#include <string>
#include <string_view>

#include "game/file_store.hpp"

class BrowserFileStore final : public FileStore {
 public:
  // Puts the whole file into the storage in one step, so a failed write leaves the older file
  // as it was.
  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  // The file as the storage holds it now (another tab may have saved it since this one began).
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;
};
