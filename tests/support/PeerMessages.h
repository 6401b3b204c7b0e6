#pragma once

// Requests the test peer recorded, decoded for the tests that check what the
// window sent.

#include <string>

#include "LoginMsg.pb.h"
#include "SessionTable.h"
#include "support/TestPeer.h"

namespace OrvaneTest {

template <typename Message>
Message Parse(const PeerFrame& frame)
{
    Message message;
    message.ParseFromString(frame.payload);
    return message;
}

inline LoginMsg::LoginRequest ParseLogin(const PeerFrame& frame)
{
    return Parse<LoginMsg::LoginRequest>(frame);
}

// A check of what an action asked finds the request that carries it, or the first one
// sent after the action, never merely the first of its kind after a ClearFrames: the
// window's page refresh is a timer on the GUI thread, and a refresh sent just before the
// action can reach the peer after the clear. The window sends on the GUI thread, so these
// are polled with QTRY_*, never waited on in a blocking call.

// The first frame of that kind the peer holds that match accepts, copied to out; false
// while there is none.
template <typename Match>
bool FindFrame(const TestPeer& peer, int kind, Match match, PeerFrame* out = nullptr)
{
    for (const PeerFrame& frame : peer.Frames()) {
        if (frame.kind == kind && match(frame)) {
            if (out)
                *out = frame;
            return true;
        }
    }
    return false;
}

// The same, for the frames decoded as Request: match takes the request.
template <typename Request, typename Match>
bool FindRequest(const TestPeer& peer, int kind, Match match, Request* out = nullptr)
{
    return FindFrame(peer, kind, [&](const PeerFrame& frame) {
        Request request;
        if (!request.ParseFromString(frame.payload) || !match(request))
            return false;
        if (out)
            *out = request;
        return true;
    });
}

// Every request sent after this call carries a later session id than the one it returns:
// the ids come from one counter of the process, taken on the thread that sends.
inline int SessionMark()
{
    return RRFW_NextSessionId();
}

// The first frame of that kind sent after mark (a SessionMark).
inline bool FindFrameAfter(const TestPeer& peer, int kind, int mark, PeerFrame* out = nullptr)
{
    return FindFrame(peer, kind, [mark](const PeerFrame& frame) { return frame.sessionId > mark; }, out);
}

// Passwords are compared with QVERIFY2 and this message, never with QCOMPARE,
// so that no password reaches the test's output.
inline constexpr char kOtherPassword[] = "the login carried another password (not printed)";

}  // namespace OrvaneTest
