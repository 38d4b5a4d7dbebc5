// The capture buffer: while capture is on, the bytes received in terminal
// mode (and during SEND) are kept in memory, and when capture ends they may be
// saved to a file of the user's choice, exactly as received.
//
// Principles of operation. StartCapture takes up to 40 blocks of 16384 bytes
// at once; StoreCaptureByte appends to the block being filled and moves on to
// the next when it is full, redrawing the status line so the free space shown
// drops by 16K; when the last block is full storing stops (capture stays on).
// SaveCapture asks for a file name, writes every captured byte in order and
// gives the blocks back. When the file cannot be opened or written, nothing
// is given back: capture goes on and a later CAPTURE OFF can try again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/zav.h"

namespace zav {

// CAPTURE [ON | OFF]: no argument toggles. Switching off runs SaveCapture.
// Returns 1.
int16_t CaptureCommand(Zav& zav);

// Takes the blocks (as many as memory gives, up to 40) and switches capture
// on; 1 on success. With no block: "\n<<No memory available for capturing.>>\n",
// capture off, 0.
int16_t StartCapture(Zav& zav);

// Appends one received byte; 1 when stored, 0 when storing has stopped. The
// byte that fills the last block prints "\n\a<<Out of capture buffer space.>>\n".
int16_t StoreCaptureByte(Zav& zav, uint8_t byte);

// Appends a run of received bytes as StoreCaptureByte would one by one.
void StoreCaptureBytes(Zav& zav, const uint8_t* bytes, size_t count);

// The saving dialogue ("   Filename: "); Enter alone discards. Returns 1.
int16_t SaveCapture(Zav& zav);

// Free capture space in K for the status line: the blocks not yet full while
// capture holds blocks, else what StartCapture would take.
uint16_t CaptureFreeK(const Zav& zav);

}  // namespace zav
