// Writing a whole buffer to a descriptor.
#pragma once

#include <cstddef>

namespace zav {

// Writes all `size` bytes to `fd`, retrying after interruptions and waiting
// while a non-blocking descriptor is full. False when the descriptor failed
// (the reader went away); errno says why.
bool WriteAll(int fd, const char* data, size_t size);

}  // namespace zav
