#include "KYVProtoRegistration.h"

#include <google/protobuf/generated_message_reflection.h>
#include <google/protobuf/unknown_field_set.h>

#include "CommonMsg.pb.h"
#include "LoginMsg.pb.h"
#include "PPPRAInfoMsg.pb.h"
#include "ServiceOpMsg.pb.h"
#include "StationInfoMsg.pb.h"
#include "UpdClientInfoMsg.pb.h"
#include "UserOpMsg.pb.h"

// Each generated file registers itself from a static initialiser, all of them at
// the same init priority, so between files the order would be whatever order
// the linker happened to pull the objects in. Registering the seven files here,
// one priority earlier, fixes the order; the generated initialisers then find
// their file done and return.
namespace {

bool g_registered_in_order = false;

struct SchemaRegistrar {
    SchemaRegistrar()
    {
        using google::protobuf::internal::AddDescriptorsRunner;
        using google::protobuf::internal::DescriptorTable;
        const DescriptorTable* const files[] = {
            &descriptor_table_StationInfoMsg_2eproto,   &descriptor_table_UserOpMsg_2eproto,
            &descriptor_table_ServiceOpMsg_2eproto,     &descriptor_table_UpdClientInfoMsg_2eproto,
            &descriptor_table_PPPRAInfoMsg_2eproto,     &descriptor_table_CommonMsg_2eproto,
            &descriptor_table_LoginMsg_2eproto,
        };
        bool first = true;
        for (const DescriptorTable* file : files) {
            if (file->is_initialized)
                first = false;
            AddDescriptorsRunner runner(file);
        }
        g_registered_in_order = first;
        // Decoding asks every message for its unknown fields, which hands out
        // a shared empty set created on first use; create it here, before any
        // thread exists.
        google::protobuf::UnknownFieldSet::default_instance();
    }
};

__attribute__((init_priority(101))) SchemaRegistrar g_schema_registrar;

} // namespace

// Referenced through the library's link options so that every program that
// links the protocol library also links this object.
extern "C" const int orvane_protocol_registration_anchor = 0;

bool KYVProtoFilesRegisteredInOrder()
{
    return g_registered_in_order;
}
