#pragma once

#include <cstdint>
#include <memory>

#include "LogRoot.h"

namespace Tavrel {

// A decoded message that answers (or is) a request: the header's session id and
// the two header extras. Still abstract; KYV::KYVProtoMsg is the concrete kind.
// An answer that the table of answers keeps is shared: weak_from_this() then
// reaches its owners, so a queued delivery can hold it until it has run.
class SessionMsg : public LogRoot, public std::enable_shared_from_this<SessionMsg> {
public:
    int32_t session_id = -1;
    uint8_t aux_byte = 0;
    uint32_t aux_word = 0;
};

} // namespace Tavrel
