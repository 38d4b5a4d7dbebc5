// Options of the simulated part: which part it is and which faults it shows.
//
// Principles of operation. One text of comma-separated words configures a
// simulated part, e.g. "model=0,version=2.1,lose=0.01,seed=7". The same text
// follows "sim:" in a port mapping (ZAV_COM1=sim:model=2) and is the argument
// of the zav-sim program. Parsing either fills every field or reports the
// first bad word; nothing is half-applied.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

// The part's special registers as the loader reports them.
struct SimRegisters {
  uint8_t mcon = 0x20;   // partition 8K, memory model bits clear, PES off
  uint8_t rpctl = 0x01;  // with MCON: memory model 1 (16K variable)
  uint8_t msl = 0x01;    // writes go to program space
  uint8_t crc = 0x21;    // CRC range 8K, checking on
  uint8_t calib = 0x80;
  uint8_t rar = 0x00;
  uint8_t rcr = 0x00;
  uint8_t rtr = 0x00;
};

struct SimOptions {
  uint8_t model = 1;         // model digit 0, 1 or 2
  uint8_t versionMajor = 2;  // loader version major.minor, one digit each
  uint8_t versionMinor = 2;
  SimRegisters registers;       // register values at power-up
  uint8_t recordBytes = 32;     // data bytes per record of a "D" answer, 1-32
  uint64_t answerMicros = 100;  // time from a command line's CR to its answer
  bool silent = false;          // powered off: never answers
  double loseFraction = 0;      // share of bytes lost on the line, each way
  double garbleFraction = 0;    // share of bytes changed on the line, each way
  bool loadError = false;       // every loaded data record fails with "E:"
  bool ignoreXoff = false;      // XOFF does not pause the part's output
  bool noMarker = false;        // the sign-on lacks the family marker
  bool locked = false;          // the lock bit is set at power-up
  std::string stateFile;        // memory, registers, lock and key kept here
  uint64_t seed = 1;            // seed of the line faults
  // A CR on an empty command line, or on an empty record line of a load,
  // restarts the dialogue as break + CR does.
  // Set by zav-sim, whose pseudo-terminal cannot carry a break; no option word.
  bool bareCrRestarts = false;
};

// Parses `text` (words separated by commas; empty means all defaults) into
// `options`, which it starts from defaults. False with `error` set, naming
// the offending word, when a word is unknown or its value is out of range.
bool ParseSimOptions(const std::string& text, SimOptions& options, std::string& error);

// The option words, one per line, for the program's help text.
const char* SimOptionsHelp();

}  // namespace zav
