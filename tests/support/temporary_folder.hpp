#pragma once
// Fresh folders for tests: tests run in parallel, and the game writes its saved games into the
// current folder.

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

// A fresh folder, removed with everything in it when it goes, folders made read-only too.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    // A name nothing else uses, made as mkdtemp makes it, on every system the tests run on.
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = "crisis-test-";
      for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % kLetters.size()]);
      std::error_code error;
      if (std::filesystem::create_directory(parent / name, error)) {
        path_ = parent / name;
        // The owner's alone, as mkdtemp makes it.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, error);
        return;
      }
      if (error) break;
    }
    throw std::runtime_error("no temporary folder");
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    for (auto entry = std::filesystem::recursive_directory_iterator(path_, ignored);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(ignored)) {
      if (entry->is_directory(ignored) && !entry->is_symlink(ignored)) {
        std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The current folder is a fresh one for as long as this lives.
class InFreshFolder {
 public:
  explicit InFreshFolder(
      const std::filesystem::path& parent = std::filesystem::temp_directory_path())
      : previous_(std::filesystem::current_path()), folder_(parent) {
    std::filesystem::current_path(folder_.Path());
  }
  ~InFreshFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  InFreshFolder(const InFreshFolder&) = delete;
  InFreshFolder& operator=(const InFreshFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  std::filesystem::path previous_;
  TemporaryFolder folder_;
};
