// A list of actions that drives the host as a user would, one a line:
//   follow TEXT-OR-ADDRESS   follow a link of the page shown, found by its address or its text
//   insert DISC | eject      put a disc in the channel's drive, or empty it
//   wait TEXT                until a log line containing TEXT has appeared since the last
//                            action other than a wait began (a time-out fails the run)
//   sleep MS                 let the host run on for MS milliseconds
//   screenshot FILE          save the host window as PNG
//   answer                   answer the message box on screen with OK (none: nothing to do)
//   quit                     close the channel and end the host
// Blank lines and lines beginning with # are skipped.
#pragma once

#include "CHostLog.h"

#include <optional>
#include <string>
#include <vector>

class CHostScript {
public:
    enum class Verb { Follow, Insert, Eject, Wait, Sleep, Screenshot, Answer, Quit };
    struct Action {
        Verb verb;
        std::string argument;
        int line;
    };

    // What the actions act on. Each returns false, with the reason, when it cannot be done.
    struct Host {
        virtual bool FollowLink(const std::string& what, std::string* problem) = 0;
        virtual bool InsertDisc(const std::string& disc, std::string* problem) = 0;
        virtual bool EjectDisc(std::string* problem) = 0;
        virtual bool SaveScreenshot(const std::string& file, std::string* problem) = 0;
        virtual bool AnswerMessageBox() = 0;
        virtual void Quit() = 0;

    protected:
        ~Host() = default;
    };

    // Nothing, with "LINE: what is wrong", for a script that cannot be run.
    static std::optional<CHostScript> Parse(const std::string& text, std::string* error);
    static std::optional<CHostScript> Load(const std::string& file, std::string* error);

    const std::vector<Action>& Actions() const { return m_actions; }
    void SetWaitTimeout(int milliseconds) { m_waitTimeoutMs = milliseconds; }

    enum class State { Running, Finished, Failed };
    // Runs the actions that are due at nowMs (a monotonic clock in milliseconds) until one has
    // to wait or the script ends. After Failed, Failure() says why.
    State Step(Host& host, CHostLog& log, long long nowMs);
    const std::string& Failure() const { return m_failure; }

private:
    explicit CHostScript(std::vector<Action> actions) : m_actions(std::move(actions)) {}
    // True when the action is done; false while it waits (or when it failed: m_state says).
    bool Run(const Action& action, Host& host, CHostLog& log, long long nowMs);
    void Fail(const Action& action, const std::string& why);

    std::vector<Action> m_actions;
    std::size_t m_next = 0;
    std::optional<long long> m_waitingSince; // of the wait or sleep under way
    std::size_t m_waitFrom = 0;              // the log line a wait looks from
    int m_waitTimeoutMs = 10000;
    State m_state = State::Running;
    std::string m_failure;
};
