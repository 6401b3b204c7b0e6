#pragma once
// The client's settings file "KYVShellConfig.json", kept beside the executable.
//
// Reading: ReadJsonFile + ParseShellConfig, or LoadShellConfigFile for the
// whole start-up read (defaults, parse, permission warning).
// Writing: WriteShellConfigString/Int/Double rewrite one existing key of
// "shell_config"; the file is never created and never extended. A rewrite goes
// through a temporary file that is renamed over the old one, so a failed write
// leaves the old file intact; where the folder refuses a new file for lack of
// permission but the file is writable, the file is rewritten in place, and a
// failed write or cut there is undone with the whole old text; the log says
// which way was taken, and where the file does not read back as its old text.
//
// Nothing here logs, prints or returns the password other than in the record.

#include <string>

#include <cjson/cJSON.h>

#include "FileRewrite.h"

// File name of the settings, beside the executable.
constexpr const char kShellConfigFileName[] = "KYVShellConfig.json";

// The reader looks at no more than this many bytes of the file; a rewrite that
// would be longer is refused, since the next start could not read it back.
constexpr int kShellConfigMaxBytes = 1024;

// Longest text kept in the record, in bytes (cut at a UTF-8 character boundary).
constexpr int kShellConfigTextBytes = 30;

// Longest text a string writer puts into the file, in bytes (cut the same way).
constexpr int kShellConfigWriteTextBytes = 255;

// Port used for the control server whatever "port" holds.
constexpr int kShellConfigServerPort = 8097;

// Values of the settings file, filled once at start-up.
struct ShellConfig
{
    int auto_login;
    int port;
    char login_ip[kShellConfigTextBytes + 1];
    char language[kShellConfigTextBytes + 1];
    int pppra_port;
    char pppra_ip[kShellConfigTextBytes + 1];
    char username[kShellConfigTextBytes + 1];
    char password[kShellConfigTextBytes + 1];
    double longitude;
    double latitude;
};

// The process-wide record: zero at start, filled by the window's LoadConfig
// (through LoadShellConfigFile) and only read afterwards (automatic login, relogin).
extern ShellConfig g_ShellConfig;

// Parses the first 1024 bytes of the file at path. Returns the document (free
// it with cJSON_Delete) or null; each failure prints one line to standard output.
cJSON* ReadJsonFile(const char* path);

// Fills out from a parsed document; true only when every needed key was there.
// Keys are matched without regard to case.
bool ParseShellConfig(const cJSON* document, ShellConfig* out);

// Rewrite one existing member of "shell_config". False, with the file untouched,
// when the file cannot be read or parsed, when the key is missing, when the new
// text would exceed kShellConfigMaxBytes or when the rewrite fails.
bool WriteShellConfigString(const char* path, const char* key, const char* text);
bool WriteShellConfigInt(const char* path, const char* key, int value);
bool WriteShellConfigDouble(const char* path, const char* key, double value);

// The file operations of a rewrite (see FileRewriteOps): the temporary file,
// and the open of, the writes into and the cut of the file itself for a
// rewrite in place.
using ShellConfigFileOps = FileRewriteOps;

// Test seam: tests run as root, which folder and file permissions do not stop,
// so they stand in refusals here. Null restores the system's calls; the
// operations must outlive every write made with them.
void SetShellConfigFileOpsForTest(const ShellConfigFileOps* ops);

// Full path of the settings file beside the executable; empty when the
// executable's directory cannot be read.
std::string GetShellConfigPath();

// The start-up read of the window's LoadConfig: sets out->port to 8097, reads
// and parses the file at path (the parse result is not used by the window, but
// returned here) and, when the file holds a password and can be read by other
// users, logs a warning without the value.
bool LoadShellConfigFile(const char* path, ShellConfig* out);

// Copies at most maxBytes bytes of text into out (which holds maxBytes + 1),
// never cutting a UTF-8 character in two; out is always terminated.
void CopyUtf8Prefix(char* out, const char* text, int maxBytes);
