// Scripts: what parses, and how the actions run against the host and the log, in time.
#include "CHostLog.h"
#include "CHostScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for the host and notes each call in order, so that a test can see which actions a
// script reached. It can refuse actions, have one message box open, or log a line in the middle of
// a follow.
struct FakeHost : CHostScript::Host {
    std::vector<std::string> calls;
    CHostLog* log = nullptr;
    std::string logOnFollow; // a line the host logs while it follows (as a headless page load)
    bool refuse = false;
    bool boxOpen = false;

    // Notes the call before refusing it, so a refused action still counts as one that was tried.
    bool Act(const std::string& call, std::string* problem) {
        calls.push_back(call);
        if (refuse) {
            *problem = "refused";
        }
        return !refuse;
    }
    bool FollowLink(const std::string& what, std::string* problem) override {
        // The line is logged before FollowLink returns, so it lands in the log while the action is
        // still running. A test that sets logOnFollow must set log too.
        if (!logOnFollow.empty()) {
            log->Write(logOnFollow);
        }
        return Act("follow " + what, problem);
    }
    bool InsertDisc(const std::string& disc, std::string* problem) override {
        return Act("insert " + disc, problem);
    }
    bool EjectDisc(std::string* problem) override { return Act("eject", problem); }
    bool SaveScreenshot(const std::string& file, std::string* problem) override {
        return Act("screenshot " + file, problem);
    }
    bool AnswerMessageBox() override {
        calls.push_back("answer");
        // Tells whether a box was open and closes it in the same step, so a second answer finds
        // none.
        return std::exchange(boxOpen, false);
    }
    void Quit() override { calls.push_back("quit"); }
};

// A parse error marks the test as failed but still gives the caller a script to work with: the
// empty one, which has to parse for that.
CHostScript MustParse(const std::string& text) {
    std::string error;
    std::optional<CHostScript> script = CHostScript::Parse(text, &error);
    EXPECT_TRUE(script) << error;
    return script ? *script : *CHostScript::Parse("", &error);
}

TEST(HostScriptTest, ParsesEveryActionAndRefusesWhatIsNoAction) {
    const CHostScript script = MustParse("# a comment\n\n  follow  Chapter 2: leaving  \r\n"
                                         "insert HARBOUR_2\neject\nwait page x\nsleep 50\n"
                                         "screenshot /tmp/a b.png\nanswer\nquit\n");
    ASSERT_EQ(script.Actions().size(), 8u);
    EXPECT_EQ(script.Actions()[0].argument, "Chapter 2: leaving");
    EXPECT_EQ(script.Actions()[0].line, 3);
    EXPECT_EQ(script.Actions()[3].argument, "page x");
    EXPECT_EQ(script.Actions()[5].argument, "/tmp/a b.png");
    EXPECT_EQ(script.Actions()[7].verb, CHostScript::Verb::Quit);

    struct Case {
        const char* text;
        const char* error;
    };
    const Case bad[] = {
        {"jump there", "1: unknown action \"jump\""},
        {"\nfollow", "2: follow needs an argument"},
        {"eject now", "1: eject takes no argument"},
        {"sleep soon", "1: sleep needs a number of milliseconds, not \"soon\""},
        {"sleep -5", "1: sleep needs a number of milliseconds, not \"-5\""},
        {"sleep 999999999999", "1: sleep needs a number of milliseconds, not \"999999999999\""},
        {"Quit", "1: unknown action \"Quit\""},
    };
    for (const Case& c : bad) {
        std::string error;
        EXPECT_FALSE(CHostScript::Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// Each step takes the script as far as it can go at the given time, so one call may end a wait,
// run an action and stop at the next wait.
TEST(HostScriptTest, AWaitSeesLinesSinceTheLastActionButNotTheScriptsOwn) {
    CHostLog log;
    FakeHost host;
    host.log = &log;
    CHostScript script = MustParse("wait first\nfollow x\nwait page b\nwait page a\nquit\n");
    log.Write("page a");
    // "first" is only in the script's own line about the wait.
    EXPECT_EQ(script.Step(host, log, 0), CHostScript::State::Running);
    // This line contains "first", so the next step ends that wait, runs the follow and halts at
    // "wait page b".
    log.Write("the first page");
    EXPECT_EQ(script.Step(host, log, 1), CHostScript::State::Running);
    EXPECT_EQ(host.calls, std::vector<std::string>{"follow x"});
    // "page a" came before the follow: the waits after it do not see it.
    log.Write("page b");
    EXPECT_EQ(script.Step(host, log, 2), CHostScript::State::Running);
    // A fresh "page a" after the follow is what the last wait needs; the step then goes on to
    // quit.
    log.Write("page a");
    EXPECT_EQ(script.Step(host, log, 3), CHostScript::State::Finished);
    EXPECT_EQ(host.calls.back(), "quit");
}

// The place in the log from which a wait looks has to be taken before the action runs. Taken
// afterwards, it would lie behind "page about" and the wait would find nothing.
TEST(HostScriptTest, LinesLoggedDuringAnActionCountForTheWaitAfterIt) {
    CHostLog log;
    FakeHost host;
    host.log = &log;
    host.logOnFollow = "page about";
    CHostScript script = MustParse("follow about\nwait page about\nquit\n");
    EXPECT_EQ(script.Step(host, log, 0), CHostScript::State::Finished);
}

TEST(HostScriptTest, AWaitTimesOutAndASleepLastsItsTime) {
    CHostLog log;
    FakeHost host;
    CHostScript script = MustParse("sleep 100\nwait never\n");
    // Times are the milliseconds passed to Step. The sleep starts at 1000 and ends at 1100, not at
    // 1099; the wait starts at 1100, so with 500 ms it still runs at 1599 and fails at 1600.
    script.SetWaitTimeout(500);
    EXPECT_EQ(script.Step(host, log, 1000), CHostScript::State::Running);
    EXPECT_EQ(script.Step(host, log, 1099), CHostScript::State::Running);
    EXPECT_EQ(script.Step(host, log, 1100), CHostScript::State::Running); // the wait begins
    EXPECT_EQ(script.Step(host, log, 1599), CHostScript::State::Running);
    EXPECT_EQ(script.Step(host, log, 1600), CHostScript::State::Failed);
    EXPECT_EQ(script.Failure(),
              "script line 2 (wait never): no log line with \"never\" came within 500 ms");
    // A failed script stays failed.
    log.Write("never");
    EXPECT_EQ(script.Step(host, log, 1700), CHostScript::State::Failed);
}

// One action a script, each followed by quit, so a script that went on after the refusal would
// show up as a second call.
TEST(HostScriptTest, AnActionTheHostRefusesFailsTheScript) {
    const char* actions[] = {"follow x", "insert D", "eject", "screenshot f.png"};
    for (const char* action : actions) {
        CHostLog log;
        FakeHost host;
        host.refuse = true;
        CHostScript script = MustParse(std::string(action) + "\nquit\n");
        EXPECT_EQ(script.Step(host, log, 0), CHostScript::State::Failed) << action;
        EXPECT_EQ(script.Failure(), std::string("script line 1 (") + action + "): refused");
        EXPECT_EQ(host.calls.size(), 1u) << "quit never ran";
    }
}

// The first answer closes the box and the second finds none, which is not a failure. The script
// also shows that running out of actions finishes it without a quit.
TEST(HostScriptTest, AnswerWithNoBoxOpenGoesOn) {
    CHostLog log;
    FakeHost host;
    host.boxOpen = true;
    CHostScript script = MustParse("answer\nanswer\n");
    EXPECT_EQ(script.Step(host, log, 0), CHostScript::State::Finished);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"answer", "answer"}));
}

} // namespace
