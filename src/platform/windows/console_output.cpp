#include "platform/windows/console_output.hpp"

#include <string>
#include <vector>

#include "platform/text/screen_renderer.hpp"
#include "platform/windows/console_cells.hpp"
#include "platform/windows/console_vt.hpp"

namespace {

class SequenceOutput final : public ConsoleOutput {
 public:
  explicit SequenceOutput(HANDLE buffer)
      : buffer_(buffer), renderer_(WindowsConsoleCapabilities()) {}

  void Draw(const Screen& screen, const ConsoleSession::Window& window) override {
    Write(renderer_.Render(screen, window.Rows, window.Columns));
  }
  void DrawTooSmall(const ConsoleSession::Window& window) override {
    Write(renderer_.RenderTooSmall(window.Rows, window.Columns));
  }
  void Forget() override { renderer_.Forget(); }

 private:
  // One frame in as few writes as the console takes; a console that refuses it has gone.
  void Write(const std::string& bytes) { WriteToConsole(buffer_, bytes); }

  HANDLE buffer_;
  ScreenRenderer renderer_;
};

class CellOutput final : public ConsoleOutput {
 public:
  explicit CellOutput(HANDLE buffer) : buffer_(buffer) {}

  void Draw(const Screen& screen, const ConsoleSession::Window& window) override {
    Apply(cells_.Render(screen, window.Rows, window.Columns), window);
  }
  void DrawTooSmall(const ConsoleSession::Window& window) override {
    Apply(cells_.RenderTooSmall(window.Rows, window.Columns), window);
  }
  void Forget() override { cells_.Forget(); }

 private:
  void Apply(const CellFrame& frame, const ConsoleSession::Window& window) {
    // Clearing comes before the runs, which leave out cells that are already default blanks.
    if (frame.ClearFirst) Clear();
    for (const auto& run : frame.Runs) {
      std::vector<CHAR_INFO> cells(run.Cells.size());
      for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].Char.UnicodeChar = static_cast<WCHAR>(run.Cells[i].Character);
        cells[i].Attributes = run.Cells[i].Attributes;
      }
      // Runs count from the window's top-left cell, while the console counts from the buffer's, so
      // the window's offset is added.
      const auto left = static_cast<SHORT>(window.Left + run.Column);
      const auto top = static_cast<SHORT>(window.Top + run.Row);
      // The region's edges are inclusive: five cells from column 10 cover 10 to 14.
      SMALL_RECT region{left, top, static_cast<SHORT>(left + static_cast<SHORT>(cells.size()) - 1),
                        top};
      WriteConsoleOutputW(buffer_, cells.data(), COORD{static_cast<SHORT>(cells.size()), 1},
                          COORD{0, 0}, &region);
    }
    // Done even for a frame without runs, since the cursor can move while no cell changes.
    SetConsoleCursorPosition(buffer_, COORD{static_cast<SHORT>(window.Left + frame.CursorColumn),
                                            static_cast<SHORT>(window.Top + frame.CursorRow)});
  }

  void Clear() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(buffer_, &info) == 0) return;
    // The whole buffer is filled, not just the window. Attribute 7 has to equal ConsoleCell's
    // default, which ConsoleCells assumes after a clear.
    const auto cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(buffer_, 7, cells, COORD{0, 0}, &written);
  }

  // Borrowed: nothing here closes it, so it has to stay open as long as this object draws.
  HANDLE buffer_;
  ConsoleCells cells_;
};

}  // namespace

std::unique_ptr<ConsoleOutput> MakeSequenceOutput(HANDLE buffer) {
  return std::make_unique<SequenceOutput>(buffer);
}

std::unique_ptr<ConsoleOutput> MakeCellOutput(HANDLE buffer) {
  return std::make_unique<CellOutput>(buffer);
}
