// A serial device in the role of the PC's UART.
//
// Principles of operation. The line is always 8 data bits, no parity, 2 stop
// bits; the speed is 115200 / divisor. Received bytes are handed, one at a
// time and in order, to a sink: the driver's receive-interrupt logic. A real
// device calls the sink from a reader thread of its own; a simulated device
// calls it from `Host::Idle` on the main thread. The sink, having stored a
// byte, calls `Host::Wake()` so that a waiting loop notices; devices never
// wake the host for received bytes.
//
// Back-pressure. The sink returns false when it cannot take the byte (the
// receive ring is full). The device then keeps that byte, takes no more from
// the line (so the operating system's buffer and the device's own flow control
// hold them) and offers the same byte again after `ResumeReceiving()`.
//
// Runs. A device that reads many bytes at once (a tty) may hand them over as
// runs to a block sink (`StartReceivingRuns`), which takes as many as it has
// room for; one hand-over per run instead of per byte keeps a flood cheap.
// The rest is kept and offered again, as a refused byte is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zav {

struct ModemLines {
  bool dtr = false;
  bool rts = false;
  bool out1 = false;
  bool out2 = false;
};

class SerialDevice {
 public:
  using ReceiveSink = std::function<bool(uint8_t)>;
  // Takes the first bytes of a run of `count`, as many as there is room for,
  // and returns how many it took.
  using ReceiveRunSink = std::function<size_t(const uint8_t* bytes, size_t count)>;

  virtual ~SerialDevice() = default;

  // Starts handing received bytes to `sink`. Bytes that arrived before are
  // handed over too (the device does not flush on start).
  virtual void StartReceiving(ReceiveSink sink) = 0;
  // As StartReceiving, handing over runs. Devices that receive byte by byte
  // hand over runs of one.
  virtual void StartReceivingRuns(ReceiveRunSink sink) {
    StartReceiving([sink = std::move(sink)](uint8_t byte) { return sink(&byte, 1) == 1; });
  }
  // After return the sink is never called again.
  virtual void StopReceiving() = 0;
  // The sink has room again: offer the held byte and go on.
  virtual void ResumeReceiving() = 0;

  // Divisor 1..65535 (baud = 115200 / divisor). False when the device refused.
  virtual bool SetDivisor(uint16_t divisor) = 0;
  // Sets the modem-control outputs. Devices without them (a pty, some USB
  // adapters) record the state and report success.
  virtual bool SetModemLines(const ModemLines& lines) = 0;
  // Holds the line in the break condition while `on`.
  virtual bool SetBreak(bool on) = 0;

  // Queues bytes for sending; may return before they have left. Safe to call
  // from the sink (for XOFF) while the main thread also writes. While the
  // device takes no bytes the call waits, with a deadline: a device that
  // stops taking bytes fails (see Failure()). A pending ctrl-break ends the
  // wait too; the call then returns false without a failure, and the caller
  // raises the break.
  virtual bool Write(const uint8_t* data, size_t count) = 0;
  // Blocks until every queued byte has left the host, as far as the device
  // can tell (a pty or a network link tells early: the driver adds the wire
  // time). Ends as Write does on a stall or a ctrl-break.
  virtual bool Drain() = 0;
  // Drops the bytes queued that have not left yet; false when the device
  // cannot recall them (they will still cross the line).
  virtual bool DiscardOutput() { return false; }

  // Empty while the device works; else why it failed (unplugged, I/O error).
  virtual std::string Failure() const = 0;
};

}  // namespace zav
