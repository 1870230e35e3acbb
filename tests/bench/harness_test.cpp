// The benchmark harness's verdict on its children: a child that dies of a signal, exits other
// than 0 or counts failed exchanges has failed, with its cause; a row with such a round has no
// ratio.
#include <gtest/gtest.h>

#include "harness.h"

namespace bench {
namespace {

TEST(Harness, AChildsFailureCarriesItsCause) {
  struct Case {
    const char* script;
    bool ok;
    const char* failure_part;
  } cases[] = {
      {"echo us 5; echo failures 0", true, ""},
      {"kill -PIPE $$", false, "killed by signal 13"},
      {"echo failures 2; echo 'peer: failure: exchange 10, bare TCP: refused' >&2", false,
       "2 failed exchanges: exchange 10, bare TCP: refused"},
      {"echo us 5; exit 3", false, "exit status 3"},
  };
  for (const Case& c : cases) {
    const ChildResult r = bench::Run({"/bin/sh", "-c", c.script});
    EXPECT_EQ(r.ok, c.ok) << c.script;
    EXPECT_NE(r.failure.find(c.failure_part), std::string::npos) << c.script << ": " << r.failure;
    EXPECT_EQ(r.ok, r.failure.empty()) << c.script;
  }
}

TEST(Harness, OneFailedRoundFailsTheRow) {
  RowRounds rounds;
  EXPECT_TRUE(rounds.Take(bench::Run({"/bin/sh", "-c", "echo failures 0"}), 0));
  EXPECT_FALSE(rounds.failed());
  EXPECT_FALSE(rounds.Take(bench::Run({"/bin/sh", "-c", "echo failures 1"}), 1));
  EXPECT_FALSE(rounds.Take(bench::Run({"/bin/sh", "-c", "exit 4"}), 2));
  EXPECT_TRUE(rounds.Take(bench::Run({"/bin/sh", "-c", "true"}), 3));
  // The first failure is the one kept, with its round.
  EXPECT_EQ(rounds.failure.rfind("round 2: ", 0), 0u) << rounds.failure;
  EXPECT_NE(rounds.failure.find("1 failed exchanges"), std::string::npos) << rounds.failure;
}

}  // namespace
}  // namespace bench
