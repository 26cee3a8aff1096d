/*
 * Feeds a stored file to the save parser through a callback that hides interrupted reads, so the
 * parser meets only bytes, an end or an error.
 */
#include "savegame/save_file.hpp"

#include <memory>

LoadedFile ReadSavedFile(FileStore& files, const std::string& name,
                         const std::function<void()>& betweenReads) {
  LoadedFile loaded;
  const std::unique_ptr<FileReading> reading = files.OpenFile(name, loaded.Reason);
  if (!reading) {
    loaded.Outcome.What = ReadOutcome::Result::Unreadable;
    return loaded;
  }
  const ByteFill fill = [&](char* into, std::size_t room) -> std::ptrdiff_t {
    for (;;) {
      betweenReads();
      const std::ptrdiff_t count = reading->Fill(into, room);
      if (count != FileReading::Interrupted) return count;
    }
  };
  loaded.Outcome = ReadSaveFile(fill);
  // Only a failed read has a reason to fetch; contents that break the format leave Reason empty.
  if (loaded.Outcome.What == ReadOutcome::Result::Unreadable) loaded.Reason = reading->Reason();
  return loaded;
}
