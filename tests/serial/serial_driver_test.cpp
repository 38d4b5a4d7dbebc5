/*
 * Exercises the serial driver against a recording device and the fake host clock. It covers
 * opening and closing a COM port with its modem lines and speed, and the 4096-slot receive ring
 * with its XOFF and XON flow control. It also covers break and ctrl-C handling and the order of
 * queued output and waits. Each test opens a port through the fixture, which hands the driver a
 * RecordingDevice writing into a shared DeviceRecord. The test pushes received bytes through that
 * record and checks the driver's Zav state and the record's lines, written bytes and event list.
 * Ticks and microseconds come from FakeHost, so waits are measured without real time passing.
 */
#include "serial/serial_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "serial/recording_device.h"
#include "serial/timer_keys.h"
#include "support/fake_host.h"

namespace zav {
namespace {

using testing::DeviceRecord;
using testing::RecordingDevice;

class DriverTest : public ::testing::Test {
 protected:
  // Opens COM`number` on a fresh recording device.
  DeviceRecord& Open(uint16_t number) {
    // The record lives in a shared_ptr that outlives the RecordingDevice, so a test can still
    // inspect it after PortClose destroys the device. The returned reference stays valid when the
    // vector grows because it points at the heap object.
    records.push_back(std::make_shared<DeviceRecord>());
    PortOpen(zav, number, std::make_unique<RecordingDevice>(records.back(), &host));
    return *records.back();
  }
  // Hands `count` bytes of value `byte` to the driver as received.
  void Receive(DeviceRecord& device, int count, uint8_t byte = 'x') {
    // Each byte goes through the record's receive path, which returns false once the ring refuses
    // it; the index in the message shows which byte failed.
    for (int i = 0; i < count; ++i) ASSERT_TRUE(device.Receive(byte)) << i;
  }
  void Read(int count) {
    // RingRead yields 0 for an empty ring, so a zero here means fewer bytes were waiting than the
    // test expected.
    for (int i = 0; i < count; ++i) ASSERT_NE(RingRead(zav), 0) << i;
  }

  FakeHost host;
  // Declared after host because Zav is built from it and members are initialised in declaration
  // order.
  Zav zav{host};
  std::vector<std::shared_ptr<DeviceRecord>> records;
};

TEST_F(DriverTest, FirstOpenRunsAt9600WithAllLinesOn) {
  uint32_t before = host.Ticks();
  DeviceRecord& device = Open(2);
  // Divisor 12 gives the 9600 baud of the test name, and a first open sets the response time-out
  // equal to that divisor.
  EXPECT_EQ(device.divisor, 12);
  EXPECT_EQ(zav.port.responseTimeoutTicks, 12);
  EXPECT_TRUE(device.lines.dtr && device.lines.rts && device.lines.out1 && device.lines.out2);
  EXPECT_GE(host.Ticks() - before, 4u) << "raising DTR waits 5 ticks";
  EXPECT_TRUE(device.receiving);
  // DTR was never seen low: a pulse would reset the target.
  for (const std::string& event : device.events) {
    // rfind at position 0 is a starts-with test: every line-change event must still show DTR,
    // proving DTR never dropped during the open.
    if (event.rfind("lines", 0) == 0) {
      EXPECT_NE(event.find("DTR"), std::string::npos) << event;
    }
  }
}

TEST_F(DriverTest, ResponseTimeoutFollowsTheDivisorReadAsSigned) {
  // Pairs of divisor and expected time-out. A divisor of 8 or more, read as signed, is used
  // directly; 1 to 7 give 8, and so does anything from 32768 up, which is negative as signed.
  const std::pair<uint16_t, uint16_t> cases[] = {{1, 8},     {7, 8},     {8, 8},
                                                 {12, 12},   {96, 96},   {32767, 32767},
                                                 {32768, 8}, {40000, 8}, {65535, 8}};
  DeviceRecord& device = Open(1);
  // One open serves all cases; each ApplyDivisor reads the stored setting for COM1 and pushes it
  // to the device.
  for (auto [divisor, timeout] : cases) {
    zav.portSettings[1].divisor = divisor;
    EXPECT_TRUE(ApplyDivisor(zav));
    EXPECT_EQ(device.divisor, divisor);
    EXPECT_EQ(zav.port.responseTimeoutTicks, timeout) << divisor;
  }
}

TEST_F(DriverTest, CloseKeepsDtrAndSettingsAndReopenRestoresThem) {
  DeviceRecord& first = Open(1);
  // Closing drops RTS, OUT1 and OUT2 on the line but leaves DTR up and the remembered OUT1 in
  // portSettings, so the next open restores it.
  PortClose(zav);
  EXPECT_EQ(zav.port.number, 0);
  EXPECT_TRUE(first.destroyed);
  EXPECT_FALSE(first.receiving);
  EXPECT_TRUE(first.lines.dtr);
  EXPECT_FALSE(first.lines.rts || first.lines.out1 || first.lines.out2);
  EXPECT_EQ(zav.portSettings[1].out1, 1);

  DeviceRecord& second = Open(1);
  EXPECT_TRUE(second.lines.out1);
  // ClearDtr records dtr 0 in the settings, so the later reopen keeps DTR low instead of raising
  // it.
  ClearDtr(zav);
  PortClose(zav);
  EXPECT_FALSE(second.lines.dtr) << "a dropped DTR stays dropped";

  DeviceRecord& third = Open(1);
  EXPECT_FALSE(third.lines.dtr);
  EXPECT_EQ(zav.portSettings[1].dtr, 0);
  PortClose(zav);
  PortClose(zav);  // closing twice is harmless
}

TEST_F(DriverTest, EmptyRingReadsZeroAndStaysEmpty) {
  Open(1);
  EXPECT_EQ(RingRead(zav), 0);
  EXPECT_EQ(zav.ring.waiting, 0);
  EXPECT_EQ(zav.ring.tail, 0);
  EXPECT_EQ(zav.ring.flowOn, 1);
}

TEST_F(DriverTest, RingKeepsOrderAcrossTheWrapAndMasksToSevenBits) {
  DeviceRecord& device = Open(1);
  // Moving 4000 bytes in and out puts head and tail near the end of the ring, so the next 300
  // bytes cross the wrap after 96 of them.
  Receive(device, 4000);
  Read(4000);
  std::string sent;
  // Bytes 0x81 to 0xFF, top bit set; masking leaves 1 to 127, never 0, which RingRead could not
  // tell apart from an empty ring.
  for (int i = 0; i < 300; ++i) sent.push_back(static_cast<char>(0x80 | (i % 0x7F + 1)));
  for (char c : sent) ASSERT_TRUE(device.Receive(static_cast<uint8_t>(c)));
  // With the 4096-slot ring, 4000 + 300 = 4300 masks to 204.
  EXPECT_EQ(zav.ring.head, (4000 + 300) & kRingMask);
  for (char c : sent) ASSERT_EQ(RingRead(zav), static_cast<uint8_t>(c) & 0x7F);
  EXPECT_EQ(RingRead(zav), 0);
}

TEST_F(DriverTest, OneXoffAtExactly3072AndOneXonAtExactly10) {
  DeviceRecord& device = Open(1);
  // Clearing drops whatever the open wrote, so only flow-control bytes are compared.
  device.written.clear();
  Receive(device, 3071);
  EXPECT_EQ(device.written, "");
  // The 3072nd waiting byte sends one XOFF (0x13) and clears flowOn; the 900 bytes after it send
  // no second one.
  Receive(device, 1);
  EXPECT_EQ(device.written, "\x13");
  EXPECT_EQ(zav.ring.flowOn, 0);
  Receive(device, 900);
  EXPECT_EQ(device.written, "\x13");

  // 3972 bytes are waiting; reading 3961 leaves 11, still above the XON level.
  Read(3972 - 11);
  EXPECT_EQ(zav.ring.waiting, 11);
  EXPECT_EQ(device.written, "\x13");
  // Falling to 10 waiting sends one XON (0x11) and sets flowOn; draining the remaining 10 sends
  // nothing more.
  Read(1);
  EXPECT_EQ(device.written, "\x13\x11");
  EXPECT_EQ(zav.ring.flowOn, 1);
  Read(10);
  EXPECT_EQ(device.written, "\x13\x11");
}

TEST_F(DriverTest, ReadManyTakesWhatWaitsInOrderAcrossTheWrapWithoutZeroBytes) {
  DeviceRecord& device = Open(1);
  Receive(device, 4000);
  Read(4000);
  std::string sent;
  // Every seventh byte is 0x80, which masks to 0. Those bytes are left out of the expected text
  // but still occupy ring slots.
  for (int i = 0; i < 300; ++i) sent.push_back(static_cast<char>(i % 7 == 0 ? 0x80 : 'a' + i % 26));
  for (char c : sent) ASSERT_TRUE(device.Receive(static_cast<uint8_t>(c)));
  std::string expected;
  for (char c : sent) {
    if ((c & 0x7F) != 0) expected.push_back(c);
  }
  uint8_t out[512];
  // The first call consumes 100 ring slots, as waiting shows, but may return fewer bytes since
  // zero bytes are not copied. `first` places the second call's output directly behind the first.
  size_t first = RingReadMany(zav, out, 100);
  EXPECT_EQ(zav.ring.waiting, 200);
  size_t second = RingReadMany(zav, out + first, sizeof out - first);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), first + second), expected);
  EXPECT_EQ(zav.ring.waiting, 0);
  // An empty ring gives 0.
  EXPECT_EQ(RingReadMany(zav, out, sizeof out), 0u);
}

TEST_F(DriverTest, ReadManySendsOneXonWhenTheCountFallsToTenOrBelow) {
  DeviceRecord& device = Open(1);
  device.written.clear();
  Receive(device, 3100);
  EXPECT_EQ(device.written, "\x13");
  uint8_t out[4096];
  // Reading 3000 leaves 100 waiting, still above 10, so no XON yet.
  EXPECT_EQ(RingReadMany(zav, out, 3000), 3000u);
  EXPECT_EQ(device.written, "\x13");
  // Taking the remaining 100 in one call still passes the level of 10 and sends exactly one XON.
  EXPECT_EQ(RingReadMany(zav, out, sizeof out), 100u);
  EXPECT_EQ(device.written, "\x13\x11");
  EXPECT_EQ(zav.ring.flowOn, 1);
  // Flow is already on, so reading these 5 bytes sends no further XON.
  Receive(device, 5);
  EXPECT_EQ(RingReadMany(zav, out, sizeof out), 5u);
  EXPECT_EQ(device.written, "\x13\x11");
}

TEST_F(DriverTest, BreakAndInterruptEmptyTheRingWithoutXon) {
  // Each pass opens the port afresh, fills the ring past the XOFF level, then empties it one of
  // two ways.
  for (bool viaBreak : {true, false}) {
    DeviceRecord& device = Open(1);
    device.written.clear();
    Receive(device, 3100);
    if (viaBreak) {
      SendBreak(zav);
    } else {
      EXPECT_EQ(SendInterrupt(zav), 1);
    }
    // Break writes no byte and interrupt writes ctrl-C (0x03); neither sends XON, yet flowOn is
    // back to 1.
    EXPECT_EQ(device.written, viaBreak ? "\x13" : "\x13\x03");
    EXPECT_EQ(zav.ring.waiting, 0);
    EXPECT_EQ(zav.ring.head, 0);
    EXPECT_EQ(zav.ring.tail, 0);
    EXPECT_EQ(zav.ring.flowOn, 1);
    EXPECT_EQ(RingRead(zav), 0);
  }
}

// What the target sends until it sees the ctrl-C is thrown away with the ring.
TEST_F(DriverTest, InterruptEmptiesTheRingOnceTheCtrlCHasLeft) {
  DeviceRecord& device = Open(1);
  device.written.clear();
  device.events.clear();
  // Each drain feeds one byte into the ring, as if the target replied while the ctrl-C was
  // leaving. The ring must be emptied after the drain for that byte to be gone.
  device.onDrain = [&device] { device.Receive('d'); };
  EXPECT_EQ(SendInterrupt(zav), 1);
  EXPECT_EQ(device.written, "\x03");
  EXPECT_EQ(device.events, std::vector<std::string>{"drain"});
  // Waiting 0 after the single drain shows the reset came after it, not before.
  EXPECT_EQ(zav.ring.waiting, 0);
}

TEST_F(DriverTest, BreakIsHeldSixTicksAfterPendingOutputLeft) {
  DeviceRecord& device = Open(1);
  device.events.clear();
  SendBreak(zav);
  // Expected events: drain first, then "break on" and "break off", each tagged with '@' and the
  // tick it happened at.
  ASSERT_GE(device.events.size(), 3u);
  EXPECT_EQ(device.events[0], "drain");
  auto on = std::find_if(device.events.begin(), device.events.end(),
                         [](const std::string& e) { return e.rfind("break on", 0) == 0; });
  auto off = std::find_if(device.events.begin(), device.events.end(),
                          [](const std::string& e) { return e.rfind("break off", 0) == 0; });
  ASSERT_NE(on, device.events.end());
  ASSERT_NE(off, device.events.end());
  // The difference between the two ticks after '@' is how long break was held.
  EXPECT_EQ(std::stoul(off->substr(off->find('@') + 1)) - std::stoul(on->substr(on->find('@') + 1)),
            6u);
}

// Ctrl-break unwinds out of a wait; what the abandoned step had switched on
// must not stay on the line.
TEST_F(DriverTest, CtrlBreakDuringAWaitLeavesTheLinesConsistent) {
  // Microseconds in two ticks, so the scheduled ctrl-break lands inside the six-tick break hold or
  // the wait after raising DTR.
  constexpr uint64_t kTwoTicks = static_cast<uint64_t>(2e6 / kTicksPerSecond);
  DeviceRecord& device = Open(1);
  host.ScheduleBreak(host.NowMicros() + kTwoTicks);
  EXPECT_THROW(SendBreak(zav), CtrlBreak);
  EXPECT_FALSE(device.breakOn) << "a line left in break passes nothing";

  // Broken off while opening waits for the raised DTR: OUT1 is on as recorded.
  PortClose(zav);
  // The device is made here rather than through Open, because Open would not return once PortOpen
  // throws.
  host.ScheduleBreak(host.NowMicros() + kTwoTicks);
  records.push_back(std::make_shared<DeviceRecord>());
  EXPECT_THROW(PortOpen(zav, 2, std::make_unique<RecordingDevice>(records.back(), &host)),
               CtrlBreak);
  // Port number, DTR and OUT1 were set before the DTR wait, so they stay as recorded after the
  // throw.
  EXPECT_EQ(zav.port.number, 2);
  EXPECT_TRUE(records.back()->lines.dtr);
  EXPECT_TRUE(records.back()->lines.out1);
}

TEST_F(DriverTest, FullRingRefusesAndHoldsTheDeviceUntilThereIsRoom) {
  DeviceRecord& device = Open(1);
  // 4096 bytes fill the ring; each further byte is refused and marks the device held.
  Receive(device, 4096);
  EXPECT_FALSE(device.Receive('y'));
  EXPECT_FALSE(device.Receive('y'));
  EXPECT_EQ(zav.ring.waiting, 4096);
  EXPECT_TRUE(zav.ring.deviceHeld);
  // Woken only when a good part of the ring is free, not for every slot.
  Read(kRingSize - kResumeLevel - 1);
  EXPECT_EQ(device.resumeCalls, 0);
  Read(1);
  EXPECT_EQ(device.resumeCalls, 1);
  // Filling the freed slots makes the ring full again, so the next byte is refused.
  Receive(device, kRingSize - kResumeLevel);
  EXPECT_FALSE(device.Receive('z'));
  RingReset(zav);
  EXPECT_EQ(device.resumeCalls, 2) << "a reset lets a held device go on";
  EXPECT_FALSE(zav.ring.deviceHeld);
}

TEST_F(DriverTest, ReceivedByteWakesAWaitingLoop) {
  DeviceRecord& device = Open(1);
  uint64_t before = host.NowMicros();
  device.Receive('a');
  // A byte already received makes Idle return without advancing the fake clock.
  host.Idle();
  EXPECT_EQ(host.NowMicros(), before);
}

TEST_F(DriverTest, SendingQueuesAndTheNextWaitDrainsFirst) {
  DeviceRecord& device = Open(1);
  device.events.clear();
  device.written.clear();
  // PortWriteByte and SendLine only queue bytes; SendLine appends a carriage return.
  PortWriteByte(zav, 'r');
  EXPECT_TRUE(SendLine(zav, "d 0 10"));
  EXPECT_EQ(device.written, "rd 0 10\r");
  EXPECT_TRUE(device.events.empty()) << "no drain per byte";
  // TimerStart drains the queued output once before its wait begins.
  TimerStart(zav);
  EXPECT_EQ(device.events, std::vector<std::string>{"drain"});
}

struct WireCase {
  uint16_t divisor;
  std::vector<std::pair<size_t, uint64_t>> sends;  // characters, then micros that pass
  uint64_t wait;                                   // how long TimerStart then waits
};

// At divisor 12, 96 characters take 96 × 1145.8 ≈ 110000 µs; at divisor 1, 96 × 95.5 ≈ 9166. Time
// that passes after queuing is subtracted: 110000 − 50000 = 60000. For 48 + 48 with 20000 between,
// the result is 110000 − 20000 = 90000.
TEST_F(DriverTest, AReplyWaitStartsWhenTheQueuedCharactersHaveCrossedTheLine) {
  // 11 bits a character: 1145.8 us at 9600 baud, 95.5 us at 115200.
  const WireCase cases[] = {
      {12, {{96, 0}}, 110000},
      {1, {{96, 0}}, 9166},
      {12, {{96, 50000}}, 60000},             // counted from when they were queued
      {12, {{48, 0}, {48, 0}}, 110000},       // back to back: one after the other
      {12, {{48, 20000}, {48, 0}}, 90000},    // the second waits for the first
      {12, {{96, 200000}, {96, 0}}, 110000},  // a clear line starts again from now
      {12, {{96, 200000}}, 0},                // all crossed already
  };
  for (const WireCase& c : cases) {
    Open(1);
    zav.portSettings[1].divisor = c.divisor;
    ApplyDivisor(zav);
    for (const auto& [characters, pause] : c.sends) {
      // SendLine appends a carriage return, so characters − 1 letters put exactly `characters` on
      // the wire.
      SendLine(zav, std::string(characters - 1, 'a').c_str());
      host.AdvanceMicros(pause);
    }
    const uint64_t before = host.NowMicros();
    TimerStart(zav);
    EXPECT_NEAR(static_cast<double>(host.NowMicros() - before), static_cast<double>(c.wait), 1)
        << c.divisor << " " << c.sends.size();
    EXPECT_EQ(zav.timer.start, host.Ticks()) << "the time-out counts from there";
  }
}

TEST_F(DriverTest, ASpeedChangeLetsPendingOutputLeaveFirst) {
  DeviceRecord& device = Open(1);
  PortWriteByte(zav, 'k');
  device.events.clear();
  zav.portSettings[1].divisor = 96;
  ApplyDivisor(zav);
  EXPECT_EQ(device.events, (std::vector<std::string>{"drain", "divisor 96"}))
      << "bytes still queued would go out at the new speed, garbled";
}

TEST_F(DriverTest, DtrAndOut1RecordTheirStateInThePortSettings) {
  DeviceRecord& device = Open(3);
  ClearDtr(zav);
  ClearOut1(zav);
  EXPECT_EQ(zav.portSettings[3].dtr, 0);
  EXPECT_EQ(zav.portSettings[3].out1, 0);
  EXPECT_FALSE(device.lines.dtr || device.lines.out1);
  // Clearing DTR and OUT1 leaves RTS and OUT2 as the open set them.
  EXPECT_TRUE(device.lines.rts && device.lines.out2);
  SetOut1(zav);
  EXPECT_TRUE(device.lines.out1);
  EXPECT_FALSE(device.lines.dtr);
  EXPECT_EQ(zav.portSettings[3].out1, 1);
}

TEST(DriverWithoutPort, SendingReportsFailure) {
  FakeHost host;
  Zav zav(host);
  // With no port open, sending reports failure and reading gives 0.
  EXPECT_FALSE(PortWriteByte(zav, 'a'));
  EXPECT_FALSE(SendLine(zav, "r"));
  EXPECT_EQ(RingRead(zav), 0);
}

}  // namespace
}  // namespace zav
