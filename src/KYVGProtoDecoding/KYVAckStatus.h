#pragma once
// The ack_status values the client tells apart in the servers' answers. Most
// answers report success with 20; the logout answer uses 30 and the UPD
// parameter save 1. Failures carry codes of their own per operation.

enum KYVAckStatus : int {
    KYV_ACK_OK = 20,
    KYV_ACK_LOGOUT_OK = 30,
    KYV_ACK_UPD_PARA_SAVED = 1,

    KYV_ACK_REGISTER_NO_DATABASE = 31,
    KYV_ACK_REGISTER_NAME_TAKEN = 32,
    KYV_ACK_REGISTER_FAILED = 33,

    // The user query and the user page.
    KYV_ACK_QUERY_NO_RECORD = 41,
    KYV_ACK_QUERY_NO_DATABASE = 42,
    KYV_ACK_QUERY_ERROR = 43,

    KYV_ACK_MODIFY_NO_RECORD = 51,
    KYV_ACK_MODIFY_NO_DATABASE = 52,
    KYV_ACK_MODIFY_QUERY_ERROR = 53,

    KYV_ACK_DELETE_NO_DATABASE = 61,
    KYV_ACK_DELETE_QUERY_ERROR = 62,

    // Service and alarm settings: saved, but the server's file not written.
    KYV_ACK_CONFIG_NOT_WRITTEN = 40,
    // The server version answer.
    KYV_ACK_VERSION_FAILED = 30,
};
