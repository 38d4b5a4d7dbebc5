/*
 * Encodes client requests as a command byte and a big-endian value, and decodes server messages by
 * subtracting the answer offset and requiring the exact value length. Both directions share
 * ValueLength, so only the baud rate carries four bytes.
 */
#include "platform/com_port_option.h"

namespace zav {

namespace {

constexpr uint8_t kLargestCommand = static_cast<uint8_t>(ComPortCommand::kPurgeData);

size_t ValueLength(ComPortCommand command) {
  return command == ComPortCommand::kSetBaudRate ? 4 : 1;
}

}  // namespace

std::string EncodeComPortRequest(ComPortCommand command, uint32_t value) {
  std::string payload(1, static_cast<char>(command));
  if (ValueLength(command) == 4) {
    // Most significant byte first: 19200 (4B00h) becomes 00 00 4B 00.
    for (int shift = 24; shift >= 0; shift -= 8) {
      payload.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
  } else {
    payload.push_back(static_cast<char>(value & 0xFF));
  }
  return payload;
}

std::optional<ComPortAnswer> DecodeComPortAnswer(const std::string& payload) {
  if (payload.empty()) return std::nullopt;
  auto code = static_cast<uint8_t>(payload[0]);
  // With kPurgeData at 12, only codes 101 to 112 pass; 65h (101) decodes as kSetBaudRate.
  if (code <= kServerAnswerOffset || code > kServerAnswerOffset + kLargestCommand) {
    return std::nullopt;
  }
  auto command = static_cast<ComPortCommand>(code - kServerAnswerOffset);
  // Suspend and resume carry no value.
  bool bare = command == ComPortCommand::kFlowControlSuspend ||
              command == ComPortCommand::kFlowControlResume;
  size_t length = bare ? 0 : ValueLength(command);
  if (payload.size() != 1 + length) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 1; i < payload.size(); ++i) {
    value = (value << 8) | static_cast<uint8_t>(payload[i]);
  }
  return ComPortAnswer{command, value};
}

}  // namespace zav
