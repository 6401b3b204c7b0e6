#pragma once

namespace Tavrel {

// Root of every decoded message. The decode framework, the dispatcher and the
// table of answers hold messages through this interface only.
class LogRoot {
public:
    virtual ~LogRoot() {}
    virtual int GetClassId() const = 0;
    virtual int GetMsgKind() const = 0;
    // A new, independent copy; the caller owns it.
    virtual LogRoot* Clone() const = 0;
};

} // namespace Tavrel
