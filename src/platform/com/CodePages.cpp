// The code page conversions of the Windows face, on the platform's one Windows-1252 conversion.
#include "platform/core/Cp1252.h"
#include "winbase.h"
#include "winnls.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr UINT kWindows1252 = 1252;

bool IsSystemCodePage(UINT codePage) {
    return codePage == CP_ACP || codePage == kWindows1252;
}

// The length of the source text: as given, or for -1 up to its terminator and with it.
template <typename Char> int SourceLength(const Char* text, int length) {
    if (length != -1) {
        return length;
    }
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n + 1;
}

bool ArgumentsValid(UINT codePage, const void* source, int sourceLength, const void* target,
                    int targetSize) {
    return IsSystemCodePage(codePage) && source != nullptr && sourceLength != 0 &&
           sourceLength >= -1 && targetSize >= 0 && (targetSize == 0 || target != nullptr);
}

int Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// Writes what was converted, or says how much is needed; fails when it does not fit.
template <typename Char> int Deliver(const Char* converted, int count, Char* target, int size) {
    if (size == 0) {
        return count;
    }
    if (size < count) {
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(converted, converted + count, target);
    return count;
}

} // namespace

int MultiByteToWideChar(UINT CodePage, DWORD /*dwFlags*/, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
    if (!ArgumentsValid(CodePage, lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const int length = SourceLength(lpMultiByteStr, cbMultiByte);
    const std::string bytes =
        kov::Cp1252::ToUtf16Le(std::string_view(lpMultiByteStr, static_cast<size_t>(length)));
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return Deliver(units.data(), static_cast<int>(units.size()), lpWideCharStr, cchWideChar);
}

int WideCharToMultiByte(UINT CodePage, DWORD /*dwFlags*/, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        LPBOOL lpUsedDefaultChar) {
    if (!ArgumentsValid(CodePage, lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte) ||
        lpDefaultChar != nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const int length = SourceLength(lpWideCharStr, cchWideChar);
    std::string bytes(2 * static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i) {
        bytes[2 * i] = static_cast<char>(lpWideCharStr[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(lpWideCharStr[i] >> 8);
    }
    const std::string text = kov::Cp1252::FromUtf16Le(bytes);
    if (lpUsedDefaultChar != nullptr) {
        // Every character the code page has keeps its own byte, so each '?' beyond the source's
        // own question marks stands for one that it lacks.
        const auto questionMarks = std::count(text.begin(), text.end(), '?');
        const auto sourceMarks = std::count(lpWideCharStr, lpWideCharStr + length, u'?');
        *lpUsedDefaultChar = questionMarks > sourceMarks ? TRUE : FALSE;
    }
    return Deliver(text.data(), static_cast<int>(text.size()), lpMultiByteStr, cbMultiByte);
}
