/*
 * Gives the recording's name for a game's end and copies a live screen, cells and cursor, into a
 * picture that later changes to the screen do not touch.
 */
#include "recording/recording.hpp"

std::string_view GameEndName(GameEnd end) {
  switch (end) {
    case GameEnd::Quit:
      return "quit";
    case GameEnd::Destroyed:
      return "destroyed";
    case GameEnd::WrongCode:
      break;
  }
  return "wrong-code";
}

ScreenPicture PictureOf(const Screen& screen) {
  ScreenPicture picture;
  for (int row = 0; row < Screen::Rows; ++row) {
    for (int column = 0; column < Screen::Columns; ++column) {
      picture.At(row, column) = screen.At(row, column);
    }
  }
  picture.CursorRow = screen.CursorRow();
  picture.CursorColumn = screen.CursorColumn();
  return picture;
}
