// kovhost's command line.
#pragma once

#include <optional>
#include <string>

struct CHostOptions {
    std::string logFile;        // --log FILE ("-" standard output)
    std::string scriptFile;     // --script FILE
    std::string screenshotFile; // --screenshot FILE: once the first page has painted
    std::string stateFile;      // --state FILE, else <prefix>/kovhost/channel.state
    bool headless = false;      // --headless, or no display
    bool noBrowser = false;     // --no-browser: internet channels are only shown
    bool playerThrows = false;  // --player-throws: the player's calls throw CINException
    bool help = false;          // --help
    int waitTimeoutMs = 10000;  // --wait-timeout MS: of a script's wait
    int width = 800;            // --size WIDTHxHEIGHT of the channel area
    int height = 600;

    // Nothing, with the reason, for a command line that is not kovhost's.
    static std::optional<CHostOptions> Parse(int argc, char** argv, std::string* error);
    static std::string Usage();
};
