#include "sim/sim_options.h"

#include <gtest/gtest.h>

namespace zav {
namespace {

TEST(SimOptions, DefaultsAreModel1Version22WithTheWorkedExampleRegisters) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions("", options, error));
  EXPECT_EQ(options.model, 1);
  EXPECT_EQ(options.versionMajor * 10 + options.versionMinor, 22);
  EXPECT_EQ(options.registers.mcon, 0x20);
  EXPECT_EQ(options.registers.rpctl, 0x01);
  EXPECT_EQ(options.registers.msl, 0x01);
  EXPECT_EQ(options.registers.crc, 0x21);
  EXPECT_EQ(options.recordBytes, 32);
}

TEST(SimOptions, EveryWordIsRead) {
  SimOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimOptions(
      "model=0,version=0.1,silent,lose=0.01,garble=0.5,slow=200ms,loaderror,ignorexoff,"
      "nomarker,locked,state=/tmp/x.state,seed=42,record=16,mcon=88,rtr=7F",
      o, error))
      << error;
  EXPECT_EQ(o.model, 0);
  EXPECT_EQ(o.versionMajor, 0);
  EXPECT_EQ(o.versionMinor, 1);
  EXPECT_TRUE(o.silent && o.loadError && o.ignoreXoff && o.noMarker && o.locked);
  EXPECT_DOUBLE_EQ(o.loseFraction, 0.01);
  EXPECT_DOUBLE_EQ(o.garbleFraction, 0.5);
  EXPECT_EQ(o.answerMicros, 200000u);
  EXPECT_EQ(o.stateFile, "/tmp/x.state");
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.recordBytes, 16);
  EXPECT_EQ(o.registers.mcon, 0x88);
  EXPECT_EQ(o.registers.rtr, 0x7F);
}

TEST(SimOptions, DelaysTakeUnits) {
  struct Case {
    const char* text;
    uint64_t micros;
  } cases[] = {{"slow=200", 200000}, {"slow=2s", 2000000}, {"slow=1500us", 1500}, {"slow=0", 0}};
  for (const Case& c : cases) {
    SimOptions options;
    std::string error;
    ASSERT_TRUE(ParseSimOptions(c.text, options, error)) << c.text;
    EXPECT_EQ(options.answerMicros, c.micros) << c.text;
  }
}

TEST(SimOptions, BadWordsAreRefusedNamingTheWordAndChangeNothing) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"model=3", "bad value in sim option: model=3"},
      {"model=1x", "bad value in sim option: model=1x"},
      {"version=22", "bad value in sim option: version=22"},
      {"version=2.x", "bad value in sim option: version=2.x"},
      {"lose=1.5", "bad value in sim option: lose=1.5"},
      {"garble=-0.1", "bad value in sim option: garble=-0.1"},
      {"slow=fast", "bad value in sim option: slow=fast"},
      {"seed=-1", "bad value in sim option: seed=-1"},
      {"record=0", "bad value in sim option: record=0"},
      {"record=33", "bad value in sim option: record=33"},
      {"mcon=100", "bad value in sim option: mcon=100"},
      {"state=", "bad value in sim option: state="},
      {"model", "sim option needs a value: model"},
      {"silent=1", "unknown sim option: silent=1"},
      {"turbo", "unknown sim option: turbo"},
      {"model=2,bogus", "unknown sim option: bogus"},
  };
  for (const Case& c : cases) {
    SimOptions options;
    options.model = 2;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(c.text, options, error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(options.model, 2) << c.text;
  }
}

TEST(SimOptions, HelpNamesEveryWord) {
  std::string help = SimOptionsHelp();
  for (const char* word :
       {"model=", "version=", "mcon=", "record=", "slow=", "silent",
        "lose=", "garble=", "seed=", "loaderror", "ignorexoff", "nomarker", "locked", "state="}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace zav
