#pragma once

#include <memory>

#include <QMetaType>

#include "KYVProtoMsg.h"
#include "PPPRAInfoMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

// The payload of an answer as a queued signal carries it to the GUI thread. It
// shares ownership of the whole decoded answer with the table of answers, so
// the answer stays intact until every slot it was queued to has run, however
// long the GUI thread is busy and whatever the table's sweep removes meanwhile.
template <typename T>
using HeldAnswer = std::shared_ptr<T>;

// The payload of message, held with it. A message that no table of answers
// owns (one the caller keeps itself) gives a pointer that holds nothing: the
// caller must then keep the message until the delivery has run.
template <typename T>
HeldAnswer<T> HoldPayload(KYV::KYVProtoMsg* message, T* payload)
{
    return HeldAnswer<T>(message->weak_from_this().lock(), payload);
}

Q_DECLARE_METATYPE(HeldAnswer<StationInfoMsg::BaseStationInfoResponse>)
Q_DECLARE_METATYPE(HeldAnswer<StationInfoMsg::RoverStationInfoResponse>)
Q_DECLARE_METATYPE(HeldAnswer<UpdClientInfoMsg::ClientInfoResponse>)
Q_DECLARE_METATYPE(HeldAnswer<UpdClientInfoMsg::GetUpdCalculateParaResponse>)
Q_DECLARE_METATYPE(HeldAnswer<UserOpMsg::PageOfUserInfoResponse>)
Q_DECLARE_METATYPE(HeldAnswer<PPPRAInfoMsg::PPPRAStationInfoResponse>)
Q_DECLARE_METATYPE(HeldAnswer<PPPRAInfoMsg::PPPRAUserInfoResponse>)
