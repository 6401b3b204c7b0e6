#pragma once

// The password for the automatic login and the relogin: taken from the desktop
// keyring (Secret Service) when it holds an entry for the user and the control
// server, otherwise from the configuration file's "password".
//
// Keyring entry of this program (what an operator stores with secret-tool):
//   xdg:schema = "Orvane"
//   user       = the user name, as in the configuration file's "username"
//   server     = the control server's address, as in the file's "login_ip"
// The values are compared as exact texts.
//
// Nothing here logs, prints or keeps the password; the notes returned for the
// log say only where the password came from and why the keyring was not used.

#include <chrono>
#include <string>

enum class KeyringLookupStatus {
    Found,       // an entry exists; its secret is in `secret`
    Absent,      // the keyring answered and holds no entry
    Unavailable, // no session bus, no keyring, locked, or no answer in time
};

struct KeyringLookup {
    KeyringLookupStatus status = KeyringLookupStatus::Unavailable;
    std::string secret; // only for Found
    std::string reason; // for Unavailable: why, for the log; never holds a secret
};

// A place the stored password can come from. The start-up code uses the
// Secret Service; tests put a fake in its place.
class CredentialSource {
public:
    virtual ~CredentialSource() = default;
    virtual KeyringLookup Lookup(const std::string& user, const std::string& server) = 0;
};

class SecretServiceSource final : public CredentialSource {
public:
    static constexpr const char* kSchemaName = "Orvane";
    static constexpr const char* kUserAttribute = "user";
    static constexpr const char* kServerAttribute = "server";

    // Start-up waits at most this long for the keyring; a desktop keyring
    // answers in milliseconds, one that does not is treated as unavailable.
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    explicit SecretServiceSource(std::chrono::milliseconds timeout = kDefaultTimeout);

    KeyringLookup Lookup(const std::string& user, const std::string& server) override;

private:
    std::chrono::milliseconds timeout_;
};

// The password the automatic login and the relogin use: the keyring's when it
// has an entry for `user` on `server`, else `filePassword` (possibly empty).
// The keyring is not asked when the user or the server address is empty.
// When `note` is given it receives one line for the log saying whether the
// keyring was used and why not; it names the user and the server, never a
// password. Log it as an argument ("%s"), not as a format.
std::string ResolveStoredPassword(const std::string& user, const std::string& server,
                                  const std::string& filePassword, CredentialSource& source,
                                  std::string* note = nullptr);
