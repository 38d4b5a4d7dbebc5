// A Zav on the fake host (an 80x25 terminal) with terminal mode installed and
// COM1 open on a recording device, and readers of the screen's cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/command_table.h"
#include "screen/text_window.h"
#include "serial/link_commands.h"
#include "serial/serial_fixture.h"
#include "shell/dispatcher.h"
#include "terminal/terminal_hooks_impl.h"

namespace zav::testing {

class TerminalTest : public RecordedPortsTest {
 protected:
  TerminalTest() {
    zav.commandTable = CommandTable();
    BuildFirstLetterIndex(zav);
    zav.terminalHooks = MakeTerminalHooks();
    Run(ComCommand, "com 1");
    host.TakeOutput();
  }
  DeviceRecord& Port() { return Device("/dev/com1"); }
  // Hands `bytes` to the driver as received on COM1.
  void Receive(std::string_view bytes) {
    for (char c : bytes) ASSERT_TRUE(Port().Receive(static_cast<uint8_t>(c)));
  }
  // The characters of a screen row without trailing blanks.
  std::string Line(uint16_t row) {
    std::string text;
    VideoMemory& video = host.Video();
    for (uint16_t c = 0; c < video.Columns(); ++c) {
      text += static_cast<char>(video.At(row, c).character);
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // The terminal window open and current, as TERM leaves it, without its loop.
  void OpenTerminalWindow() {
    zav.shell.terminalMode = 1;
    InitVideo(zav);
    zav.terminal.terminalWindow =
        static_cast<int16_t>(OpenWindow(zav, -1, -1, 24, 80, 10, 0, FRAME_AT_ONCE + FRAME_NONE));
    ASSERT_EQ(zav.terminal.terminalWindow, 1);
  }
};

}  // namespace zav::testing
