#include "StoredPassword.h"

#include <libsecret/secret.h>
#include <sys/stat.h>

#include <algorithm>

namespace {

const SecretSchema& OrvaneSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = SecretServiceSource::kSchemaName;
        s.flags = SECRET_SCHEMA_NONE; // entries must carry xdg:schema, so "user"/"server" of other programs never match
        s.attributes[0] = {SecretServiceSource::kUserAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {SecretServiceSource::kServerAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return schema;
}

// GLib finds the session bus by the address variable, else by the socket in
// the user's runtime folder, else by "dbus-launch --autolaunch", which may
// start a bus of its own or wait for a display. Only a bus that is already
// there is worth asking, so the last way is never taken.
bool SessionBusKnown()
{
    const gchar* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return true;
    }
    const std::string socketPath = std::string(g_get_user_runtime_dir()) + "/bus";
    struct stat st {};
    return stat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Once cancelled, GIO finishes each call promptly with G_IO_ERROR_CANCELLED;
// this bounds the wait for that last callback as well.
constexpr guint kCancelGraceMs = 500;

// State of one look-up. Lives on the heap so that it can be abandoned, with
// its context, if the cancelled calls never come back (see Lookup).
struct LookupRun {
    GMainContext* context = nullptr;
    GCancellable* cancellable = nullptr;
    GHashTable* attributes = nullptr;
    GSource* deadline = nullptr;
    GSource* grace = nullptr;
    SecretService* service = nullptr;
    GList* items = nullptr;
    GError* error = nullptr;
    bool finished = false;
    bool timedOut = false;
    bool abandoned = false;
};

void OnSearched(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* run = static_cast<LookupRun*>(data);
    run->items = secret_service_search_finish(SECRET_SERVICE(source), result, &run->error);
    run->finished = true;
}

void OnServiceOpened(GObject*, GAsyncResult* result, gpointer data)
{
    auto* run = static_cast<LookupRun*>(data);
    run->service = secret_service_open_finish(result, &run->error);
    if (run->service == nullptr) {
        run->finished = true;
        return;
    }
    // GLib makes a bus connection end the process when the bus goes away; a
    // look-up made once at start-up must not tie the client's life to it.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(run->service)), FALSE);
    // No SECRET_SEARCH_UNLOCK: unlocking may show a prompt, which start-up
    // must not wait for. A locked entry counts as an unavailable keyring.
    secret_service_search(run->service, &OrvaneSchema(), run->attributes, SECRET_SEARCH_LOAD_SECRETS,
                          run->cancellable, OnSearched, run);
}

gboolean OnGraceOver(gpointer data)
{
    static_cast<LookupRun*>(data)->abandoned = true;
    return G_SOURCE_REMOVE;
}

gboolean OnDeadline(gpointer data)
{
    auto* run = static_cast<LookupRun*>(data);
    run->timedOut = true;
    g_cancellable_cancel(run->cancellable);
    run->grace = g_timeout_source_new(kCancelGraceMs);
    g_source_set_callback(run->grace, OnGraceOver, run, nullptr);
    g_source_attach(run->grace, run->context);
    return G_SOURCE_REMOVE;
}

void DropSource(GSource*& source)
{
    if (source != nullptr) {
        g_source_destroy(source);
        g_source_unref(source);
        source = nullptr;
    }
}

std::string DescribeError(const GError* error, bool timedOut, std::chrono::milliseconds timeout)
{
    if (timedOut && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        return "no answer from the keyring within " + std::to_string(timeout.count()) + " ms";
    }
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        return "no keyring service on the session bus";
    }
    return std::string("keyring error: ") + error->message;
}

KeyringLookup ReadResult(const LookupRun& run, std::chrono::milliseconds timeout)
{
    KeyringLookup out;
    if (run.error != nullptr) {
        out.reason = DescribeError(run.error, run.timedOut, timeout);
        return out;
    }
    if (run.items == nullptr) {
        out.status = KeyringLookupStatus::Absent;
        return out;
    }
    auto* item = static_cast<SecretItem*>(run.items->data);
    if (secret_item_get_locked(item)) {
        out.reason = "the keyring is locked";
        return out;
    }
    SecretValue* value = secret_item_get_secret(item);
    if (value == nullptr) {
        out.reason = "the keyring did not hand out the entry's secret";
        return out;
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    out.status = KeyringLookupStatus::Found;
    out.secret.assign(bytes, length);
    secret_value_unref(value);
    return out;
}

} // namespace

SecretServiceSource::SecretServiceSource(std::chrono::milliseconds timeout)
    : timeout_(std::max(timeout, std::chrono::milliseconds(0)))
{
}

// The calls run asynchronously on a private main context that this thread
// iterates until they finish or the deadline (a timer on the same context)
// cancels them. The libsecret *_sync calls can block on D-Bus activation with
// no bound of ours; a private context needs no extra thread, keeps the
// caller's (Qt's) main context untouched, and cancellation, completion and the
// deadline all run on this one thread.
KeyringLookup SecretServiceSource::Lookup(const std::string& user, const std::string& server)
{
    KeyringLookup refused;
    // The file is not checked for UTF-8, D-Bus texts must be; libsecret would
    // refuse the attributes and never call back.
    if (!g_utf8_validate(user.data(), static_cast<gssize>(user.size()), nullptr)
        || !g_utf8_validate(server.data(), static_cast<gssize>(server.size()), nullptr)) {
        refused.reason = "user name or server address is not UTF-8 text";
        return refused;
    }
    if (!SessionBusKnown()) {
        refused.reason = "no session bus";
        return refused;
    }

    auto* run = new LookupRun;
    run->context = g_main_context_new();
    run->cancellable = g_cancellable_new();
    run->attributes = secret_attributes_build(&OrvaneSchema(), kUserAttribute, user.c_str(),
                                              kServerAttribute, server.c_str(), nullptr);

    g_main_context_push_thread_default(run->context);
    run->deadline = g_timeout_source_new(static_cast<guint>(timeout_.count()));
    g_source_set_callback(run->deadline, OnDeadline, run, nullptr);
    g_source_attach(run->deadline, run->context);

    secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_NONE, run->cancellable,
                        OnServiceOpened, run);
    while (!run->finished && !run->abandoned) {
        g_main_context_iteration(run->context, TRUE);
    }

    if (run->abandoned) {
        // A call ignored its cancellation. Its callback still points at `run`
        // and is dispatched only on run->context, which nobody iterates any
        // more: leaking both is the safe way out of this rare case.
        g_main_context_pop_thread_default(run->context);
        KeyringLookup out;
        out.reason = "no answer from the keyring within " + std::to_string(timeout_.count()) + " ms";
        return out;
    }

    KeyringLookup out = ReadResult(*run, timeout_);

    DropSource(run->deadline);
    DropSource(run->grace);
    g_list_free_full(run->items, g_object_unref);
    g_clear_object(&run->service);
    // Let the proxy's clean-up run on the context it was made on.
    for (int i = 0; i < 100 && g_main_context_iteration(run->context, FALSE); ++i) {
    }
    g_main_context_pop_thread_default(run->context);
    g_main_context_unref(run->context);
    g_object_unref(run->cancellable);
    g_hash_table_unref(run->attributes);
    g_clear_error(&run->error);
    delete run;
    return out;
}

std::string ResolveStoredPassword(const std::string& user, const std::string& server,
                                  const std::string& filePassword, CredentialSource& source,
                                  std::string* note)
{
    const std::string who = "user \"" + user + "\" on \"" + server + "\"";
    const char* fileText = filePassword.empty() ? "the configuration file's password (empty)"
                                                : "the configuration file's password";
    if (user.empty() || server.empty()) {
        if (note != nullptr) {
            *note = std::string("Keyring not asked: no user name or server address; using ") + fileText + ".";
        }
        return filePassword;
    }

    KeyringLookup found = source.Lookup(user, server);
    switch (found.status) {
    case KeyringLookupStatus::Found:
        if (note != nullptr) {
            *note = "Password for " + who + " taken from the keyring.";
        }
        return std::move(found.secret);
    case KeyringLookupStatus::Absent:
        if (note != nullptr) {
            *note = "No keyring entry for " + who + "; using " + fileText + ".";
        }
        break;
    case KeyringLookupStatus::Unavailable:
        if (note != nullptr) {
            *note = "Keyring unavailable (" + found.reason + "); using " + fileText + ".";
        }
        break;
    }
    return filePassword;
}
