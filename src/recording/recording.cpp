#include "recording/recording.hpp"

std::string_view GameEndName(GameEnd end) {
  switch (end) {
    case GameEnd::Quit:
      return "quit";
    case GameEnd::Destroyed:
      return "destroyed";
    case GameEnd::WrongCode:
      return "wrong-code";
    case GameEnd::KeysRanOut:
      return "keys-ran-out";
    case GameEnd::OutputGone:
      return "output-gone";
    case GameEnd::HangUp:
      return "hang-up";
    case GameEnd::Signal:
      break;
  }
  return "signal";
}

GameEnd EndOfDevice(DeviceEnd how) {
  switch (how) {
    case DeviceEnd::KeysRanOut:
      return GameEnd::KeysRanOut;
    case DeviceEnd::OutputGone:
      return GameEnd::OutputGone;
    case DeviceEnd::HangUp:
      return GameEnd::HangUp;
    case DeviceEnd::Signal:
      break;
  }
  return GameEnd::Signal;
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
