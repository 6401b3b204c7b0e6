#pragma once

// Everything of the protocol layer: schemas, kinds, decoded messages, codec.
#include "CommonMsg.pb.h"
#include "LoginMsg.pb.h"
#include "PPPRAInfoMsg.pb.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

#include "KYVFrameCodec.h"
#include "KYVMsgFactory.h"
#include "KYVMsgKind.h"
#include "KYVProtoMsg.h"
