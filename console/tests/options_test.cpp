/*
 * Tests ParseOptions on argument lists: each case gets a program name put in front, is parsed into
 * CliOptions, and then the device, timeout, command and help fields are compared with the expected
 * ones. Refused lists must make it return false and fill in the error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/options.h"

namespace velmora {
namespace {

TEST(CliOptionsTest, ReadsTheThreeValuesInEachForm) {
  struct Case {
    std::vector<const char*> args;
    CliOptions want;
  };
  // Builds a fully specified expected value, so each case states every field rather than relying
  // on CliOptions' own initial values.
  auto opts = [](const char* device, const char* timeout, const char* command, bool help) {
    CliOptions o;
    o.device = device;
    o.timeout = timeout;
    o.command = command;
    o.help = help;
    return o;
  };
  // The empty list expects the defaults COM1, 10 and EmiteLeituraX;. Short, long and
  // "--name=value" forms all set the same fields, and an empty value is kept as empty.
  const Case cases[] = {
      {{}, opts("COM1", "10", "EmiteLeituraX;", false)},
      {{"-d", "/dev/pts/7", "-t", "3", "-c", "X;"}, opts("/dev/pts/7", "3", "X;", false)},
      {{"--device", "COM5", "--timeout", "", "--command", "A B;"}, opts("COM5", "", "A B;", false)},
      {{"--device=COM9", "--timeout=", "--command=-x"}, opts("COM9", "", "-x", false)},
      // A value is taken as it is, even one that looks like an option.
      {{"-c", "-d"}, opts("COM1", "10", "-d", false)},
      {{"--help"}, opts("COM1", "10", "EmiteLeituraX;", true)},
      {{"-t", "5", "-h"}, opts("COM1", "5", "EmiteLeituraX;", true)},
  };
  for (const Case& c : cases) {
    // The program name goes first, as in a real argv, so the case's own arguments start at index
    // 1.
    std::vector<const char*> argv{"velmora"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(::testing::PrintToString(c.args));
    CliOptions got;
    std::string error;
    ASSERT_TRUE(ParseOptions(static_cast<int>(argv.size()), argv.data(), &got, &error)) << error;
    EXPECT_EQ(got.device, c.want.device);
    EXPECT_EQ(got.timeout, c.want.timeout);
    EXPECT_EQ(got.command, c.want.command);
    EXPECT_EQ(got.help, c.want.help);
  }
}

TEST(CliOptionsTest, RefusesUnknownArgumentsAndMissingValues) {
  // Refused: a bare word, an unknown option, a misspelled long name, an option missing its value
  // at the end, and a short option with its value joined on.
  const std::vector<std::vector<const char*>> cases = {
      {"COM1"}, {"-x"}, {"--devices=COM1"}, {"-d"}, {"-c", "X;", "--timeout"}, {"-dCOM1"},
  };
  for (const auto& args : cases) {
    std::vector<const char*> argv{"velmora"};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    CliOptions got;
    std::string error;
    EXPECT_FALSE(ParseOptions(static_cast<int>(argv.size()), argv.data(), &got, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace velmora
