#pragma once

#include <cstdint>

#include "LogRoot.h"

namespace Tavrel {

// A decoded message that answers (or is) a request: the header's session id and
// the two header extras. Still abstract; KYV::KYVProtoMsg is the concrete kind.
class SessionMsg : public LogRoot {
public:
    int32_t session_id = -1;
    uint8_t aux_byte = 0;
    uint32_t aux_word = 0;
};

} // namespace Tavrel
