#pragma once

#include <QJsonObject>

class CriticalSectionLock;
class KYVShell;

namespace KYV {
class KYVProtoMsg;
}

// Callbacks of the two connection handles, run on each handle's decode thread
// with the main window as user pointer. They touch no widget: they turn server
// answers and notices into the window's queued signals.
void ProcessResponseMsg(KYV::KYVProtoMsg* message, void* user);
void ProcessNotifyMsg(KYV::KYVProtoMsg* message, void* user);
void ProcessPPPRAResponseMsg(KYV::KYVProtoMsg* message, void* user);
void ProcessPPPRANotifyMsg(KYV::KYVProtoMsg* message, void* user);

// Routes a black/white-list JSON reply by its "MsgId".
void DispatchCommonJsonMsg(int msgId, QJsonObject msgData, KYVShell* shell);

// Held by every handler of the control-server connection, and of the PPP-RA
// connection, for the handler's whole run.
extern CriticalSectionLock ProcessMsgLock;
extern CriticalSectionLock PPPRAProcessMsgLock;
