#pragma once

#include <csignal>

// Crash reports in place of the Windows unhandled-exception filter and
// MiniDumpWriteDump. A handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT
// runs on an alternate stack and writes <folder>/<stamp>_<base name>_core.dmp
// with the signal, the fault address (or, for a signal sent by a process, the
// sender's pid and uid), a backtrace and the process's mappings (no memory
// contents), then restores the default action and re-raises, so the process
// still ends by the signal and its parent sees which.
// Everything the handler needs (folder, base name, time-zone offset, the
// backtrace code) is prepared at installation; the handler makes only
// async-signal-safe calls.

// The first call of a program that may hold secrets: marks the process not
// dumpable (no core file, whatever the core limit; its /proc entries are then
// readable by root only) and installs the handler below. False when either
// failed; the other is done all the same.
bool InstallCrashHandling();
// PR_GET_DUMPABLE of this process.
bool ProcessIsDumpable();
// One line for the log on what a crash leaves behind now: report, core file.
const char* CrashHandlingStateText();

// Installs the handler with the folder "dump" beside the executable and the
// executable's base name. False when the executable's path cannot be read or
// a signal action cannot be set.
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
