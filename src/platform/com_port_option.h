// The Telnet COM-PORT-OPTION (option 44): the subnegotiations by which a
// client sets the serial port that a network server drives, and the server's
// answers.
//
// Principles of operation. Each request is the option's subnegotiation with a
// command byte and a value: IAC SB 44 <command> <value...> IAC SE. The server
// answers each with the command plus 100 and the value it put in force, e.g.
//   client: IAC SB 44 01 00 00 4B 00 IAC SE   (set 19200 baud)
//   server: IAC SB 44 65 00 00 4B 00 IAC SE   (19200 baud in force)
// The server may also send notifications (line and modem state, flow control)
// at any time. This file only encodes and decodes the payload between
// "IAC SB 44" and "IAC SE"; the Telnet layer adds the framing and doubles
// every 0FFh byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zav {

inline constexpr uint8_t kComPortOption = 44;
inline constexpr uint8_t kServerAnswerOffset = 100;

// Client commands.
enum class ComPortCommand : uint8_t {
  kSetBaudRate = 1,
  kSetDataSize = 2,
  kSetParity = 3,
  kSetStopSize = 4,
  kSetControl = 5,
  kNotifyLineState = 6,
  kNotifyModemState = 7,
  kFlowControlSuspend = 8,
  kFlowControlResume = 9,
  kSetLineStateMask = 10,
  kSetModemStateMask = 11,
  kPurgeData = 12,
};

// Values of kSetControl.
inline constexpr uint8_t kControlBreakOn = 5;
inline constexpr uint8_t kControlBreakOff = 6;
inline constexpr uint8_t kControlDtrOn = 8;
inline constexpr uint8_t kControlDtrOff = 9;
inline constexpr uint8_t kControlRtsOn = 11;
inline constexpr uint8_t kControlRtsOff = 12;
// Values of the line format commands.
inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kStopBitsTwo = 2;
// Values of kPurgeData: the server's buffer of bytes toward the line
// (transmit), and both that and its buffer of bytes from the line.
inline constexpr uint8_t kPurgeServerTransmit = 2;
inline constexpr uint8_t kPurgeBoth = 3;

// The payload of a request: the command byte, then the value (four bytes,
// most significant first, for the baud rate; one byte for the others).
std::string EncodeComPortRequest(ComPortCommand command, uint32_t value);

// A message from the server: `command` is the client command it answers or
// notifies about (the byte minus 100), `value` its value.
struct ComPortAnswer {
  ComPortCommand command;
  uint32_t value;
};

// Decodes a payload from the server; nullopt when it is not one (a client
// command code, or a value of the wrong length).
std::optional<ComPortAnswer> DecodeComPortAnswer(const std::string& payload);

}  // namespace zav
