/*
 * Builds the STATUS text from the target mirror and the open port's settings, and prints it
 * without sending anything to the part. FormatStatus writes the port line and the part line, then
 * chooses a layout. Part model 0 gets its own range and partition arithmetic from MCON. Every
 * other part goes through AppendLayout, which works out memory models 0-3 in 4K partition steps
 * and takes models 4-7 from MemoryModelTable, then adds the CRC range check and the cautions.
 * Every helper appends to one string through AppendF.
 */
#include "target/status_command.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "serial/baud_rate_text.h"
#include "shell/console.h"
#include "target/register_model.h"

namespace zav {

namespace {

void AppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& out, const char* format, ...) {
  // vsnprintf truncates any line longer than 159 characters to fit this buffer.
  char text[160];
  va_list list;
  va_start(list, format);
  std::vsnprintf(text, sizeof text, format, list);
  va_end(list);
  out += text;
}

uint16_t UpperNibble(uint16_t value) {
  return static_cast<uint16_t>((value >> 4) & 0x0F);
}

// A size in K as an address; 64K does not fit 16 bits and shows as FFFF.
uint16_t KiloAddress(int kilo) {
  return kilo == 64 ? 0xFFFF : static_cast<uint16_t>(kilo * 1024);
}

// The partition or CRC range of a nibble in 4K steps, 15 meaning 64K.
int NibbleKilo(uint16_t nibble) {
  return nibble == 15 ? 64 : nibble * 4;
}

void AppendModel0Layout(std::string& out, const TargetInfo& t) {
  // Range is 32K when MCON bit 3 is set, else 8K. The partition is the upper nibble in 2K steps,
  // so nibble 3 gives 1800h (6K), leaving 6K of code and 2K of data in an 8K range.
  const uint16_t range = (t.MCON & MCON_BIT3) ? 0x8000 : 0x2000;
  uint16_t partition = static_cast<uint16_t>(UpperNibble(t.MCON) * 0x800);
  // Nibble 15 would give 7800h, so it is shown as the whole 32K instead.
  if (partition == 0x7800) partition = 0x8000;
  AppendF(out, "   Variable - Range: %X (%dK)  Partition: %X (%dK)\n", range, range / 1024,
          partition, partition / 1024);
  const bool aboveRange = partition > range;
  const uint16_t code = aboveRange ? range : partition;
  const uint16_t data = aboveRange ? 0 : static_cast<uint16_t>(range - partition);
  AppendF(out, "               Code: %X (%dK)  Data: %X (%dK)", code, code / 1024, data,
          data / 1024);
  const bool ce2 = (t.MCON & MCON_PES) != 0;
  // Cautions are skipped only when the partition lies within the range, is not zero and CE2
  // (MCON_PES) is off.
  if (!aboveRange && code != 0 && !ce2) return;
  out += "\n   CAUTION:";
  if (aboveRange) out += " <Partition greater than Range>";
  if (code == 0) out += " <Partition At ZERO>";
  if (ce2) out += " <CE2 Enabled>";
}

struct LayoutCautions {
  bool aboveRange = false;
  bool atZero = false;
};

// A variable-partition layout (memory models 0-3); returns the code limit.
uint16_t AppendVariableLayout(std::string& out, const TargetInfo& t, LayoutCautions& cautions) {
  // Models 0-3 give ranges of 8K, 16K, 32K and 64K. With model 2 and nibble 5 the partition is
  // 20K, so code is 20K and data 12K.
  const int rangeK = 8 << t.memoryModel;
  const int partitionK = NibbleKilo(UpperNibble(t.MCON));
  // A partition equal to the range also counts as above it, which leaves code at the whole range
  // and data at 0.
  cautions.aboveRange = partitionK >= rangeK;
  cautions.atZero = partitionK == 0;
  const int codeK = cautions.aboveRange ? rangeK : partitionK;
  const int dataK = rangeK - codeK;
  AppendF(out, "Variable - Range: %X (%dK)  Partition: %X (%dK)\n", KiloAddress(rangeK), rangeK,
          KiloAddress(partitionK), partitionK);
  AppendF(out, "               Code: %X (%dK)  Data: %X (%dK)", KiloAddress(codeK), codeK,
          KiloAddress(dataK), dataK);
  // The code limit used by the CRC check is the lower of partition and range. 64K is shown as
  // FFFF.
  return std::min(KiloAddress(partitionK), KiloAddress(rangeK));
}

void AppendCrcRange(std::string& out, const TargetInfo& t, uint16_t codeLimit) {
  // Nothing is printed unless the CRC register was read and its bit 0 is set.
  if (!(t.registersSeen & SEEN_CRC) || !(t.CRC & 0x01)) return;
  const int crcK = NibbleKilo(UpperNibble(t.CRC));
  const uint16_t crcAddress = KiloAddress(crcK);
  AppendF(out, "\n   CRC checking for range: %X (%dK)", crcAddress, crcK);
  if (crcAddress > codeLimit) {
    out += "\n      ERROR: <CRC range EXCEEDS code range>";
  } else if (crcK == 0) {
    out += "\n      ERROR: <CRC range is ZERO>";
  }
}

void AppendLayout(std::string& out, const TargetInfo& t) {
  out += "   ";
  LayoutCautions cautions;
  const uint16_t model = t.memoryModel & 0x07;
  uint16_t codeLimit;
  if (model <= 3) {
    codeLimit = AppendVariableLayout(out, t, cautions);
  } else {
    out += MemoryModelTable[model].layoutLine;
    // Model 4 code ends at 32K; models 5-7 use the full 64K, shown as FFFF.
    codeLimit = model == 4 ? 0x8000 : 0xFFFF;
  }
  const bool msl = t.MSL == 0;
  const bool pes = (t.MCON & MCON_PES) != 0;
  AppendCrcRange(out, t, codeLimit);
  // For models 4-7 both partition cautions stay false, so only PES or MSL can raise a caution
  // there.
  if (!cautions.aboveRange && !cautions.atZero && !msl && !pes) return;
  out += "\n   CAUTION:";
  if (cautions.aboveRange) {
    out += " <Partition greater than Range>";
  } else if (cautions.atZero) {
    out += " <Partition At ZERO>";
  }
  // At most one of these two is shown, and PES wins over MSL = 0.
  if (pes) {
    out += " <PES Enabled: Writing to Peripherial Space>";
  } else if (msl) {
    out += " <MSL = 0: Writing to Data Space>";
  }
}

}  // namespace

std::string FormatStatus(const Zav& zav) {
  const TargetInfo& t = zav.target;
  const PortSettings& settings = zav.portSettings[zav.port.number];
  std::string out;
  AppendF(out, "   Com: %d", zav.port.number);
  AppendF(out, "  Baud Rate: %s    Dtr: %s\n", FormatBaudRate(settings.divisor).c_str(),
          settings.dtr ? "ON " : "OFF");
  // loaderVersion is held in tenths: 23 prints as 2.3.
  AppendF(out, "   Microprocessor: QZ830%dFP  ROM Version: %d.%d\n", t.partModel,
          t.loaderVersion / 10, t.loaderVersion % 10);
  if (t.partModel == 0) {
    AppendModel0Layout(out, t);
  } else {
    AppendLayout(out, t);
  }
  return out;
}

int16_t StatusCommand(Zav& zav) {
  ConsoleWrite(zav, FormatStatus(zav).c_str());
  // Always returns 1, even when the mirror is stale.
  return 1;
}

}  // namespace zav
