#include "LoginSession.h"

LoginSession::LoginSession(const Timings& timings)
    : m_Timings(timings)
{
}

void LoginSession::LoginSent(bool byOperator)
{
    ScopedLock lock(m_Lock);
    if (byOperator)
        m_HeldAfterLogout = false;
    m_State = LOGIN_STATE_WAITING;
    ++m_LoginSerial;
}

LoginSession::Relogin LoginSession::TakeRelogin(int64_t nowMs)
{
    ScopedLock lock(m_Lock);
    m_ReloginPending = false;
    if (m_HeldAfterLogout) {
        if (m_State == LOGIN_STATE_WAITING)
            m_State = LOGIN_STATE_OFFLINE;
        return Relogin::CancelledByLogout;
    }
    const bool answered = m_AnsweredSinceAsk;
    m_AnsweredSinceAsk = false;
    if (m_HeartbeatArrived && nowMs - m_LastHeartbeatMs <= m_Timings.heartbeatSilenceMs) {
        // Still the tick's waiting (no login sent after it) goes back to what the
        // tick found; left waiting, it would time out a login never sent.
        if (m_State == LOGIN_STATE_WAITING && m_LoginSerial == m_SerialAtRelogin)
            m_State = m_StateBeforeRelogin;
        return Relogin::HeartbeatInTime;
    }
    if (answered)
        return Relogin::LoginAnswered;
    return Relogin::Send;
}

bool LoginSession::LoginSucceeded(int64_t arrivedMs, bool withHeartbeat)
{
    ScopedLock lock(m_Lock);
    if (m_HeldAfterLogout) {
        // Every login since the logout lifted the hold, so this answers one
        // sent before it: the server took the logout last.
        if (m_State == LOGIN_STATE_WAITING)
            m_State = LOGIN_STATE_OFFLINE;
        return false;
    }
    m_State = LOGIN_STATE_ONLINE;
    if (withHeartbeat) {
        CountSilenceFrom(arrivedMs);
        // Which login it answers is not known; one sent after the ask was.
        if (m_ReloginPending && m_LoginSerial != m_SerialAtRelogin)
            m_AnsweredSinceAsk = true;
    }
    return true;
}

void LoginSession::LoginFailed()
{
    ScopedLock lock(m_Lock);
    m_State = LOGIN_STATE_OFFLINE;
}

bool LoginSession::TimeoutStands() const
{
    ScopedLock lock(m_Lock);
    return m_State != LOGIN_STATE_ONLINE;
}

void LoginSession::CountSilenceFrom(int64_t ms)
{
    if (!m_SilenceCounted || ms > m_SilenceFromMs)
        m_SilenceFromMs = ms;
    m_SilenceCounted = true;
}

void LoginSession::Heartbeat(int64_t arrivedMs)
{
    ScopedLock lock(m_Lock);
    if (!m_HeartbeatArrived || arrivedMs > m_LastHeartbeatMs)
        m_LastHeartbeatMs = arrivedMs;
    m_HeartbeatArrived = true;
    CountSilenceFrom(arrivedMs);
}

void LoginSession::LogoutSucceeded()
{
    ScopedLock lock(m_Lock);
    m_HeldAfterLogout = true;
}

LoginSession::TickAction LoginSession::Tick(int64_t nowMs)
{
    ScopedLock lock(m_Lock);
    const bool late = m_Ticked && nowMs - m_LastTickMs > m_Timings.tickPeriodMs + m_Timings.lateTickMs;
    m_LastTickMs = nowMs;
    m_Ticked = true;
    // A skip answers one stop only: a tick on time ends it, also one that
    // returns below while a login waits, or the next stop would judge at once.
    if (!late)
        m_SkippedLateTick = false;
    if (m_State == LOGIN_STATE_WAITING) {
        // A relogin the GUI thread has not sent yet is not waited for.
        if (m_ReloginPending)
            return TickAction::None;
        if (m_CountedSerial != m_LoginSerial) {
            m_CountedSerial = m_LoginSerial;
            m_WaitingTicks = 0;
        }
        if (m_WaitingTicks > m_Timings.loginTimeoutTicks) {
            m_State = LOGIN_STATE_OFFLINE;
            m_WaitingTicks = 0;
            return TickAction::ReportTimeout;
        }
        ++m_WaitingTicks;
        return TickAction::None;
    }
    m_WaitingTicks = 0;
    // After a stop the connection thread has yet to read what waited in the
    // socket: heartbeats the server went on sending would look missing.
    if (late && !m_SkippedLateTick) {
        m_SkippedLateTick = true;
        return TickAction::None;
    }
    m_SkippedLateTick = false;
    if (m_SilenceCounted && !m_HeldAfterLogout && !m_ReloginPending
        && nowMs - m_SilenceFromMs > m_Timings.heartbeatSilenceMs) {
        // Waiting from now on, so the next ticks ask for nothing more even
        // while the GUI thread is busy.
        m_StateBeforeRelogin = m_State;
        m_SerialAtRelogin = m_LoginSerial;
        m_State = LOGIN_STATE_WAITING;
        m_ReloginPending = true;
        m_AnsweredSinceAsk = false;
        return TickAction::SendRelogin;
    }
    return TickAction::None;
}

int LoginSession::State() const
{
    ScopedLock lock(m_Lock);
    return m_State;
}
