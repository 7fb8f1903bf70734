/*
 * Parses a script into a list of actions and runs them without ever blocking the caller. Step is
 * meant to be called again and again with a rising clock: it runs actions in order until one is
 * not done, and the next call enters Run again for that same action. Whether an action has already
 * begun is told by m_waitingSince, which Run sets and Step clears. Finished and Failed are final,
 * and further calls to Step then do nothing.
 */
#include "CHostScript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct VerbName {
    const char* name;
    CHostScript::Verb verb;
    bool takesArgument;
};
// Parse finds a verb here by its name and NameOf finds the name by the verb, so a new verb needs a
// row here as well as a case in Run.
constexpr VerbName kVerbs[] = {
    {"follow", CHostScript::Verb::Follow, true},
    {"insert", CHostScript::Verb::Insert, true},
    {"eject", CHostScript::Verb::Eject, false},
    {"wait", CHostScript::Verb::Wait, true},
    {"sleep", CHostScript::Verb::Sleep, true},
    {"screenshot", CHostScript::Verb::Screenshot, true},
    {"answer", CHostScript::Verb::Answer, false},
    {"quit", CHostScript::Verb::Quit, false},
};

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    // The last position is sure to exist, because a character that is not blank was found above.
    // Stripping \r lets files with CRLF line ends work.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const char* NameOf(CHostScript::Verb verb) {
    for (const VerbName& v : kVerbs) {
        if (v.verb == verb) {
            return v.name;
        }
    }
    return "?";
}

// A sleep of at most a day, in milliseconds; -1 for anything else.
long long Milliseconds(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 8) {
        return -1;
    }
    return std::strtoll(text.c_str(), nullptr, 10);
}

} // namespace

std::optional<CHostScript> CHostScript::Parse(const std::string& text, std::string* error) {
    std::vector<Action> actions;
    std::istringstream lines(text);
    std::string raw;
    // Blank lines and # lines are counted too, so the number matches the line in the file.
    for (int number = 1; std::getline(lines, raw); ++number) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t blank = line.find_first_of(" \t");
        const std::string word = line.substr(0, blank);
        // Only the ends are trimmed: "wait  page  one" gives "page  one", with its inner blanks
        // kept for the search.
        const std::string argument = blank == std::string::npos ? "" : Trim(line.substr(blank));
        const VerbName* verb = nullptr;
        for (const VerbName& v : kVerbs) {
            if (word == v.name) {
                verb = &v;
            }
        }
        const std::string where = std::to_string(number) + ": ";
        if (verb == nullptr) {
            *error = where + "unknown action \"" + word + "\"";
            return std::nullopt;
        }
        if (verb->takesArgument && argument.empty()) {
            *error = where + word + " needs an argument";
            return std::nullopt;
        }
        if (!verb->takesArgument && !argument.empty()) {
            *error = where + word + " takes no argument";
            return std::nullopt;
        }
        // Checked here because Run does not test for -1, which would end the sleep at once.
        if (verb->verb == Verb::Sleep && Milliseconds(argument) < 0) {
            *error = where + "sleep needs a number of milliseconds, not \"" + argument + "\"";
            return std::nullopt;
        }
        actions.push_back(Action{verb->verb, argument, number});
    }
    return CHostScript(std::move(actions));
}

std::optional<CHostScript> CHostScript::Load(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot read the script " + file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string problem;
    std::optional<CHostScript> script = Parse(text.str(), &problem);
    if (!script) {
        *error = file + ":" + problem;
    }
    return script;
}

CHostScript::State CHostScript::Step(Host& host, CHostLog& log, long long nowMs) {
    while (m_state == State::Running) {
        if (m_next >= m_actions.size()) {
            m_state = State::Finished;
            break;
        }
        const Action& action = m_actions[m_next];
        if (!Run(action, host, log, nowMs)) {
            break;
        }
        // Cleared before moving on, so that Run sees the next action as a new one and logs it and
        // takes its start time.
        m_waitingSince.reset();
        ++m_next;
    }
    return m_state;
}

bool CHostScript::Run(const Action& action, Host& host, CHostLog& log, long long nowMs) {
    const bool starting = !m_waitingSince;
    if (starting) {
        m_waitingSince = nowMs;
        log.WriteScript(std::string(NameOf(action.verb)) +
                        (action.argument.empty() ? "" : " " + action.argument));
        // The mark is set before the action acts, so lines logged while it runs count for a later
        // wait. A wait leaves the mark alone: after "insert", two waits both search from the
        // insert, and their lines may come in either order. A sleep does move it, so lines from
        // before the sleep are no longer found.
        if (action.verb != Verb::Wait) {
            m_waitFrom = log.LineCount();
        }
    }
    std::string problem;
    switch (action.verb) {
    case Verb::Wait:
        if (log.Contains(m_waitFrom, action.argument)) {
            return true;
        }
        // Tested after the search, so a line that is already there counts even if this step comes
        // late. With the default 10000, a wait begun at 5000 fails in the first step at 15000 or
        // later.
        if (nowMs - *m_waitingSince >= m_waitTimeoutMs) {
            Fail(action, "no log line with \"" + action.argument + "\" came within " +
                             std::to_string(m_waitTimeoutMs) + " ms");
        }
        return false;
    case Verb::Sleep:
        return nowMs - *m_waitingSince >= Milliseconds(action.argument);
    case Verb::Follow:
        if (!host.FollowLink(action.argument, &problem)) {
            Fail(action, problem);
            return false;
        }
        return true;
    case Verb::Insert:
        if (!host.InsertDisc(action.argument, &problem)) {
            Fail(action, problem);
            return false;
        }
        return true;
    case Verb::Eject:
        if (!host.EjectDisc(&problem)) {
            Fail(action, problem);
            return false;
        }
        return true;
    case Verb::Screenshot:
        if (!host.SaveScreenshot(action.argument, &problem)) {
            Fail(action, problem);
            return false;
        }
        return true;
    case Verb::Answer:
        if (!host.AnswerMessageBox()) {
            log.WriteScript("answer: no message box is open");
        }
        return true;
    case Verb::Quit:
        host.Quit();
        // Ends the loop in Step, so actions after a quit are not run.
        m_state = State::Finished;
        return true;
    }
    return true;
}

void CHostScript::Fail(const Action& action, const std::string& why) {
    m_state = State::Failed;
    m_failure = "script line " + std::to_string(action.line) + " (" + NameOf(action.verb) +
                (action.argument.empty() ? "" : " " + action.argument) + "): " + why;
}
