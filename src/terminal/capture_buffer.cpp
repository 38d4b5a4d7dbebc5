#include "terminal/capture_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "shell/arguments.h"
#include "shell/console.h"
#include "terminal/status_line.h"

namespace zav {

namespace {

constexpr uint16_t kFileNameMaximum = 128;

void ReleaseBlocks(CaptureBuffer& capture) {
  for (auto& block : capture.blocks) block.reset();
}

// The current block is full: move on to the next, or stop storing after the
// last. Either way the free space shown drops by 16K.
void AdvanceBlock(Zav& zav) {
  CaptureBuffer& capture = zav.capture;
  ++capture.currentBlock;
  if (capture.currentBlock == capture.blockCount) {
    capture.storing = 0;
    ConsoleWrite(zav, "\n\a<<Out of capture buffer space.>>\n");
  }
  DrawStatusLine(zav);
}

// Reads the file name: in the terminal window while terminal mode runs, else
// as an answer on the command line (where the window is not on the screen).
// Empty when the user pressed Enter alone or input ended.
std::string ReadFileName(Zav& zav) {
  char name[kFileNameMaximum + 1] = "";
  if (!ReadAnswer(zav, "   Filename: ", name, sizeof name)) return "";
  std::string answer(name);
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  return answer;
}

// Writes every captured byte in block order; false when any write failed
// (a full disk, a device error).
bool WriteCaptured(const CaptureBuffer& capture, std::FILE* file) {
  bool written = true;
  for (uint16_t i = 0; i <= capture.currentBlock && i < capture.blockCount; ++i) {
    const CaptureBlock& block = *capture.blocks[i];
    if (block.count == 0) continue;
    written = written && std::fwrite(block.data.data(), 1, block.count, file) == block.count;
  }
  return written && std::fflush(file) == 0 && std::ferror(file) == 0;
}

// Saves to `name`; false (with its message) when the file could not be
// opened or written, so that nothing captured is given back.
bool SaveToFile(Zav& zav, const std::string& name) {
  FileOpenStatus status;
  std::FILE* file = zav.host.OpenFile(name, "w+b", status);
  if (!file || status.critical || zav.shell.criticalError == 1) {
    if (file) std::fclose(file);
    ConsolePrintf(zav, "\nUnable to open %s.  Still capturing.\n", name.c_str());
    zav.shell.criticalError = 0;
    return false;
  }
  bool written = WriteCaptured(zav.capture, file);
  written = std::fclose(file) == 0 && written;
  if (!written || zav.shell.criticalError == 1) {
    ConsolePrintf(zav, "\nUnable to write %s.  Still capturing.\n", name.c_str());
    zav.shell.criticalError = 0;
    return false;
  }
  return true;
}

}  // namespace

int16_t CaptureCommand(Zav& zav) {
  int16_t wanted = ParseOnOff(zav, zav.capture.captureOn);
  if (wanted == 0 && zav.capture.captureOn == 1) SaveCapture(zav);
  if (wanted == 1 && zav.capture.captureOn == 0) {
    zav.capture.captureOn = 1;
    StartCapture(zav);
  }
  return 1;
}

int16_t StartCapture(Zav& zav) {
  CaptureBuffer& capture = zav.capture;
  ReleaseBlocks(capture);
  capture.blockCount = 0;
  while (capture.blockCount < kCaptureBlockLimit) {
    CaptureBlock* block = new (std::nothrow) CaptureBlock;
    if (!block) break;
    capture.blocks[capture.blockCount++].reset(block);
  }
  capture.captureOn = 0;
  capture.storing = 0;
  if (capture.blockCount == 0) {
    ConsoleWrite(zav, "\n<<No memory available for capturing.>>\n");
    return 0;
  }
  capture.captureOn = 1;
  capture.storing = 1;
  capture.currentBlock = 0;
  return 1;
}

int16_t StoreCaptureByte(Zav& zav, uint8_t byte) {
  if (zav.capture.storing == 0) return 0;
  StoreCaptureBytes(zav, &byte, 1);
  return 1;
}

void StoreCaptureBytes(Zav& zav, const uint8_t* bytes, size_t count) {
  CaptureBuffer& capture = zav.capture;
  while (count > 0 && capture.storing == 1) {
    CaptureBlock& block = *capture.blocks[capture.currentBlock];
    size_t room = kCaptureBlockBytes - block.count;
    size_t taken = std::min(room, count);
    std::memcpy(block.data.data() + block.count, bytes, taken);
    block.count = static_cast<uint16_t>(block.count + taken);
    bytes += taken;
    count -= taken;
    if (block.count == kCaptureBlockBytes) AdvanceBlock(zav);
  }
}

int16_t SaveCapture(Zav& zav) {
  CaptureBuffer& capture = zav.capture;
  if (capture.blocks[0] && capture.blocks[0]->count != 0) {
    ConsoleWrite(zav, "Enter filename to save capture buffer, CR to discard.\n");
    std::string name = ReadFileName(zav);
    if (!name.empty() && !SaveToFile(zav, name)) return 1;
  }
  ReleaseBlocks(capture);
  capture.captureOn = 0;
  capture.storing = 0;
  capture.blockCount = 0;
  return 1;
}

uint16_t CaptureFreeK(const Zav& zav) {
  const CaptureBuffer& capture = zav.capture;
  if (capture.blockCount != 0) {
    return static_cast<uint16_t>((capture.blockCount - capture.currentBlock) * 16);
  }
  // This host's heap always has room for the whole store, which is what
  // StartCapture would take.
  return static_cast<uint16_t>(kCaptureBlockLimit * 16);
}

}  // namespace zav
