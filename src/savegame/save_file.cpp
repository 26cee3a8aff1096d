#include "savegame/save_file.hpp"

#include <memory>

LoadedFile ReadSaveFromStore(FileStore& files, const std::string& name,
                             const std::function<void()>& betweenReads) {
  LoadedFile loaded;
  const std::unique_ptr<FileReading> reading = files.OpenFile(name, loaded.Reason);
  if (!reading) {
    loaded.Outcome.What = ReadOutcome::Result::Unreadable;
    return loaded;
  }
  loaded.Outcome = ReadSaveBytes(FillFrom(*reading, betweenReads));
  if (loaded.Outcome.What == ReadOutcome::Result::Unreadable) loaded.Reason = reading->Reason();
  return loaded;
}
