#pragma once
// Log lines of the settings file code. The texts are fixed and never carry a
// value read from the file.

#include <cstdio>

inline void ShellConfigLogWarn(const char* text)
{
    fprintf(stderr, "[warn] %s\n", text);
}

inline void ShellConfigLogError(const char* text)
{
    fprintf(stderr, "[err] %s\n", text);
}
