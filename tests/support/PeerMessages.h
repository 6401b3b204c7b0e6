#pragma once

// Requests the test peer recorded, decoded for the tests that check what the
// window sent.

#include <string>

#include "LoginMsg.pb.h"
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

// Passwords are compared with QVERIFY2 and this message, never with QCOMPARE,
// so that no password reaches the test's output.
inline constexpr char kOtherPassword[] = "the login carried another password (not printed)";

}  // namespace OrvaneTest
