// libFuzzer start-up for the protocol target: rejected frames print their
// status on stdout and the runtime logs bad UTF-8 on stderr; both would only
// slow the fuzzer down.
#include <cstdio>

#include <google/protobuf/stubs/logging.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::freopen("/dev/null", "w", stdout);
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}
