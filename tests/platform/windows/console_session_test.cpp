// The console taken and given back, read through the console API in a real console (run in a
// terminal, where Wine's console shows). What the game's buffer shows is read back with
// ReadConsoleOutputW: Wine's console passes virtual-terminal sequences on to the terminal
// without keeping them in the buffer, so the cells path is the one read back here.
#include "platform/windows/console_session.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.hpp"
#include "platform/windows/console_output.hpp"

namespace {

// CONOUT$ names the screen buffer that is active at the moment of opening, so the same call gives
// the player's buffer before a session and the game's during one. Read access is needed to read
// cells and modes back, write access to draw and set modes. The caller closes the handle.
HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console as the standard handles: the test's own output goes to a file.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = OpenConsole(L"CONIN$");
    output_ = OpenConsole(L"CONOUT$");
    ASSERT_NE(input_, INVALID_HANDLE_VALUE) << "these tests run in a console";
    ASSERT_NE(output_, INVALID_HANDLE_VALUE);
    // Read before they are replaced below, since TearDown puts these two back.
    savedInput_ = GetStdHandle(STD_INPUT_HANDLE);
    savedOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, input_);
    SetStdHandle(STD_OUTPUT_HANDLE, output_);
  }
  // The old standard handles go back first, so that the process never has a closed handle as its
  // standard input or output.
  void TearDown() override {
    SetStdHandle(STD_INPUT_HANDLE, savedInput_);
    SetStdHandle(STD_OUTPUT_HANDLE, savedOutput_);
    CloseHandle(input_);
    CloseHandle(output_);
  }

  // The cell at a place of the buffer active now.
  static CHAR_INFO ActiveCell(short column, short row) {
    // Opened anew for each call: a handle kept from earlier would go on reading the buffer it was
    // opened on, whichever one is shown now.
    HANDLE active = OpenConsole(L"CONOUT$");
    CHAR_INFO cell{};
    SMALL_RECT region{column, row, column, row};
    ReadConsoleOutputW(active, &cell, COORD{1, 1}, COORD{0, 0}, &region);
    CloseHandle(active);
    return cell;
  }

  // Marks the top left cell of a buffer, shown or not. ActiveCell(0, 0) then tells by the letter
  // which buffer is on the screen.
  static void WriteCell(HANDLE buffer, wchar_t character) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = character;
    cell.Attributes = 7;
    SMALL_RECT region{0, 0, 0, 0};
    ASSERT_TRUE(WriteConsoleOutputW(buffer, &cell, COORD{1, 1}, COORD{0, 0}, &region));
  }

  // A row of a buffer as text, trailing blanks cut, and its cells' attributes.
  static std::wstring RowText(HANDLE buffer, short row, short columns = 80) {
    std::wstring text;
    // Each cell gives one character, so an index in the text is a column until the trailing blanks
    // are cut. Blanks inside the row stay.
    for (const CHAR_INFO& cell : Row(buffer, row, columns)) text.push_back(cell.Char.UnicodeChar);
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
  }
  // The cells start zeroed, so a read that fails gives null characters; RowText does not cut
  // those, and a comparison with the expected text fails.
  static std::vector<CHAR_INFO> Row(HANDLE buffer, short row, short columns = 80) {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns));
    // Both edges of the region are inclusive: 80 columns are 0 to 79.
    SMALL_RECT region{0, row, static_cast<SHORT>(columns - 1), row};
    ReadConsoleOutputW(buffer, cells.data(), COORD{columns, 1}, COORD{0, 0}, &region);
    return cells;
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE output_ = INVALID_HANDLE_VALUE;

 private:
  HANDLE savedInput_ = nullptr;
  HANDLE savedOutput_ = nullptr;
};

TEST_F(ConsoleTest, TheSessionTakesABufferOfItsOwnAndGivesEverythingBack) {
  // The mark and the settings below are taken before the session opens, as the state that Restore
  // has to bring back.
  WriteCell(output_, L'O');
  DWORD inputMode = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &inputMode));
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(output_, &cursor);
  const UINT codePage = GetConsoleCP();
  const UINT outputCodePage = GetConsoleOutputCP();

  auto session = ConsoleSession::Open();
  ASSERT_NE(session, nullptr);
  // The same cell as the player's O but in the other buffer, so neither mark can overwrite the
  // other unless the session shares the player's buffer.
  WriteCell(session->Buffer(), L'G');
  EXPECT_EQ(ActiveCell(0, 0).Char.UnicodeChar, L'G') << "the game's buffer is the one shown";
  DWORD gameMode = 0;
  GetConsoleMode(input_, &gameMode);
  EXPECT_EQ(gameMode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT), 0U);
  // Processed input keeps Ctrl-C a control event instead of a key, and window input reports
  // changes of size. Comparing with both flags requires both, where a test against zero would
  // accept either.
  EXPECT_EQ(gameMode & (ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT),
            static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT));
  EXPECT_EQ(GetConsoleCP(), codePage);
  EXPECT_EQ(GetConsoleOutputCP(), outputCodePage);

  session->Restore();
  EXPECT_EQ(ActiveCell(0, 0).Char.UnicodeChar, L'O') << "the player's buffer is back";
  DWORD restored = 0;
  GetConsoleMode(input_, &restored);
  // The whole mode is compared, not just the flags checked above, so any flag the session changed
  // must be back.
  EXPECT_EQ(restored, inputMode);
  CONSOLE_CURSOR_INFO cursorAfter{};
  GetConsoleCursorInfo(output_, &cursorAfter);
  EXPECT_EQ(cursorAfter.dwSize, cursor.dwSize);
  EXPECT_EQ(cursorAfter.bVisible, cursor.bVisible);
  EXPECT_EQ(GetConsoleCP(), codePage);
  EXPECT_EQ(GetConsoleOutputCP(), outputCodePage);
  session->Restore();  // a second time changes nothing
  EXPECT_EQ(ActiveCell(0, 0).Char.UnicodeChar, L'O');
}

TEST_F(ConsoleTest, SequencesWhereTheConsoleTakesThemWithoutItsWrap) {
  auto automatic = ConsoleSession::Open();
  ASSERT_NE(automatic, nullptr);
  EXPECT_EQ(automatic->VirtualTerminal(), !RunningUnderWine()) << "cells under Wine";
  // Given back before the second session opens, so that one also starts from the player's own
  // console.
  automatic->Restore();
  auto session = ConsoleSession::Open(ConsoleDrawing::Sequences);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->VirtualTerminal()) << "Windows 10's console and Wine's take them";
  DWORD mode = 0;
  GetConsoleMode(session->Buffer(), &mode);
  EXPECT_NE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U);
  // With the wrap on, a character written in the last column could carry the cursor to the next
  // line, and at the bottom right corner scroll the screen.
  EXPECT_EQ(mode & ENABLE_WRAP_AT_EOL_OUTPUT, 0U);
}

TEST_F(ConsoleTest, TheConsoleApiDrawsTheGlyphsColoursAndCursor) {
  // Cells are asked for outright, so the test draws the same way on every system and the buffer
  // can be read back.
  auto session = ConsoleSession::Open(ConsoleDrawing::Cells);
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->VirtualTerminal());
  DWORD mode = 0;
  GetConsoleMode(session->Buffer(), &mode);
  EXPECT_EQ(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0U) << "no sequence is ever written";
  auto output = MakeCellOutput(session->Buffer());
  Screen screen;
  screen.SetColour(14);
  screen.Put(201);  // a double corner
  screen.Put("Crisis");
  screen.NewLine();
  screen.SetColour(12);
  screen.Put(1);    // a face, not a control code
  screen.Put(255);  // a blank
  screen.Put("!");
  const ConsoleSession::Window window = session->Measure();
  output->Draw(screen, window);
  // 201 is the double corner U+2554 in code page 437. The expected text begins with it, so the
  // number must be translated and not written as a Latin letter.
  EXPECT_EQ(RowText(session->Buffer(), 0), L"\u2554Crisis");
  // The blank in the middle is the 255; it survives RowText because the exclamation mark follows
  // it.
  EXPECT_EQ(RowText(session->Buffer(), 1), L"\u263A !");
  const auto first = Row(session->Buffer(), 0);
  EXPECT_EQ(first[0].Attributes, 14);
  // The corner is in column 0 and the six letters in 1 to 6, so this is the last letter of the
  // word.
  EXPECT_EQ(first[6].Attributes, 14);
  EXPECT_EQ(Row(session->Buffer(), 1)[2].Attributes, 12);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(session->Buffer(), &info);
  // Three characters were put on the second row, in columns 0 to 2, so the cursor waits in column
  // 3 of row 1.
  EXPECT_EQ(info.dwCursorPosition.X, 3);
  EXPECT_EQ(info.dwCursorPosition.Y, 1);

  // A later frame writes what changed; a cleared screen blanks the window.
  screen.Clear();
  screen.Put("again");
  // The same output draws again, over its own first frame. The new text has five characters and
  // the old row seven, so columns 5 and 6 must be blanked, as must the whole second row.
  output->Draw(screen, window);
  EXPECT_EQ(RowText(session->Buffer(), 0), L"again");
  EXPECT_EQ(RowText(session->Buffer(), 1), L"");
}

TEST_F(ConsoleTest, ASmallerWindowIsMeasuredAndShowsTheMessage) {
  auto session = ConsoleSession::Open(ConsoleDrawing::Cells);
  ASSERT_NE(session, nullptr);
  const ConsoleSession::Window full = session->Measure();
  // Inclusive edges again: 0 to 59 and 0 to 19 make 60 by 20. TRUE below means that they are
  // absolute places in the buffer, not offsets from the present window.
  const SMALL_RECT small{0, 0, 59, 19};
  ASSERT_TRUE(SetConsoleWindowInfo(session->Buffer(), TRUE, &small));
  const ConsoleSession::Window window = session->Measure();
  EXPECT_EQ(window.Columns, 60);
  EXPECT_EQ(window.Rows, 20);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // Read after Measure on purpose: SetConsoleWindowInfo changes the window alone, so a buffer of
  // the new size is Measure's doing.
  GetConsoleScreenBufferInfo(session->Buffer(), &info);
  EXPECT_EQ(info.dwSize.X, 60) << "the buffer follows the window: no scroll bars";
  EXPECT_EQ(info.dwSize.Y, 20);
  auto output = MakeCellOutput(session->Buffer());
  output->DrawTooSmall(window);
  std::wstring message;
  // RowText cuts the trailing blanks and one is put back, so words on neighbouring rows do not run
  // together in the search.
  for (short row = 0; row < 20; ++row) message += RowText(session->Buffer(), row, 60) + L" ";
  EXPECT_NE(message.find(L"Please make the terminal at least 80 columns by 24 lines"),
            std::wstring::npos);
  EXPECT_NE(message.find(L"It is now 60 by 20."), std::wstring::npos);
  // Back to the whole size, for the tests after.
  SetConsoleScreenBufferSize(
      session->Buffer(), COORD{static_cast<SHORT>(full.Columns), static_cast<SHORT>(full.Rows)});
  // The buffer has grown before the window does, because a window may not reach beyond its buffer.
  // For 80 by 25 the edges are 79 and 24.
  const SMALL_RECT whole{0, 0, static_cast<SHORT>(full.Columns - 1),
                         static_cast<SHORT>(full.Rows - 1)};
  SetConsoleWindowInfo(session->Buffer(), TRUE, &whole);
}

}  // namespace
