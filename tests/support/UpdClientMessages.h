#pragma once

// One UPD client answer that the row and request tests of the UPD page read.

#include "UpdClientInfoMsg.pb.h"

namespace OrvaneTest {

// Client 7 "上海站" online, at the earth-centred x, y, z, logging in by the given protocol,
// with velocity and offset numbers that six digits do not hold whole.
inline UpdClientInfoMsg::ClientInfoResponse OneUpdClient(double x, double y, double z, int protocol)
{
    UpdClientInfoMsg::ClientInfoResponse answer;
    UpdClientInfoMsg::ClientInfo* client = answer.add_client_info();
    client->set_client_id(7);
    client->set_client_name("上海站");
    client->set_data_type("RTCM3");
    client->set_client_login_protocol(static_cast<UpdClientInfoMsg::UPD_CLIENT_LOGIN_PROTOCOL>(protocol));
    client->set_client_ip("10.0.0.8");
    client->set_client_port(2101);
    client->set_source_list("SHAO");
    client->set_client_accept(512);
    client->set_is_online(true);
    client->set_user_name("u1");
    client->mutable_client_blh()->set_b(x);
    client->mutable_client_blh()->set_l(y);
    client->mutable_client_blh()->set_h(z);
    client->mutable_client_vblh()->set_b(0.000012345678);
    client->mutable_client_vblh()->set_l(1234567.0);
    client->mutable_client_vblh()->set_h(-2.5);
    client->mutable_client_dneu()->set_n(0.1234567);
    client->mutable_client_dneu()->set_e(0);
    client->mutable_client_dneu()->set_u(1e300);
    client->set_user_pwd("pw");
    client->set_antenna_name("TRM59800.00");
    return answer;
}

}  // namespace OrvaneTest
