/*
 * Turns the command line into a CHostOptions that starts from the defaults in the struct and is
 * overwritten from left to right, so the last of a repeated option counts. The first bad argument
 * ends the parsing with no options and a reason in error. Asking for help only sets a flag: the
 * arguments after it are still read and can still fail.
 */
#include "CHostOptions.h"

#include <cstdlib>
#include <cstring>

namespace {

// A whole number from 1 to limit, or -1.
int Number(const std::string& text, int limit) {
    // At most nine digits keep the value below 1000000000, which fits a 32-bit long. Signs, blanks
    // and empty text give -1, so the caller needs only one test.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value >= 1 && value <= limit ? static_cast<int>(value) : -1;
}

} // namespace

std::optional<CHostOptions> CHostOptions::Parse(int argc, char** argv, std::string* error) {
    CHostOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the value and moves i onto it, so that the loop then steps
        // past it. What the value looks like is not checked: "--log --headless" logs to a file
        // named --headless and leaves headless off.
        const auto value = [&](std::string* into) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *into = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--no-browser") {
            options.noBrowser = true;
        } else if (arg == "--player-throws") {
            options.playerThrows = true;
        } else if (arg == "--log") {
            if (!value(&options.logFile)) {
                return std::nullopt;
            }
        } else if (arg == "--script") {
            if (!value(&options.scriptFile)) {
                return std::nullopt;
            }
        } else if (arg == "--screenshot") {
            if (!value(&options.screenshotFile)) {
                return std::nullopt;
            }
        } else if (arg == "--state") {
            if (!value(&options.stateFile)) {
                return std::nullopt;
            }
        } else if (arg == "--wait-timeout") {
            if (!value(&text)) {
                return std::nullopt;
            }
            options.waitTimeoutMs = Number(text, 3600000);
            // Zero is refused too, as Number counts from 1. The -1 in the field goes no further,
            // since the options are dropped with this return.
            if (options.waitTimeoutMs < 0) {
                *error =
                    "--wait-timeout needs milliseconds from 1 to 3600000, not \"" + text + "\"";
                return std::nullopt;
            }
        } else if (arg == "--size") {
            if (!value(&text)) {
                return std::nullopt;
            }
            // Splits at the first x: "800x600" gives "800" and "600". "800x" fails on its empty
            // height and "800x600x2" on the x left in "600x2"; with no x at all both sizes become
            // -1.
            const std::size_t x = text.find('x');
            options.width = x == std::string::npos ? -1 : Number(text.substr(0, x), 8192);
            options.height = x == std::string::npos ? -1 : Number(text.substr(x + 1), 8192);
            if (options.width < 0 || options.height < 0) {
                *error = "--size needs WIDTHxHEIGHT (1 to 8192 each), not \"" + text + "\"";
                return std::nullopt;
            }
        } else {
            *error = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return options;
}

std::string CHostOptions::Usage() {
    // The defaults named in this text repeat the initial values in the struct, so a change to one
    // needs a change to the other.
    return "usage: kovhost [OPTIONS]\n"
           "The reference host of the DVD channel component: creates the control registered in\n"
           "the prefix ($KOV_PREFIX, else ~/.kov) by its ProgID, opens a channel in its window\n"
           "and serves it: banner, internet channels, video player, disc changes, saved state.\n"
           "\n"
           "  --log FILE          every call across the component's interfaces, one line each\n"
           "                      (- for standard output)\n"
           "  --script FILE       actions to run: follow LINK, insert DISC, eject, wait TEXT,\n"
           "                      sleep MS, screenshot FILE, answer, quit (one a line)\n"
           "  --screenshot FILE   save the window as PNG once the first page has painted (GTK)\n"
           "  --headless          no window on screen (also when there is no display)\n"
           "  --no-browser        show internet channels instead of opening them\n"
           "  --player-throws     the player's calls throw the host's exception\n"
           "  --state FILE        where the channel's state is kept between runs\n"
           "                      (default PREFIX/kovhost/channel.state)\n"
           "  --wait-timeout MS   how long a script's wait waits (default 10000)\n"
           "  --size WxH          size of the channel area (default 800x600)\n"
           "  --help              this text\n"
           "\n"
           "Exit status: 0 when the host ended normally, 1 when the control could not be created\n"
           "or opened or the script failed, 2 for a wrong command line or script.\n";
}
