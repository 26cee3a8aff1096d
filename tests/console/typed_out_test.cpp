// The typed-out rhythm on the real terminal, through the type-out probe on a pseudo-terminal:
// what a player does during the typing.

#include <gtest/gtest.h>

#include <csignal>

#include "support/pty_program.hpp"
#include "console/sound/sound_environment.hpp"

namespace {

TEST(TypedOut, AKeyTypedDuringTheTypingWaitsForTheNextKeyRead) {
  // The key is typed while the letters come; the probe's key read after "Done" takes it, so
  // the run ends without another key.
  TemporaryFolder folder;
  PtyProgram probe(TYPEOUT_PROBE_PROGRAM, {{"SDL_AUDIODRIVER", "nosuch"}}, folder.Path(), "20");
  ASSERT_TRUE(probe.WaitFor("Typing:"));
  ASSERT_TRUE(probe.WaitFor("ab"));
  probe.Send("x");
  ASSERT_TRUE(probe.WaitFor("Done"));
  EXPECT_EQ(probe.WaitExit(), 0);
}

TEST(TypedOut, CtrlCEndsTheTypingAtOnce) {
  // A minute of typing: the run ends well before it, within a delay of the Ctrl-C.
  TemporaryFolder folder;
  PtyProgram probe(TYPEOUT_PROBE_PROGRAM, {{"SDL_AUDIODRIVER", "nosuch"}}, folder.Path(), "1000");
  ASSERT_TRUE(probe.WaitFor("Typing:"));
  ASSERT_TRUE(probe.WaitFor("abc"));
  probe.Send("\x03");
  EXPECT_EQ(probe.WaitExit(), 128 + SIGINT);
  EXPECT_EQ(probe.Errors(), "");
}

}  // namespace
