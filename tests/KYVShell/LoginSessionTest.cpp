// The login session alone: sequences of events and watchdog ticks, the
// actions it asks of the window and the state it ends in. Times are injected:
// a relogin after 1000 ms of silence, a login times out on its fifth waiting
// tick, ticks 10 ms apart, and one more than 5000 ms behind that is late.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "LoginSession.h"
#include "support/RowName.h"

namespace {

const LoginSession::Timings kTimings = {1000, 3, 10, 5000};

enum class Event {
    OperatorLogin,   // LoginSent(true): menu, dialog or automatic login
    ReloginSent,     // LoginSent(false): the relogin the window sent
    TakeRelogin,     // the GUI thread takes up a tick's relogin request at that time
    Success,         // a successful login answer that arrived at that time (sets the heartbeat)
    SuccessNoBeat,   // the synchronous login's success (no heartbeat)
    Failure,
    TimeoutArrives,  // the queued time-out reaches the window
    Heartbeat,       // a heartbeat that arrived at that time is passed on
    Logout,
    Tick,
    StateIs,         // records the state at that point
};

struct Step
{
    Event event;
    int64_t at;      // monotonic ms
    int repeat = 1;  // ticks: this many, 10 ms apart from at
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> actions;
    int state;
};

// Runs the steps; records what each call asks of the window ("relogin",
// "timeout", "take"/"skip"/"drop"/"answered", "online"/"held", "report"/"stale",
// "state N").
std::vector<std::string> RunSteps(LoginSession& session, const std::vector<Step>& steps)
{
    std::vector<std::string> actions;
    for (const Step& step : steps) {
        switch (step.event) {
        case Event::OperatorLogin: session.LoginSent(true); break;
        case Event::ReloginSent: session.LoginSent(false); break;
        case Event::TakeRelogin:
            switch (session.TakeRelogin(step.at)) {
            case LoginSession::Relogin::Send: actions.push_back("take"); break;
            case LoginSession::Relogin::CancelledByLogout: actions.push_back("skip"); break;
            case LoginSession::Relogin::HeartbeatInTime: actions.push_back("drop"); break;
            case LoginSession::Relogin::LoginAnswered: actions.push_back("answered"); break;
            }
            break;
        case Event::Success: actions.push_back(session.LoginSucceeded(step.at, true) ? "online" : "held"); break;
        case Event::SuccessNoBeat: actions.push_back(session.LoginSucceeded(step.at, false) ? "online" : "held"); break;
        case Event::Failure: session.LoginFailed(); break;
        case Event::TimeoutArrives: actions.push_back(session.TimeoutStands() ? "report" : "stale"); break;
        case Event::Heartbeat: session.Heartbeat(step.at); break;
        case Event::Logout: session.LogoutSucceeded(); break;
        case Event::StateIs: actions.push_back("state " + std::to_string(session.State())); break;
        case Event::Tick:
            for (int i = 0; i < step.repeat; ++i) {
                switch (session.Tick(step.at + 10 * i)) {
                case LoginSession::TickAction::ReportTimeout: actions.push_back("timeout"); break;
                case LoginSession::TickAction::SendRelogin: actions.push_back("relogin"); break;
                case LoginSession::TickAction::None: break;
                }
            }
            break;
        }
    }
    return actions;
}

using E = Event;

const std::vector<Case> kCases = {
    {"heartbeat in time keeps the session online",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 500}, {E::Heartbeat, 900}, {E::Tick, 1500, 40}},
     {"online"}, LOGIN_STATE_ONLINE},
    {"silence asks for one relogin, none more while it is pending",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1000}, {E::Tick, 1001}, {E::Tick, 5000, 50}},
     {"online", "relogin"}, LOGIN_STATE_WAITING},
    {"an unanswered relogin times out, then the next one is asked",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::TakeRelogin, 1002}, {E::ReloginSent, 1002},
      {E::Tick, 1010, 4}, {E::Tick, 1100}, {E::TimeoutArrives, 1101}, {E::Tick, 1110}},
     {"online", "relogin", "take", "timeout", "report", "relogin"}, LOGIN_STATE_WAITING},
    {"ticks wait while a relogin is not yet sent",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::Tick, 1010, 20}, {E::TakeRelogin, 1300},
      {E::ReloginSent, 1300}, {E::Tick, 1310, 4}, {E::Tick, 1400}},
     {"online", "relogin", "take", "timeout"}, LOGIN_STATE_OFFLINE},
    {"a first login unanswered times out once; no heartbeat, no relogin",
     {{E::OperatorLogin, 0}, {E::Tick, 10, 5}, {E::Tick, 100000, 30}},
     {"timeout"}, LOGIN_STATE_OFFLINE},
    {"each login times out from its own start",
     {{E::OperatorLogin, 0}, {E::Tick, 10, 3}, {E::OperatorLogin, 40}, {E::Tick, 50, 4}, {E::StateIs, 90},
      {E::Tick, 100}},
     {"state 0", "timeout"}, LOGIN_STATE_OFFLINE},
    {"a refused login is offline and asks nothing without a heartbeat",
     {{E::OperatorLogin, 0}, {E::Failure, 5}, {E::Tick, 10, 20}},
     {}, LOGIN_STATE_OFFLINE},
    {"a time-out overtaken by a success is stale",
     {{E::OperatorLogin, 0}, {E::Tick, 10, 5}, {E::Success, 60}, {E::TimeoutArrives, 61}},
     {"timeout", "online", "stale"}, LOGIN_STATE_ONLINE},
    {"a logout while a relogin is pending cancels it",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::Logout, 1002}, {E::TakeRelogin, 1003},
      {E::Tick, 9000, 20}},
     {"online", "relogin", "skip"}, LOGIN_STATE_OFFLINE},
    {"no relogin after a logout, however long the silence",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Logout, 10}, {E::Tick, 50000, 20}},
     {"online"}, LOGIN_STATE_ONLINE},
    {"a login answer after a logout is held",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::TakeRelogin, 1002}, {E::ReloginSent, 1002},
      {E::Logout, 1003}, {E::Success, 1004}, {E::Tick, 1010, 10}},
     {"online", "relogin", "take", "held"}, LOGIN_STATE_OFFLINE},
    {"the operator's next login lifts the hold",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Logout, 10}, {E::OperatorLogin, 20}, {E::Success, 30},
      {E::Tick, 1031}},
     {"online", "online", "relogin"}, LOGIN_STATE_WAITING},
    {"the watchdog's own relogin does not lift the hold",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Logout, 10}, {E::ReloginSent, 20}, {E::Success, 30}},
     {"online", "held"}, LOGIN_STATE_OFFLINE},
    {"a synchronous login sets no heartbeat: no relogin",
     {{E::OperatorLogin, 0}, {E::SuccessNoBeat, 0}, {E::Tick, 100000, 10}},
     {"online"}, LOGIN_STATE_ONLINE},
    {"a clock stepped forward counts as silence from the tick after",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 100}, {E::Tick, 1000000000}, {E::StateIs, 1000000001},
      {E::Tick, 1000000010}},
     {"online", "state 1", "relogin"}, LOGIN_STATE_WAITING},
    {"a clock stepped back behind the heartbeat asks nothing",
     {{E::OperatorLogin, 0}, {E::Success, 5000}, {E::Tick, 10, 20}},
     {"online"}, LOGIN_STATE_ONLINE},
    {"silence of exactly the limit is not yet too long",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1000}},
     {"online"}, LOGIN_STATE_ONLINE},
    // A window busy past the limit takes up the relogin the watchdog asked for
    // late; a heartbeat that arrived after the ask drops it.
    {"a heartbeat arriving after the ask drops the relogin; online, no time-out follows",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::Tick, 1010, 30}, {E::Heartbeat, 1600},
      {E::TakeRelogin, 1601}, {E::StateIs, 1602}, {E::Tick, 1610, 45}},
     {"online", "relogin", "drop", "state 1"}, LOGIN_STATE_ONLINE},
    {"no heartbeat since the tick: the relogin is sent",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::Tick, 1010, 30}, {E::TakeRelogin, 1601}},
     {"online", "relogin", "take"}, LOGIN_STATE_WAITING},
    {"a heartbeat that arrived exactly the limit before the relogin is taken drops it",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::Heartbeat, 1001}, {E::TakeRelogin, 2001}},
     {"online", "relogin", "drop"}, LOGIN_STATE_ONLINE},
    {"a heartbeat older than the limit when taken does not drop it",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::Heartbeat, 1002}, {E::TakeRelogin, 2003}},
     {"online", "relogin", "take"}, LOGIN_STATE_WAITING},
    {"a relogin dropped after a timed-out one leaves the session offline, as the tick found it",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::TakeRelogin, 1002}, {E::ReloginSent, 1002},
      {E::Tick, 1010, 5}, {E::TimeoutArrives, 1060}, {E::Tick, 1070}, {E::Heartbeat, 1080},
      {E::TakeRelogin, 1081}, {E::Tick, 1090, 10}},
     {"online", "relogin", "take", "timeout", "report", "relogin", "drop"}, LOGIN_STATE_OFFLINE},
    // A login answered just before the window stalls; the server dies in the
    // stall. The success is handled after the watchdog timed that login out and
    // asked for a relogin on the heartbeats' silence: it is no heartbeat.
    {"a success handled after the ask answers a login sent before it: the relogin is sent",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Heartbeat, 400}, {E::OperatorLogin, 500}, {E::Heartbeat, 600},
      {E::Tick, 610, 5}, {E::Tick, 1601}, {E::Success, 1700}, {E::TimeoutArrives, 1701}, {E::TakeRelogin, 1702}},
     {"online", "timeout", "relogin", "online", "stale", "take"}, LOGIN_STATE_ONLINE},
    {"a success answering a login sent after the ask drops the relogin",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::OperatorLogin, 1002}, {E::Success, 1003},
      {E::TakeRelogin, 1004}, {E::Tick, 1010, 10}},
     {"online", "relogin", "online", "answered"}, LOGIN_STATE_ONLINE},
    // Heartbeats read late (a process stopped with them in the socket) reach
    // the session after a later success was handled.
    {"a heartbeat that arrived before the success was handled does not move the silence back",
     {{E::OperatorLogin, 0}, {E::Success, 1000}, {E::Heartbeat, 500}, {E::Tick, 1600}, {E::StateIs, 1601},
      {E::Tick, 2001}},
     {"online", "state 1", "relogin"}, LOGIN_STATE_WAITING},
    // The whole client stopped for 40 s: the first tick after the stop is late
    // and judges nothing, so what waited in the socket is read first.
    {"a tick 40 s late, heartbeats read just after it: no relogin",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Heartbeat, 500}, {E::Tick, 510}, {E::Tick, 40510},
      {E::Heartbeat, 40400}, {E::Heartbeat, 40505}, {E::Tick, 40520, 10}},
     {"online"}, LOGIN_STATE_ONLINE},
    {"a tick 40 s late, no heartbeat since: the relogin is asked at the next tick",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Heartbeat, 500}, {E::Tick, 510}, {E::Tick, 40510},
      {E::StateIs, 40511}, {E::Tick, 40520}},
     {"online", "state 1", "relogin"}, LOGIN_STATE_WAITING},
    {"two late ticks in a row: the second judges",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Heartbeat, 500}, {E::Tick, 510}, {E::Tick, 40510},
      {E::Tick, 80510}},
     {"online", "relogin"}, LOGIN_STATE_WAITING},
    {"the first tick judges however long after the start",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 40000}},
     {"online", "relogin"}, LOGIN_STATE_WAITING},
    // A second stop: the skip of the first stop's late tick must not make the
    // late tick of the second judge at once, whatever the ticks between did.
    {"a second stop, heartbeats read just after it: no relogin",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Heartbeat, 500}, {E::Tick, 510}, {E::Tick, 40510},
      {E::Heartbeat, 40400}, {E::Heartbeat, 40505}, {E::Tick, 40520, 10}, {E::Heartbeat, 40600}, {E::Tick, 80610},
      {E::Heartbeat, 80500}, {E::Heartbeat, 80605}, {E::Tick, 80620, 10}},
     {"online"}, LOGIN_STATE_ONLINE},
    {"a second stop after a login answered between the two: no relogin",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Heartbeat, 500}, {E::Tick, 510}, {E::Tick, 40510},
      {E::Heartbeat, 40400}, {E::Heartbeat, 40505}, {E::OperatorLogin, 40515}, {E::Tick, 40520, 3},
      {E::Success, 40545}, {E::Tick, 80550}, {E::Heartbeat, 80400}, {E::Heartbeat, 80545}, {E::Tick, 80560, 10}},
     {"online", "online"}, LOGIN_STATE_ONLINE},
    // Every tick late: the silence is judged on every second one.
    {"a starved watchdog judges every second tick",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 10}, {E::Tick, 6000}, {E::Heartbeat, 11900},
      {E::Tick, 12000}, {E::Tick, 18000}, {E::StateIs, 18001}, {E::Tick, 24000}},
     {"online", "state 1", "relogin"}, LOGIN_STATE_WAITING},
    {"a late tick counts toward a waiting login's time-out",
     {{E::OperatorLogin, 0}, {E::Tick, 10, 3}, {E::Tick, 40000}, {E::Tick, 40010}},
     {"timeout"}, LOGIN_STATE_OFFLINE},
    {"an operator's login sent before the drop keeps waiting and times out as its own",
     {{E::OperatorLogin, 0}, {E::Success, 0}, {E::Tick, 1001}, {E::OperatorLogin, 1002}, {E::Heartbeat, 1003},
      {E::TakeRelogin, 1004}, {E::StateIs, 1005}, {E::Tick, 1010, 5}},
     {"online", "relogin", "drop", "state 0", "timeout"}, LOGIN_STATE_OFFLINE},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class LoginSessionTable : public ::testing::TestWithParam<Case> {};

TEST_P(LoginSessionTable, ActionsAndState)
{
    const Case& c = GetParam();
    LoginSession session(kTimings);
    EXPECT_EQ(session.State(), LOGIN_STATE_OFFLINE);
    EXPECT_EQ(RunSteps(session, c.steps), c.actions);
    EXPECT_EQ(session.State(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Sequences, LoginSessionTable, ::testing::ValuesIn(kCases), OrvaneTest::RowName<Case>);

// The watchdog ticks on its thread while the GUI thread takes up relogins,
// logs in and receives heartbeats: never two relogins asked before the first
// was taken up (run under the thread sanitizer as well).
TEST(LoginSessionThreads, OneReloginAtATimeAcrossThreads)
{
    LoginSession session({5, 3, 7, 5000});
    session.LoginSent(true);
    session.LoginSucceeded(0, true);
    std::atomic<int> asked{0};
    std::atomic<int> taken{0};
    std::atomic<bool> stop{false};
    std::atomic<int> overlap{0};
    std::thread watchdog([&] {
        for (int64_t now = 0; !stop; now += 7) {
            if (session.Tick(now) == LoginSession::TickAction::SendRelogin) {
                if (asked - taken != 0)
                    ++overlap;
                ++asked;
            }
        }
    });
    // Until the watchdog has asked for many relogins. Each one is a hand-off
    // between the threads, which on a busy machine may share one CPU and take
    // a time slice each: the bound is for a stuck run only.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int i = 0; asked < 500 && std::chrono::steady_clock::now() < deadline; ++i) {
        if (asked > taken) {
            // Every other one is taken up long after the last heartbeat and sent,
            // the others are dropped for a heartbeat in time.
            const int64_t takenAt = i + (taken % 2) * 10;
            ++taken;
            if (session.TakeRelogin(takenAt) == LoginSession::Relogin::Send)
                session.LoginSent(false);
        }
        if (i % 3 == 0)
            session.LoginSucceeded(i, true);
        if (i % 5 == 0)
            session.Heartbeat(i);
        (void)session.State();
    }
    stop = true;
    watchdog.join();
    EXPECT_EQ(overlap.load(), 0);
    EXPECT_GE(asked.load(), 500);
}

} // namespace
