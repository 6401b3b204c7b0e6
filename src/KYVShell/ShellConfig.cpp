/*
 * Reads the client's settings file into the process-wide record and rewrites single members of it.
 * A read opens the path through OpenRegularFile, parses at most kShellConfigMaxBytes with cJSON
 * and copies the needed keys into a ShellConfig, with texts cut at a UTF-8 boundary. A write reads
 * the same document again, swaps one member of "shell_config" for a new item, turns every number
 * into a raw item carrying FormatNumber's text, prints the tree and hands it to
 * ReplaceThroughSibling through the operations in g_FileOps, which tests may swap. Files or texts
 * longer than the reader reads are never written.
 */
#include "ShellConfig.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Log.h"
#include "PlatformPath.h"
#include "RegularFile.h"

// Zero-initialized, so every text is empty and every number zero until LoadConfig fills it.
ShellConfig g_ShellConfig = {};

namespace {

// cJSON's own "find" is already case-insensitive; the const cast only works
// around its non-const signature.
const cJSON* FindMember(const cJSON* object, const char* key)
{
    return cJSON_GetObjectItem(const_cast<cJSON*>(object), key);
}

void CopyText(char* out, const cJSON* item)
{
    // A missing key arrives here as null, which cJSON_IsString rejects, so an absent username or
    // password also ends as an empty string.
    out[0] = '\0';
    // A text key holding something else than a text reads as empty.
    if (cJSON_IsString(item) && item->valuestring != nullptr) {
        CopyUtf8Prefix(out, item->valuestring, kShellConfigTextBytes);
    }
}

// The number text the file has always carried: "%d" for a value that is its
// own 32-bit integer, else twelve decimals. Written by hand in the C locale, so
// a process locale with a decimal comma cannot change the file.
std::string FormatNumber(double value)
{
    char buffer[512];
    // The range test comes before the cast because converting an out-of-range double to int is
    // undefined. For example, 8097.0 prints as "8097", while 8097.5 takes the fixed branch and
    // prints "8097.500000000000".
    if (value >= INT_MIN && value <= INT_MAX && value == static_cast<double>(static_cast<int>(value))) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(value));
        return std::string(buffer, result.ptr);
    }
    // 512 bytes hold any finite double in fixed notation with twelve decimals, since the largest
    // has 309 integer digits. A failure yields an empty string, which RewriteNumbers treats as an
    // error.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 12);
    if (result.ec != std::errc()) {
        return std::string();
    }
    return std::string(buffer, result.ptr);
}

// Turns every number of the tree into a raw item holding FormatNumber's text,
// keeping member names, so that cJSON's formatted printer writes our text.
bool RewriteNumbers(cJSON* parent)
{
    for (cJSON* item = parent->child; item != nullptr;) {
        // next is saved first because cJSON_ReplaceItemViaPointer frees the replaced item, and
        // item->next could not be read after that.
        cJSON* next = item->next;
        if (cJSON_IsNumber(item)) {
            // Infinity and NaN have no JSON text, so the whole rewrite is abandoned rather than
            // printing a file that cannot be parsed back.
            if (!std::isfinite(item->valuedouble)) {
                return false;
            }
            std::string text = FormatNumber(item->valuedouble);
            if (text.empty()) {
                return false;
            }
            cJSON* raw = cJSON_CreateRaw(text.c_str());
            if (raw == nullptr) {
                return false;
            }
            // The raw item takes over the member's name along with its StringIsConst flag, which
            // tells cJSON_Delete whether the name may be freed. The old item loses both, so
            // deleting it does not free a name that raw now uses.
            raw->string = item->string;
            raw->type |= item->type & cJSON_StringIsConst;
            item->string = nullptr;
            item->type &= ~cJSON_StringIsConst;
            // The replacement keeps the item's place in the list, so the order of members in the
            // file is unchanged.
            cJSON_ReplaceItemViaPointer(parent, item, raw);
        } else if (cJSON_IsObject(item) || cJSON_IsArray(item)) {
            // Nested objects and arrays are walked too, and a failure at any depth aborts the
            // whole write.
            if (!RewriteNumbers(item)) {
                return false;
            }
        }
        item = next;
    }
    return true;
}

// Puts replacement in the place of member, keeping the member's key as spelled
// in the file (a key in another case is rewritten in place).
void ReplaceMember(cJSON* object, cJSON* member, cJSON* replacement)
{
    replacement->string = member->string;
    replacement->type |= member->type & cJSON_StringIsConst;
    // The name is detached from member because cJSON_ReplaceItemViaPointer deletes member, which
    // would otherwise free the name that replacement now carries.
    member->string = nullptr;
    member->type &= ~cJSON_StringIsConst;
    cJSON_ReplaceItemViaPointer(object, member, replacement);
}

struct DocumentDeleter
{
    void operator()(cJSON* document) const { cJSON_Delete(document); }
};

// Each rewrite reads this pointer. It points at the system's calls unless
// SetShellConfigFileOpsForTest installed others.
const ShellConfigFileOps* g_FileOps = &SystemFileRewriteOps();

// Replaces the file with text (see ReplaceThroughSibling) and says in the log
// which way was taken.
bool ReplaceFile(const char* path, const std::string& text)
{
    // The result is an outcome plus errno-style codes. Each case maps to one log line, and only
    // Replaced and RewrittenInPlace return true.
    const SiblingReplaceResult result = ReplaceThroughSibling(path, text, *g_FileOps);
    switch (result.outcome) {
    case SiblingReplaceOutcome::Replaced:
        Log_Info("WriteShellConfig:rewritten through a temporary file and a rename");
        return true;
    case SiblingReplaceOutcome::RewrittenInPlace:
        Log_Warn("WriteShellConfig:no temporary file beside the configuration file (%s); rewritten in place",
                 strerror(result.folderError));
        return true;
    case SiblingReplaceOutcome::NoFile:
        Log_Error("WriteShellConfig:cannot rewrite the configuration file (%s)",
                  OpenRegularFileReason(path, result.fileError).c_str());
        return false;
    case SiblingReplaceOutcome::ReplaceFailed:
        Log_Error("WriteShellConfig:cannot rewrite the configuration file");
        return false;
    case SiblingReplaceOutcome::InPlaceRefused:
        Log_Error("WriteShellConfig:no temporary file beside the configuration file (%s) and the file is not "
                  "writable (%s); not rewritten",
                  strerror(result.folderError), OpenRegularFileReason(path, result.fileError).c_str());
        return false;
    case SiblingReplaceOutcome::SiblingRefused:
        Log_Error("WriteShellConfig:cannot make a temporary file beside the configuration file (%s); not rewritten",
                  strerror(result.folderError));
        return false;
    case SiblingReplaceOutcome::InPlaceFailed:
        Log_Error("WriteShellConfig:rewriting the configuration file in place failed (%s); its old text is written "
                  "back",
                  strerror(result.writeError));
        return false;
    case SiblingReplaceOutcome::InPlaceBroken:
        // No copy of the new text: the folder takes no new file, and the text holds the password.
        Log_Error("WriteShellConfig:rewriting the configuration file in place failed (%s) and its old text could "
                  "not be written back (%s); the file may not hold a valid text, and its new text is kept nowhere",
                  strerror(result.writeError),
                  result.restoreError != 0 ? strerror(result.restoreError) : "it reads back otherwise");
        return false;
    }
    // Reached only for an outcome value outside the listed cases.
    return false;
}

// A file longer than the reader reads would lose its tail in a rewrite.
bool FileFitsReader(const char* path)
{
    struct stat info;
    // A failed stat counts as not fitting, so the file is left alone. For example, a 1500-byte
    // file would be read only to its first 1024 bytes.
    return stat(path, &info) == 0 && info.st_size <= kShellConfigMaxBytes;
}

// Common part of the three writers: read, find the member, put the item that
// makeValue returns in its place, print and rewrite.
template <typename MakeValue>
bool WriteShellConfigMember(const char* path, const char* key, MakeValue makeValue)
{
    if (path == nullptr || key == nullptr) {
        return false;
    }
    // The document comes from the same reader used at start-up, so a write sees exactly the bytes
    // the next start will see. The unique_ptr frees it on every early return.
    std::unique_ptr<cJSON, DocumentDeleter> document(ReadJsonFile(path));
    if (!document) {
        return false;
    }
    if (!FileFitsReader(path)) {
        Log_Error("WriteShellConfig:configuration file is longer than the reader reads; not rewritten");
        return false;
    }
    cJSON* shellConfig = cJSON_GetObjectItem(document.get(), "shell_config");
    if (!cJSON_IsObject(shellConfig)) {
        return false;
    }
    // The lookup ignores case, so "Port" in the file matches the key "port" and keeps its own
    // spelling. A missing key fails the write, so the file is never extended.
    cJSON* member = cJSON_GetObjectItem(shellConfig, key);
    if (member == nullptr) {
        return false;
    }
    // makeValue runs only once the member is found. A null from cJSON's allocator aborts the write
    // with the file untouched.
    cJSON* replacement = makeValue();
    if (replacement == nullptr) {
        return false;
    }
    ReplaceMember(shellConfig, member, replacement);
    // Every number in the whole document is rewritten, not just the new member, so the printed
    // file uses FormatNumber's text throughout. On failure the half-rewritten tree is only freed,
    // never printed.
    if (!RewriteNumbers(document.get())) {
        Log_Error("WriteShellConfig:a number cannot be written");
        return false;
    }
    char* printed = cJSON_Print(document.get());
    if (printed == nullptr) {
        return false;
    }
    std::string text(printed);
    cJSON_free(printed);
    // The check comes after printing because formatting adds whitespace. A text over 1024 bytes
    // could not be read back whole at the next start.
    if (text.size() > static_cast<size_t>(kShellConfigMaxBytes)) {
        Log_Error("WriteShellConfig:rewrite refused, the new text is longer than the reader reads");
        return false;
    }
    return ReplaceFile(path, text);
}

} // namespace

void CopyUtf8Prefix(char* out, const char* text, int maxBytes)
{
    // The limit counts bytes, not characters, and text must be terminated.
    size_t length = strlen(text);
    // For example, with maxBytes 30 and a 32-byte text whose byte 30 is the second byte of a
    // two-byte character, text[30] is a continuation byte. The length steps back to 29, and the
    // character starting at byte 29 is dropped whole.
    if (length > static_cast<size_t>(maxBytes)) {
        length = static_cast<size_t>(maxBytes);
        // Step back over continuation bytes so the cut falls before a character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    memcpy(out, text, length);
    out[length] = '\0';
}

cJSON* ReadJsonFile(const char* path)
{
    // A pipe or a device at the path would keep start-up waiting.
    int error = 0;
    // A null path skips the open and goes straight to the failure branch with fd -1.
    const int fd = path != nullptr ? OpenRegularFile(path, O_RDONLY, 0, &error) : -1;
    FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        // When fdopen fails, the descriptor still belongs to this code and is closed. Only a path
        // that is not a regular file gets a log line; other open errors just print.
        if (fd >= 0) {
            close(fd);
        } else if (error == kNotRegularFile) {
            Log_Error("ReadJsonFile:%s", OpenRegularFileReason(path, error).c_str());
        }
        printf("open file failed\n");
        return nullptr;
    }
    // One byte more than is read, for the terminator that cJSON_Parse needs.
    char buffer[kShellConfigMaxBytes + 1];
    // Bytes past kShellConfigMaxBytes are never read, which is why the writers refuse longer files
    // and texts.
    size_t count = fread(buffer, 1, kShellConfigMaxBytes, file);
    // An empty file is treated as a failure, the same as an unreadable one.
    if (count == 0) {
        fclose(file);
        printf("read file failed \n");
        return nullptr;
    }
    fclose(file);
    buffer[count] = '\0';
    cJSON* document = cJSON_Parse(buffer);
    if (document == nullptr) {
        printf("create json failed \n");
        return nullptr;
    }
    return document;
}

bool ParseShellConfig(const cJSON* document, ShellConfig* out)
{
    if (document == nullptr || out == nullptr) {
        return false;
    }
    // Cleared first, so every field not set below is zero or empty, even on a false return.
    memset(out, 0, sizeof *out);
    const cJSON* shellConfig = FindMember(document, "shell_config");
    if (shellConfig == nullptr) {
        return false;
    }
    const cJSON* port = FindMember(shellConfig, "port");
    const cJSON* loginIp = FindMember(shellConfig, "login_ip");
    const cJSON* language = FindMember(shellConfig, "language");
    const cJSON* pppraPort = FindMember(shellConfig, "pppra_port");
    const cJSON* pppraIp = FindMember(shellConfig, "pppra_ip");
    const cJSON* username = FindMember(shellConfig, "username");
    const cJSON* password = FindMember(shellConfig, "password");
    const cJSON* longitude = FindMember(shellConfig, "longitude");
    const cJSON* latitude = FindMember(shellConfig, "latitude");

    // Automatic login defaults to on. Only false, or a value that is neither a number nor a
    // boolean, turns it off, while a number is taken as its integer value. It is decided before
    // the required-key check, so it holds even when that check fails.
    out->auto_login = 1;
    const cJSON* autoLogin = FindMember(shellConfig, "auto_login");
    if (autoLogin != nullptr) {
        if (cJSON_IsTrue(autoLogin)) {
            out->auto_login = 1;
        } else if (cJSON_IsNumber(autoLogin)) {
            out->auto_login = autoLogin->valueint;
        } else {
            // false, and anything that is neither number nor boolean: off.
            out->auto_login = 0;
        }
    }

    // username and password are not required; when absent they stay empty.
    if (port == nullptr || loginIp == nullptr || language == nullptr || pppraPort == nullptr ||
        pppraIp == nullptr || longitude == nullptr || latitude == nullptr) {
        return false;
    }

    // The file's "port" only has to exist; its value is ignored in favour of the fixed server
    // port.
    out->port = kShellConfigServerPort;
    CopyText(out->login_ip, loginIp);
    CopyText(out->language, language);
    CopyText(out->pppra_ip, pppraIp);
    CopyText(out->username, username);
    CopyText(out->password, password);
    // A present key that is not a number reads as 0 rather than failing the parse.
    out->pppra_port = cJSON_IsNumber(pppraPort) ? pppraPort->valueint : 0;
    out->longitude = cJSON_IsNumber(longitude) ? longitude->valuedouble : 0.0;
    out->latitude = cJSON_IsNumber(latitude) ? latitude->valuedouble : 0.0;
    return true;
}

bool WriteShellConfigString(const char* path, const char* key, const char* text)
{
    // A null text is refused here because CopyUtf8Prefix would run strlen on it.
    if (text == nullptr) {
        return false;
    }
    return WriteShellConfigMember(path, key, [text] {
        // The file may take up to 255 bytes of a text, although the next read keeps only 30 of
        // them in the record.
        char copy[kShellConfigWriteTextBytes + 1];
        CopyUtf8Prefix(copy, text, kShellConfigWriteTextBytes);
        return cJSON_CreateString(copy);
    });
}

bool WriteShellConfigInt(const char* path, const char* key, int value)
{
    // Every 32-bit int converts to a double exactly, so FormatNumber writes it back as a plain
    // integer.
    return WriteShellConfigMember(path, key, [value] { return cJSON_CreateNumber(value); });
}

bool WriteShellConfigDouble(const char* path, const char* key, double value)
{
    // Refused before the file is read, with its own log line. RewriteNumbers would otherwise
    // refuse it later under a more general message.
    if (!std::isfinite(value)) {
        Log_Error("WriteShellConfigDouble:value is not a finite number; not written");
        return false;
    }
    return WriteShellConfigMember(path, key, [value] { return cJSON_CreateNumber(value); });
}

void SetShellConfigFileOpsForTest(const ShellConfigFileOps* ops)
{
    // Null restores the default, so g_FileOps is never null.
    g_FileOps = ops != nullptr ? ops : &SystemFileRewriteOps();
}

std::string GetShellConfigPath()
{
    // An empty directory gives an empty result rather than "/KYVShellConfig.json".
    std::string dir = GetExeDirectory();
    if (dir.empty()) {
        return std::string();
    }
    return dir + "/" + kShellConfigFileName;
}

bool LoadShellConfigFile(const char* path, ShellConfig* out)
{
    if (out == nullptr) {
        return false;
    }
    // Set before reading so the fixed port stands when the file cannot be read. A successful read
    // goes on to ParseShellConfig, which clears the record again.
    out->port = kShellConfigServerPort;
    std::unique_ptr<cJSON, DocumentDeleter> document(ReadJsonFile(path));
    if (!document) {
        return false;
    }
    // The record keeps whatever the parse filled even when it returns false, and the permission
    // check below runs either way.
    bool complete = ParseShellConfig(document.get(), out);
    struct stat info;
    // Only the group and other read bits count: a file of mode 0644 warns, while 0600 does not. No
    // warning is given when no password was read or when stat fails.
    if (out->password[0] != '\0' && stat(path, &info) == 0 && (info.st_mode & (S_IRGRP | S_IROTH)) != 0) {
        Log_Warn("LoadConfig:the configuration file holds a password and can be read by other users; "
                           "restrict it to its owner (chmod 600)");
    }
    return complete;
}
