#pragma once
// The page's saved games: files of the browser's storage, mounted as the working folder
// (OpenSavedGames), which the page's script brings to the browser's persistent storage before
// every wait.

#include <memory>
#include <string>
#include <string_view>

#include "game/file_store.hpp"

class BrowserFileStore final : public FileStore {
 public:
  // Writes a temporary file and renames it over the old one, so a failed write leaves the
  // older file as it was.
  std::string WriteFile(const std::string& name, std::string_view bytes) override;
  std::unique_ptr<FileReading> OpenFile(const std::string& name, std::string& reason) override;
};

// Mounts the browser's persistent storage as the working folder, where saved games go.
void OpenSavedGames();
