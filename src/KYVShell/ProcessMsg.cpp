#include "ProcessMsg.h"

// The handlers are filled by the server-message code; until then answers stay
// in the table of answers and notices are dropped by the connection layer.

void ProcessResponseMsg(KYV::KYVProtoMsg*, void*)
{
}

void ProcessNotifyMsg(KYV::KYVProtoMsg*, void*)
{
}

void ProcessPPPRAResponseMsg(KYV::KYVProtoMsg*, void*)
{
}

void ProcessPPPRANotifyMsg(KYV::KYVProtoMsg*, void*)
{
}
