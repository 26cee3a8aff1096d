# The tests of the plain code, with no system's room linked in: the console, the game on the
# test console with its files in memory, the recordings, the session, the links and the kept
# games' names, and the rooms every system shares. Each native system's build makes them with its own compiler and C++ library
# (tests/CMakeLists.txt, tests/platform/windows/CMakeLists.txt); a system's own tests are an
# executable of their own beside them.
set(CRISIS_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(crisis_test_console STATIC
  ${CRISIS_TESTS_DIR}/support/test_console.cpp ${CRISIS_TESTS_DIR}/support/monkey.cpp)
target_include_directories(crisis_test_console PUBLIC ${CRISIS_TESTS_DIR})
target_link_libraries(crisis_test_console PUBLIC crisis_console crisis_game PRIVATE crisis_warnings)

set(CRISIS_PLAIN_TESTS
  console/console_test.cpp console/cp437_test.cpp console/delay_chain_test.cpp
  console/random_test.cpp console/screen_test.cpp
  campaign/campaign_loop_test.cpp campaign/level_test.cpp campaign/new_campaign_test.cpp
  campaign/soak_test.cpp campaign/title_test.cpp campaign/whole_game_test.cpp
  encounters/encounter_test.cpp encounters/hail_test.cpp
  combat/combat_test.cpp
  upkeep/shop_test.cpp upkeep/status_test.cpp
  savegame/save_file_test.cpp savegame/save_format_test.cpp savegame/save_game_test.cpp
  recording/daily_game_test.cpp recording/recording_reader_test.cpp
  recording/recording_text_test.cpp recording/replay_test.cpp
  program/deflate_test.cpp program/kept_games_test.cpp program/session_test.cpp
  program/share_link_test.cpp
  platform/text/key_decoder_test.cpp platform/text/key_input_test.cpp
  platform/text/plain_stream_test.cpp platform/text/screen_renderer_test.cpp
  platform/sound/tone_queue_test.cpp platform/sound/tone_renderer_test.cpp)
list(TRANSFORM CRISIS_PLAIN_TESTS PREPEND ${CRISIS_TESTS_DIR}/)
add_executable(crisis_tests ${CRISIS_PLAIN_TESTS})
target_link_libraries(crisis_tests PRIVATE crisis_game crisis_recording crisis_program crisis_native
  crisis_text crisis_tone crisis_test_console GTest::gtest GTest::gtest_main crisis_warnings)
