#pragma once

#include <csignal>

// Crash reports in place of the Windows unhandled-exception filter and
// MiniDumpWriteDump. A handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT
// runs on an alternate stack and writes <folder>/<stamp>_<base name>_core.dmp
// with the signal, the fault address, a backtrace and the process's mappings
// (no memory contents), then restores the default action and re-raises, so the
// system's own core handling still runs.
// Everything the handler needs (folder, base name, time-zone offset, the
// backtrace code) is prepared at installation; the handler makes only
// async-signal-safe calls.

// Installs the handler with the folder "dump" beside the executable and the
// executable's base name. Call first thing in main. False when the executable's
// path cannot be read or a signal action cannot be set.
bool InstallCrashDumpFilter();
// The same with a chosen folder and base name (tests, other programs).
bool InstallCrashDumpFilterAt(const char* dumpFolder, const char* baseName);
// Gives the calling thread its own alternate signal stack, so a stack overflow
// on it is still reported. PlatformThread does this for its threads once the
// filter is installed. Harmless to call twice.
void PrepareThreadForCrashDump();
bool CrashDumpFilterInstalled();

// The signal handler itself (sa_sigaction form).
void CrashDumpFilter(int signalNumber, siginfo_t* info, void* context);
// Writes one report file at path. Async-signal-safe; returns false when the
// file cannot be created.
bool WriteMiniDump(const char* path, int signalNumber, const siginfo_t* info, const void* context);
