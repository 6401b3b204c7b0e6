#pragma once
// The control-server login of the main window, without Qt: its state, the last
// heartbeat, a relogin the watchdog asked for, the hold after a logout and the
// count of login requests. The window feeds it what happened (a login sent, an
// answer, a logout), the connection's decode thread the heartbeats as they
// arrive and the watchdog thread its ticks; each call says what the window
// must do. Every call takes the session's lock, so these threads may call it
// at the same time.

#include <cstdint>

#include "CriticalSectionLock.h"

enum {
    LOGIN_STATE_WAITING = 0,
    LOGIN_STATE_ONLINE = 1,
    LOGIN_STATE_OFFLINE = 2
};

class LoginSession
{
public:
    struct Timings
    {
        int64_t heartbeatSilenceMs; // a heartbeat older than this asks for a relogin
        int loginTimeoutTicks;      // a login waiting beyond this many ticks has timed out
        int64_t tickPeriodMs;       // the watchdog ticks this far apart...
        int64_t lateTickMs;         // ...and a tick later than that by more than this is late
    };

    // What a watchdog tick asks of the window.
    enum class TickAction { None, ReportTimeout, SendRelogin };
    // What becomes of a relogin a tick asked for, once the GUI thread takes it up.
    enum class Relogin {
        Send,              // still silent: log in again
        CancelledByLogout, // a logout came in between: the session is offline
        HeartbeatInTime,   // a heartbeat arrived within the silence limit: nothing is sent
        LoginAnswered      // a login sent after the ask succeeded: nothing is sent
    };

    explicit LoginSession(const Timings& timings);
    LoginSession(const LoginSession&) = delete;
    LoginSession& operator=(const LoginSession&) = delete;

    // A login request went out. One the operator asked for (menu, dialog,
    // automatic login) lifts a logout's hold; the watchdog's relogin does not.
    void LoginSent(bool byOperator);
    // The GUI thread takes up the relogin a tick asked for, at monotonic time
    // nowMs, maybe long after the tick when the window was busy. The silence
    // is judged again on the heartbeat notices alone: one that arrived within
    // the silence limit of nowMs means the server is there, and no new
    // connection is made. A login success handled meanwhile says nothing of
    // the server's state now when it answers a login sent before the ask (its
    // answer may have waited behind a busy window as long as the ask); only
    // one that answers a login sent after the ask drops the relogin.
    Relogin TakeRelogin(int64_t nowMs);
    // A successful login answer that reached this host at monotonic time
    // arrivedMs (the caller's now when that is not known). When
    // withHeartbeat, the watchdog counts the silence from then at the
    // earliest: the server was there when it answered, and an answer the
    // window handles late (behind a busy window, or read only after the whole
    // client was stopped) says nothing of the server since. False when it
    // answers a login sent before a logout: the window stays logged out.
    bool LoginSucceeded(int64_t arrivedMs, bool withHeartbeat);
    // A refused or unanswered login.
    void LoginFailed();
    // Whether a time-out the watchdog queued still stands (no success overtook it).
    bool TimeoutStands() const;
    // A heartbeat notice that reached this host at monotonic time arrivedMs,
    // passed on by the decode thread, not when the window would have handled
    // it, so a window that stalls cannot make an old heartbeat look new. One
    // older than the last known says nothing new.
    void Heartbeat(int64_t arrivedMs);
    // The operator logged out: no relogin and no late login answer until the
    // next login of the operator.
    void LogoutSucceeded();
    // One watchdog tick at monotonic time nowMs. A tick later than its period
    // by more than the late limit (the whole client was stopped, or the
    // watchdog starved) judges no silence: what reached this host meanwhile
    // may still wait unread in the socket. The next tick judges on the
    // arrivals read by then; never two judgements are skipped in a row, so a
    // starved watchdog judges every second tick. Any tick on time forgets a
    // skip, also one while a login waits. The first tick is never late, and a
    // late one counts toward a waiting login's time-out all the same.
    TickAction Tick(int64_t nowMs);

    int State() const;

private:
    // The caller holds m_Lock.
    void CountSilenceFrom(int64_t ms);

    const Timings m_Timings;
    mutable CriticalSectionLock m_Lock;
    int m_State = LOGIN_STATE_OFFLINE;
    // What the watchdog counts the silence from: the latest of the heartbeat
    // and login success arrivals; meaningful once m_SilenceCounted.
    int64_t m_SilenceFromMs = 0;
    bool m_SilenceCounted = false;
    // Arrival of the last heartbeat notice; meaningful once m_HeartbeatArrived.
    int64_t m_LastHeartbeatMs = 0;
    bool m_HeartbeatArrived = false;
    // A tick asked for a relogin that the GUI thread has not taken up yet.
    bool m_ReloginPending = false;
    // Since that ask, a login sent after it was answered.
    bool m_AnsweredSinceAsk = false;
    // The state that tick found, and the login request count then: a relogin
    // dropped for a heartbeat in time puts the state back unless a login went
    // out meanwhile.
    int m_StateBeforeRelogin = LOGIN_STATE_OFFLINE;
    unsigned m_SerialAtRelogin = 0;
    bool m_HeldAfterLogout = false;
    // Counts login requests, so each one times out from its own start.
    unsigned m_LoginSerial = 0;
    // The watchdog's count of waiting ticks, and the login it counts for.
    int m_WaitingTicks = 0;
    unsigned m_CountedSerial = 0;
    // The last tick's time, once one came, and whether a late tick skipped
    // the judgement of the silence since the last tick on time or judgement.
    int64_t m_LastTickMs = 0;
    bool m_Ticked = false;
    bool m_SkippedLateTick = false;
};
