// The size of an Intel HEX file's image, for the progress of LOAD and VERIFY.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zav {

// The data bytes of `file`'s data records up to its end record, read from
// where the file stands; the file is rewound afterwards. Lines that are no
// record count nothing.
uint32_t CountImageBytes(std::FILE* file);

}  // namespace zav
