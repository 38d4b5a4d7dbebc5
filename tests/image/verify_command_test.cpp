// VERIFY's reader under line faults: whatever the line does, VERIFY reports
// exactly the bytes in which the part differs from the file, and names as
// suspect only bytes of the file that it could not read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "image/load_verify_commands.h"
#include "support/sim_part_fixture.h"

namespace zav::testing {
namespace {

constexpr uint16_t kImageStart = 0x0100;
constexpr int kImageRecords = 48;
constexpr int kRecordBytes = 16;
constexpr uint64_t kTickMicros = 54925;

// How a faulty line changes the loader's answers; each fault hits some
// answers only, so that a reader that asks again gets a good one.
struct LineFault {
  const char* name;
  uint8_t recordBytes = 32;       // data bytes per answer record
  int every = 0;                  // the fault hits answers 1, 1 + every, ... (0: none)
  bool loseByte = false;          // one byte of the answer is lost
  bool garbleDigit = false;       // one hex digit becomes another
  bool wrongAddress = false;      // a true record, but of the wrong address
  uint64_t pieceGapMicros = 0;    // the answer comes in pieces of 5 bytes this far apart
  uint64_t lateEndMicros = 0;     // the end record and prompt come this late
  bool cancellingDigits = false;  // two digits changed so that the checksum still holds
};

// A loader answering "D from to" from a memory image, with a line fault.
class FaultyLoader {
 public:
  // Takes over the answers of `peer`.
  FaultyLoader(ScriptedPeer& peer, Host& host, const LineFault& fault, std::vector<uint8_t> memory)
      : fault_(fault), memory_(std::move(memory)) {
    peer.onByte = [this, &host](ScriptedPeer& self, uint8_t byte) {
      // As a loader does: ctrl-C ends what it was sending and gives a fresh
      // prompt; other controls are no part of a line.
      if (byte == 0x03) {
        line_.clear();
        self.DropPending();
        self.Deliver("\r\n>", host.NowMicros() + 2000);
        return;
      }
      if (byte < 0x20 && byte != '\r') return;
      if (byte != '\r') {
        line_.push_back(static_cast<char>(byte));
        return;
      }
      unsigned from = 0, to = 0;
      if (std::sscanf(line_.c_str(), "D %X %X", &from, &to) == 2) {
        Answer(self, host.NowMicros() + 2000, static_cast<uint16_t>(from),
               static_cast<uint16_t>(to));
      }
      line_.clear();
    };
  }

 private:
  std::string Record(uint16_t address, int count, uint16_t dataFrom) const {
    Bytes bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(memory_[(dataFrom + i) & 0xFFFF]);
    return RecordLine(address, bytes) + "\r\n";
  }

  void Answer(ScriptedPeer& self, uint64_t at, uint16_t from, uint16_t to) {
    const bool hit = fault_.every > 0 && answers_++ % fault_.every == 0;
    std::string data;
    for (uint32_t a = from; a <= to; a += fault_.recordBytes) {
      const int count = static_cast<int>(std::min<uint32_t>(fault_.recordBytes, to - a + 1));
      const bool shift = hit && fault_.wrongAddress && a == from;
      const auto shown = static_cast<uint16_t>(shift ? a + 0x20 : a);
      data += Record(shown, count, shown);
    }
    if (hit && fault_.loseByte) data.erase(data.size() / 3, 1);
    if (hit && fault_.garbleDigit) {
      char& digit = data[data.size() / 2 | 1];
      digit = digit == '7' ? '8' : '7';
    }
    if (hit && fault_.cancellingDigits) {
      // The first data byte's high digit up by one, the second's down by one.
      char& up = data[9];
      char& down = data[11];
      if (up < 'F' && up != '9' && down > '0' && down != 'A') {
        ++up;
        --down;
      }
    }
    const std::string end = ":00000001FF\r\n>";
    if (fault_.pieceGapMicros > 0) {
      for (size_t i = 0; i < data.size(); i += 5, at += fault_.pieceGapMicros) {
        self.Deliver(data.substr(i, 5), at);
      }
    } else {
      self.Deliver(data, at);
    }
    self.Deliver(end, at + (hit ? fault_.lateEndMicros : 0));
  }

  LineFault fault_;
  std::vector<uint8_t> memory_;
  std::string line_;
  int answers_ = 0;
};

struct Difference {
  uint16_t address;
  unsigned file, part;
  bool operator<(const Difference& o) const { return address < o.address; }
  bool operator==(const Difference& o) const {
    return address == o.address && file == o.file && part == o.part;
  }
};

void PrintTo(const Difference& d, std::ostream* os) {
  *os << std::hex << d.address << ": file " << d.file << ", part " << d.part;
}

class VerifyLineFaults : public SimPartTest {
 protected:
  VerifyLineFaults() {
    std::mt19937 random(7);
    image.resize(kImageRecords * kRecordBytes);
    for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
    std::string text;
    for (int r = 0; r < kImageRecords; ++r) {
      const Bytes record(image.begin() + r * kRecordBytes, image.begin() + (r + 1) * kRecordBytes);
      text += RecordLine(static_cast<uint16_t>(kImageStart + r * kRecordBytes), record) + "\n";
    }
    hex = WriteFile("image.hex", text + ":00000001FF\n");
  }

  // Puts a loader with `memory` and `fault` on the line instead of the part.
  void OpenFaulty(const LineFault& fault, std::vector<uint8_t> memory) {
    ScriptedPeer* peer = OpenScripted([](const std::string&) { return std::string(); });
    loader = std::make_unique<FaultyLoader>(*peer, host, fault, std::move(memory));
  }

  // The part's memory: the image with `changes` made to it.
  std::vector<uint8_t> PartMemory(const std::map<uint16_t, uint8_t>& changes) const {
    std::vector<uint8_t> memory(0x10000, 0);
    std::copy(image.begin(), image.end(), memory.begin() + kImageStart);
    for (auto [address, value] : changes) memory[address] = value;
    return memory;
  }

  // Runs VERIFY; returns the differences it listed and the suspect ranges it named.
  int Verify(std::set<Difference>& listed, std::vector<std::pair<unsigned, unsigned>>& suspect) {
    const int result = RunUnprepared("verify " + hex, VerifyCommand);
    output = host.TakeOutput();
    // A time-out message ends without a newline: a listed line may follow it directly.
    static const std::regex kListed(" ([0-9A-F]{4})H   ([0-9A-F]{2})H    ([0-9A-F]{2})H\n");
    static const std::regex kSuspect(
        "   <CAUTION: Compares at addresses ([0-9A-F]{4})H through ([0-9A-F]{4})H are suspect>\n");
    auto hex = [](const std::ssub_match& m) { return std::stoul(m.str(), nullptr, 16); };
    for (std::sregex_iterator m(output.begin(), output.end(), kListed), end; m != end; ++m) {
      listed.insert({static_cast<uint16_t>(hex((*m)[1])), static_cast<unsigned>(hex((*m)[2])),
                     static_cast<unsigned>(hex((*m)[3]))});
    }
    for (std::sregex_iterator m(output.begin(), output.end(), kSuspect), end; m != end; ++m) {
      suspect.emplace_back(hex((*m)[1]), hex((*m)[2]));
    }
    return result;
  }

  Bytes image;
  std::string hex;
  std::string output;
  std::unique_ptr<FaultyLoader> loader;
};

const std::map<uint16_t, uint8_t> kChanges = {
    {0x0100, 0x00}, {0x0117, 0xA5}, {0x01FF, 0x5A}, {0x0250, 0x11}, {0x03EF, 0x99}};

const LineFault kFaults[] = {
    {"clean line"},
    {"short records of 7", 7},
    {"short records of 8", 8},
    {"short records of 1", 1},
    {"lost byte", 32, 3, true},
    {"lost byte in short records", 8, 3, true},
    {"garbled digit", 32, 3, false, true},
    {"garbled digit in short records", 8, 2, false, true},
    {"wrong-address records", 32, 3, false, false, true},
    {"wrong-address short records", 8, 3, false, false, true},
    {"split answers", 32, 0, false, false, false, 20000},
    {"split short records", 7, 0, false, false, false, 20000},
    {"late end records", 32, 1, false, false, false, 0, 30 * kTickMicros},
    {"late end of short records", 8, 2, false, false, false, 0, 30 * kTickMicros},
    {"digits changed that keep the checksum", 32, 3, false, false, false, 0, 0, true},
};

TEST_F(VerifyLineFaults, ListsExactlyTheBytesThatDiffer) {
  for (const LineFault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    std::vector<uint8_t> part = PartMemory(kChanges);
    std::set<Difference> truth;
    for (auto [address, value] : kChanges) {
      const uint8_t file = image[address - kImageStart];
      if (file != value) truth.insert({address, file, value});
    }
    ASSERT_EQ(truth.size(), kChanges.size());
    OpenFaulty(fault, part);
    std::set<Difference> listed;
    std::vector<std::pair<unsigned, unsigned>> suspect;
    EXPECT_EQ(Verify(listed, suspect), 0) << output;
    EXPECT_EQ(listed, truth) << output;
    EXPECT_TRUE(suspect.empty()) << output;
  }
}

TEST_F(VerifyLineFaults, AGoodPartPassesOnEveryLine) {
  for (const LineFault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    OpenFaulty(fault, PartMemory({}));
    std::set<Difference> listed;
    std::vector<std::pair<unsigned, unsigned>> suspect;
    EXPECT_EQ(Verify(listed, suspect), 1) << output;
    EXPECT_TRUE(output.ends_with("   No Verification errors")) << output;
    EXPECT_TRUE(listed.empty()) << output;
  }
}

// The simulated part's own random faults, both ways on the line, over a long
// image: every listed difference is real, every real one is listed or lies in
// a suspect range, and a suspect range never leaves the file's image.
TEST_F(VerifyLineFaults, SimulatedPartsNoisyLine) {
  for (const char* options :
       {"lose=0.01,seed=3", "garble=0.01,seed=5", "lose=0.005,garble=0.005,record=8,seed=9"}) {
    SCOPED_TRACE(options);
    Open(options);
    Poke(0, PartMemory(kChanges));
    std::set<Difference> truth;
    for (auto [address, value] : kChanges)
      truth.insert({address, image[address - kImageStart], value});
    std::set<Difference> listed;
    std::vector<std::pair<unsigned, unsigned>> suspect;
    EXPECT_EQ(Verify(listed, suspect), 0) << output;
    for (const Difference& d : listed) EXPECT_EQ(truth.count(d), 1u) << std::hex << d.address;
    for (const Difference& d : truth) {
      bool inSuspect = false;
      for (auto [first, last] : suspect) inSuspect |= d.address >= first && d.address <= last;
      EXPECT_TRUE(listed.count(d) == 1 || inSuspect) << std::hex << d.address << "\n" << output;
    }
    for (auto [first, last] : suspect) {
      EXPECT_GE(first, kImageStart) << output;
      EXPECT_LE(first, last) << output;
      EXPECT_LT(last, kImageStart + image.size()) << output;
    }
  }
}

}  // namespace
}  // namespace zav::testing
