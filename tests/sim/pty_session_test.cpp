// zav-sim's service loop: a simulated part on a pseudo-terminal in real time.
#include "sim/pty_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/local_clock.h"

namespace zav::test {
namespace {

TEST(SimPty, DivisorFollowsTheBaudRateSetOnTheSlave) {
  struct Case {
    uint32_t baud;
    uint16_t divisor;
  } cases[] = {{9600, 12}, {115200, 1}, {1200, 96},   {300, 384},
               {0, 12},    {57600, 2},  {1000000, 1}, {1, 65535}};
  for (const Case& c : cases) EXPECT_EQ(DivisorForBaud(c.baud), c.divisor) << c.baud;
}

// Reads from `file` up to and including the next ">".
std::string ReadToPrompt(std::FILE* file) {
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text.push_back(static_cast<char>(c));
    if (c == '>') break;
  }
  return text;
}

TEST(SimPty, ATerminalProgramTalksToTheLoaderOnTheSlave) {
  PtyServer pty;
  std::string error;
  ASSERT_TRUE(pty.Open(error)) << error;
  EXPECT_EQ(pty.BaudRate(), 9600u);
  SimOptions options;
  options.bareCrRestarts = true;
  SimLine line(options, SimCalendarTime{}, MonotonicMicros());
  bool served = false;
  std::thread server([&] {
    std::string serveError;
    served = ServeSimOnPty(
        pty, line, nullptr, [](const std::string&) {}, serveError);
  });

  std::FILE* terminal = std::fopen(pty.SlavePath().c_str(), "r+b");
  ASSERT_NE(terminal, nullptr);
  std::setvbuf(terminal, nullptr, _IONBF, 0);
  std::fputs("\r", terminal);  // no break on a pty: a bare CR wakes the loader
  EXPECT_EQ(ReadToPrompt(terminal), "\r\nQZ8301FP LOADER VER 2.2\r\n>");
  std::fputs("G\r", terminal);
  EXPECT_EQ(ReadToPrompt(terminal), "G\r\nFF FF FF FF\r\n>");
  std::fclose(terminal);

  pty.RequestStop();
  server.join();
  EXPECT_TRUE(served);
}

}  // namespace
}  // namespace zav::test
