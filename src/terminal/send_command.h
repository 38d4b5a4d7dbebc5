// SEND: a file to the target through the COM port, from the terminal prompt.
//
// Principles of operation. The file is read in binary, in chunks of at most
// 199 bytes that end after a line feed. Before each character goes out
// everything received so far is shown (and captured) and the keyboard is
// looked at: space pauses and resumes, any other key aborts. A line feed goes
// out as CR LF, every other byte as read (zero bytes included), so a file
// with CR LF line ends goes out with CR CR LF. Each chunk is let leave the
// host before the next is read, so the line speed paces the transfer and a
// pause or an abort takes effect within a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "context/zav.h"

namespace zav {

inline constexpr size_t kSendChunkMaximum = 199;

// Reads the next chunk: bytes up to and including a line feed, at most 199.
// Empty at the end of the file (or after a read error; see ferror).
std::string ReadSendChunk(std::FILE* file);

// The bytes that go on the line for one character of the file.
std::string WireBytesOf(uint8_t character);

// SEND file_name: 1 when the file was sent to its end or the user aborted,
// 0 when it cannot be opened or its first read fails.
int16_t SendCommand(Zav& zav);

}  // namespace zav
