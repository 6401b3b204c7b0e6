#pragma once

#include <string>

// Code-page helpers. On this platform the "ANSI" and "OEM" code pages are both
// UTF-8 and wchar_t holds UTF-32 code points. Input is converted whole; an
// invalid sequence becomes U+FFFD, as the Windows conversions do.
// Memory handed out by the *Alloc functions is taken with malloc: free it with
// free().

// UTF-32 to UTF-8 into *out; on failure (null input or out) *out is unchanged.
void WideToUtf8String(const wchar_t* text, std::string* out);
// UTF-8 to a new zero-terminated wide copy in *out; *out is null when the
// input is null or memory is short.
void AnsiToWideAlloc(const char* text, wchar_t** out);
// Wide to a new zero-terminated UTF-8 copy in *out; null on failure.
void WideToAnsiAlloc(const wchar_t* text, char** out);
// 1 after converting into buffer; 0, nothing written, when size (bytes,
// terminator included) is below the need or an argument is null.
int WideToOemBuffer(const wchar_t* text, char* buffer, unsigned size);
// 1 after converting into buffer; 0, nothing written, when size (characters,
// terminator included) is below the need or an argument is null.
int AnsiToWideBuffer(const char* text, wchar_t* buffer, unsigned size);
// The system string (BSTR) becomes a std::string: the text as UTF-8 after a
// round trip through wide text; empty when it converts to no characters.
std::string AnsiToBstr(const char* text);

// The plain conversions the above are built on.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
