#pragma once

// True when the start-up registration found none of the seven schema files
// registered yet, i.e. it alone fixed their order:
// StationInfoMsg, UserOpMsg, ServiceOpMsg, UpdClientInfoMsg, PPPRAInfoMsg,
// CommonMsg, LoginMsg.
bool KYVProtoFilesRegisteredInOrder();
