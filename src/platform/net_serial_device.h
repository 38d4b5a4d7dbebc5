// Serial ports that a server on the network drives, opened as the PC's COM
// port: "rfc2217://HOST:PORT" (Telnet with the COM-PORT-OPTION) and
// "tcp://HOST:PORT" (a raw byte bridge).
//
// Principles of operation. The Telnet layer (option negotiation, doubling of
// 0FFh data bytes and undoing it, subnegotiation framing) is libtelnet's;
// this device adds the COM-PORT-OPTION requests on top (com_port_option.h).
// At open the client offers the option, binary transmission both ways and
// suppress-go-ahead, waits for the server to accept the option, sets 8 data
// bits, no parity and 2 stop bits, checks the server's answers, and purges
// the server's buffers. Afterwards the speed is set with SET-BAUDRATE and
// checked against the server's answer; DTR, RTS and break travel as
// SET-CONTROL requests in the data stream, so they keep their order with
// the bytes around them. OUT1 and OUT2 have no counterpart and are recorded.
// A raw bridge has no control channel: speed, lines and break are recorded.
//
// One reader thread per device reads the socket for the device's whole
// life, decodes it and keeps the data for the sink (before `StartReceiving`
// too, so nothing the server sent is lost). It hands the data over in runs;
// when the sink takes only part of a run it waits for `ResumeReceiving`, and
// past a bound it stops reading the socket, so TCP holds the sender up.
// Encoding and decoding share one lock: libtelnet keeps one state for both
// directions.
//
// Sending. What libtelnet encodes goes into an outbox of pieces, each marked
// as data or as Telnet control (negotiation, COM-PORT-OPTION requests), and
// the outbox is written to the socket without the lock held, so the reader
// is never held up by a socket that takes nothing. Data goes out at the pace
// of the server's line (115200 / divisor, 11 bits a character), at most a
// quarter second ahead of it: whatever is on its way is past recall, and a
// purge or break request would wait behind it at the server. `Write` returns
// when the outbox is in the socket; meanwhile it waits as a serial device's
// write does: a ctrl-break ends the wait (the data not yet written is dropped,
// control and a half-written escape are still sent, so the Telnet stream
// stays whole), and a server that takes no byte for 2 s plus 4096 character
// times at the port's speed has stopped: a device failure. The reader thread
// (which writes XOFF from the sink) never waits: it queues and writes what
// the socket takes whenever it has room. `DiscardOutput` asks the server to
// purge its transmit buffer.
//
// A connection that the server closes or that fails sets `Failure()`, which
// names the address; from then on every call returns false at once. No wait
// is without a limit: the name lookup, connecting and the server's answers
// each have a time-out.
#pragma once

#include <memory>
#include <string>

#include "platform/break_signal.h"
#include "platform/net_address.h"
#include "platform/serial_device.h"

namespace zav {

// Time limits, in milliseconds.
struct NetPortTimeouts {
  int connect = 5000;  // to look the name up and connect, and for the server
                       // to accept the option
  int answer = 2000;   // for an answer to a request that is waited for
};

// Connects to the network port `name` and sets up its line. nullptr with
// `error` set when the name is malformed, the connection is refused, fails or
// times out, the server refuses the COM-PORT-OPTION or the line format, or
// `cancel` says the user gave up (then `cancelled` is true). Blocked writes
// return at a ctrl-break of `breaks` (none watched when null).
std::unique_ptr<SerialDevice> OpenNetSerialDevice(const std::string& name, const NetCancel& cancel,
                                                  const NetPortTimeouts& timeouts,
                                                  std::string& error, bool& cancelled,
                                                  BreakSignal* breaks = nullptr);

}  // namespace zav
