// kovhost's command line: each option, and what is refused with its reason.
#include "CHostOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a command line as main would get it, with the program's name first. The argv entries
// point into the strings of args, which is why args is complete before the first pointer is taken
// and lives until Parse returns.
std::optional<CHostOptions> Parse(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "kovhost");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    return CHostOptions::Parse(static_cast<int>(argv.size()), argv.data(), error);
}

// Sets each option to something other than its default, then parses an empty command line to see
// the defaults themselves.
TEST(HostOptionsTest, ReadsEveryOption) {
    std::string error;
    const std::optional<CHostOptions> options = Parse(
        {"--log", "-", "--script", "s.txt", "--screenshot", "a.png", "--state", "st", "--headless",
         "--no-browser", "--player-throws", "--wait-timeout", "2500", "--size", "640x480"},
        &error);
    // An ASSERT, since the lines below dereference the result.
    ASSERT_TRUE(options) << error;
    // The dash is stored as it came; parsing gives it no meaning of its own.
    EXPECT_EQ(options->logFile, "-");
    EXPECT_EQ(options->scriptFile, "s.txt");
    EXPECT_EQ(options->screenshotFile, "a.png");
    EXPECT_EQ(options->stateFile, "st");
    EXPECT_TRUE(options->headless);
    EXPECT_TRUE(options->noBrowser);
    EXPECT_TRUE(options->playerThrows);
    EXPECT_EQ(options->waitTimeoutMs, 2500);
    EXPECT_EQ(options->width, 640);
    EXPECT_EQ(options->height, 480);
    EXPECT_FALSE(options->help);

    // No arguments at all is a valid command line.
    const std::optional<CHostOptions> defaults = Parse({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_EQ(defaults->waitTimeoutMs, 10000);
    EXPECT_EQ(defaults->width, 800);
    EXPECT_TRUE(Parse({"--help"}, &error)->help);
}

// Compares whole messages, because the user reads them: each names the option, the accepted range
// and the refused text.
TEST(HostOptionsTest, RefusesWhatIsNotItsOwnWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The values probe the edges: 0 lies just under the lowest timeout, 1e3 is a number only up to
    // its second character, 640 lacks the separator, 640x0 and x480 lack a usable side, and 99999
    // exceeds 8192.
    const Case cases[] = {
        {{"--log"}, "--log needs a value"},
        {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
        {{"--wait-timeout", "0"}, "--wait-timeout needs milliseconds from 1 to 3600000, not \"0\""},
        {{"--wait-timeout", "1e3"},
         "--wait-timeout needs milliseconds from 1 to 3600000, not \"1e3\""},
        {{"--size", "640"}, "--size needs WIDTHxHEIGHT (1 to 8192 each), not \"640\""},
        {{"--size", "640x0"}, "--size needs WIDTHxHEIGHT (1 to 8192 each), not \"640x0\""},
        {{"--size", "x480"}, "--size needs WIDTHxHEIGHT (1 to 8192 each), not \"x480\""},
        {{"--size", "99999x480"}, "--size needs WIDTHxHEIGHT (1 to 8192 each), not \"99999x480\""},
    };
    for (const Case& c : cases) {
        std::string error;
        // The parser must both return nothing and fill in the error.
        EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

} // namespace
