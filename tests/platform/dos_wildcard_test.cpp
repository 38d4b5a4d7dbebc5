#include "platform/dos_wildcard.h"

#include <gtest/gtest.h>

namespace zav {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(DosWildcardTest, MatchesBaseAndExtensionSeparately) {
  const WildcardCase cases[] = {
      // "*.*" finds every name, with or without an extension
      {"*.*", "prog.hex", true},
      {"*.*", "readme", true},
      {"*.*", "archive.tar.gz", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      // a pattern without a dot finds only names without an extension
      {"*", "readme", true},
      {"*", "prog.hex", false},
      {"prog", "prog", true},
      {"prog", "prog.hex", false},
      // "name.*" finds the name with every extension, and alone
      {"prog.*", "prog", true},
      {"prog.*", "prog.hex", true},
      {"prog.*", "program.hex", false},
      // the extension is what follows the last dot
      {"*.gz", "archive.tar.gz", true},
      {"*.tar", "archive.tar.gz", false},
      {"archive.tar.*", "archive.tar.gz", true},
      // "?" is one character, or nothing at the end of a part
      {"?.hex", "a.hex", true},
      {"?.hex", "ab.hex", false},
      {"ab??.hex", "ab.hex", true},
      {"ab??.hex", "abcd.hex", true},
      {"ab??.hex", "abcde.hex", false},
      {"a?c.*", "abc.x", true},
      {"a?c.*", "ac.x", false},
      {"*.h?x", "prog.hex", true},
      {"*.h?x", "prog.hx", false},
      // "*" inside a part matches any run
      {"p*g.hex", "prog.hex", true},
      {"p*g.hex", "prod.hex", false},
      {"*x*.*", "hexdump.c", true},
      // letters are compared without regard to case
      {"PROG.HEX", "prog.hex", true},
      {"prog.hex", "Prog.HEX", true},
      // "." and ".." are found by themselves and by wildcard bases
      {".", ".", true},
      {".", "..", false},
      {"..", "..", true},
      {"prog.*", ".", false},
      {"*.hex", "..", false},
  };
  for (const WildcardCase& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
}  // namespace zav
