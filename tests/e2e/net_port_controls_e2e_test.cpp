// DTR and break over a network serial port, seen by the part. A server in
// front of a pty cannot show them (a pty has no modem lines and carries no
// break), so here the test's own COM-PORT-OPTION server drives a simulated
// part in the test process. The part is made as a board's is: only a break
// followed by CR, or DTR rising, brings its sign-on; a CR alone does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "support/child_process.h"
#include "support/rfc2217_test_server.h"
#include "support/sim_line_peer.h"

namespace {

using zav::testing::Rfc2217TestServer;
using Events = std::vector<Rfc2217TestServer::Event>;

constexpr char kSignOn[] = "QZ8302FP LOADER VER 1.2";

zav::SimOptions BoardPart() {
  zav::SimOptions options;
  options.model = 2;
  options.versionMajor = 1;
  options.versionMinor = 2;
  return options;
}

// The index of the first event at or after `from` that is `what`, or -1.
int Find(const Events& events, size_t from, const std::string& what) {
  for (size_t i = from; i < events.size(); ++i) {
    if (events[i].what == what) return static_cast<int>(i);
  }
  return -1;
}

// Whether the part sent its sign-on at or after event `from`.
bool SignedOnAfter(const Events& events, size_t from) {
  for (size_t i = from; i < events.size(); ++i) {
    if (events[i].what.rfind("out: ", 0) == 0 &&
        events[i].what.find(kSignOn) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(NetPortControls, DtrAndBreakReachThePart) {
  const struct {
    std::string commands;
    std::vector<std::string> controls;  // reach the part in this order, after the port opened
    bool signOn;                        // the part signs on after the last of them
    std::string printed;                // zav prints this
  } cases[] = {
      // SPEED's break readies the part; the CR that ECHO sends brings the sign-on.
      {"speed 19200\necho \\n\n", {"baud 19200", "break on", "break off"}, true, kSignOn},
      // Without a break, a CR alone leaves the part as it was.
      {"echo \\n\n", {}, false, ""},
      // PGMODE drops and raises DTR: the part restarts its loader.
      {"pgmode\n", {"dtr off", "dtr on"}, true, "   DTR asserted on com 1"},
      {"dtr off\ndtr on\n", {"dtr off", "dtr on"}, true, "   DTR asserted on com 1"},
      // RUN only drops it: the part runs its own program and stays silent.
      {"run\n", {"dtr off"}, false, "   DTR dropped from com 1"},
      // The wake-up of every target command is a break and a CR.
      {"status\n",
       {"break on", "break off"},
       true,
       "   Microprocessor: QZ8302FP  ROM Version: 1.2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    zav::testing::SimLinePeer part(BoardPart());
    Rfc2217TestServer server(&part);
    zav::testing::ChildProcess zav({ZAV_BINARY}, "ZAV_COM1=" + server.Name());
    zav.Send("com 1\n");
    ASSERT_TRUE(server.WaitFor(
        [](const Events& events, auto&) { return Find(events, 0, "rts on") >= 0; }, 30))
        << "the port did not open";
    const size_t opened = server.Events().size();
    zav.Send(c.commands + "exit\n");
    const std::string output = zav.ReadToEnd(30);
    EXPECT_NE(output.find(c.printed), std::string::npos) << output;
    const Events events = server.Events();
    size_t at = opened;
    for (const std::string& control : c.controls) {
      int found = Find(events, at, control);
      ASSERT_NE(found, -1) << control << " did not reach the part in order";
      at = static_cast<size_t>(found) + 1;
    }
    EXPECT_EQ(SignedOnAfter(events, at), c.signOn) << output;
    int breakOn = Find(events, opened, "break on");
    if (breakOn >= 0) {
      int breakOff = Find(events, static_cast<size_t>(breakOn), "break off");
      ASSERT_NE(breakOff, -1);
      // Six ticks of 55 ms; the server sees them as they came, give or take.
      EXPECT_GE(events[breakOff].micros - events[breakOn].micros, 250000u);
    }
  }
}

}  // namespace
