/*
 * Converts between UTF-8 and wide text that holds one code point per wchar_t. DecodeUtf8 reads one
 * sequence at a time for Utf8ToWide, and AppendUtf8 encodes one code point for WideToUtf8. The
 * C-style wrappers first convert the whole text into a std::string or std::wstring, then copy it
 * out. Ill-formed input on either side becomes U+FFFD instead of an error.
 */
#include "TextCodec.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// U+00E9 takes two bytes: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t c)
{
    // Surrogates and values past U+10FFFF come out as EF BF BD, so the output is never ill-formed
    // UTF-8.
    if (c > 0x10FFFF || IsSurrogate(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i..n); an ill-formed one yields U+FFFD and
// consumes its maximal valid prefix (at least one byte), as Unicode recommends.
char32_t DecodeUtf8(const unsigned char* text, size_t n, size_t& i)
{
    const unsigned char lead = text[i++];
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t c;
    // These bounds narrow only the first continuation byte; they go back to 80..BF after it.
    unsigned char low = 0x80, high = 0xBF;
    // Leads C0 and C1 would make only overlong forms, so they are rejected. Stray continuation
    // bytes and leads F5 and above also fall to the replacement.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        // E0 needs A0 or above to rule out overlong three-byte forms. ED stops at 9F to rule out
        // the surrogates D800..DFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        // The bad byte is not consumed, so it starts the next sequence: E2 82 41 gives U+FFFD and
        // then 'A'.
        if (i >= n || text[i] < low || text[i] > high)
            return kReplacement;
        // For E2 82 AC: c = 2, then 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        c = (c << 6) | (text[i++] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return c;
}
}  // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    // Never more characters than bytes.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(DecodeUtf8(bytes, text.size(), i));
    return out;
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A UTF-16 pair that slipped into wide text still means one character.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            char32_t low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate with no low
                // one after it goes on alone and becomes U+FFFD.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

void WideToUtf8String(const wchar_t* text, std::string* out)
{
    if (!text || !out)
        return;
    *out = WideToUtf8(text);
}

void AnsiToWideAlloc(const char* text, wchar_t** out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!text)
        return;
    // The std::string is built from text only up to its first zero byte.
    std::wstring wide = Utf8ToWide(text);
    auto* copy = static_cast<wchar_t*>(malloc((wide.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return;
    wmemcpy(copy, wide.c_str(), wide.size() + 1);
    *out = copy;
}

void WideToAnsiAlloc(const wchar_t* text, char** out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!text)
        return;
    std::string narrow = WideToUtf8(text);
    auto* copy = static_cast<char*>(malloc(narrow.size() + 1));
    if (!copy)
        return;
    memcpy(copy, narrow.c_str(), narrow.size() + 1);
    *out = copy;
}

int WideToOemBuffer(const wchar_t* text, char* buffer, unsigned size)
{
    if (!text || !buffer)
        return 0;
    std::string narrow = WideToUtf8(text);
    // The terminator counts: "é" needs size 3.
    if (size < narrow.size() + 1)
        return 0;
    memcpy(buffer, narrow.c_str(), narrow.size() + 1);
    return 1;
}

int AnsiToWideBuffer(const char* text, wchar_t* buffer, unsigned size)
{
    if (!text || !buffer)
        return 0;
    std::wstring wide = Utf8ToWide(text);
    if (size < wide.size() + 1)
        return 0;
    wmemcpy(buffer, wide.c_str(), wide.size() + 1);
    return 1;
}

std::string AnsiToBstr(const char* text)
{
    if (!text)
        return std::string();
    // Each ill-formed sequence comes back as EF BF BD.
    return WideToUtf8(Utf8ToWide(text));
}
