// The readers of the set file and of the plain configuration files.
#include "set/CSet.h"

#include "kov/kovplatform.h"
#include "set/CDecimalText.h"
#include "set/CLineReader.h"
#include "set/CPathMacros.h"
#include "set/CSetFileImage.h"
#include "set/CSetFileKey.h"
#include "set/CSetFileLines.h"
#include "set/SetFileKey.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Copies at most size - 1 characters and ends the text with a NUL; the last place of the
// buffer is always a NUL.
void CopyToBuffer(std::string_view text, LPSTR buffer, DWORD size) {
    const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    buffer[size - 1] = '\0';
}

// The value of the first line of the set file whose key is `key`, unscrambled into `text`.
// False when the file cannot be opened or has no such line.
bool FindSetFileValue(LPCSTR fileName, LPCSTR key, CSetFileKey::ValueText& text,
                      std::string_view& value) {
    CSetFileImage image;
    if (!image.Load(fileName) || key == nullptr) {
        return false;
    }
    const CSetFileKey wanted(key);
    CSetFileLines lines(image, &wanted);
    SetFileLine line{};
    if (!lines.Next(line)) {
        return false;
    }
    value = wanted.ValueOf(image, line, text);
    return true;
}

template <std::size_t N> void CopyToField(char (&field)[N], const std::string& text) {
    const std::size_t count = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), count);
    field[count] = '\0';
}

} // namespace

DWORD CSet::GetProfileStringA(LPCSTR /*section*/, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR fileName) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    CSetFileKey::ValueText text;
    std::string_view value;
    if (!FindSetFileValue(fileName, key, text, value)) {
        CopyToBuffer(defaultValue != nullptr ? defaultValue : "", buffer, size);
        return 0;
    }
    const std::string expanded = CPathMacros::Expand(value, m_strInstallPath, m_strCDPath);
    CopyToBuffer(expanded, buffer, size);
    return expanded.size() < size ? static_cast<DWORD>(expanded.size()) : size - 1;
}

DWORD CSet::GetInt(LPCSTR /*section*/, LPCSTR key, DWORD defaultValue, LPCSTR fileName) {
    CSetFileKey::ValueText text;
    std::string_view value;
    int number = 0;
    if (!FindSetFileValue(fileName, key, text, value) || !CDecimalText::Scan(value, number)) {
        return defaultValue;
    }
    return static_cast<DWORD>(number);
}

std::string CSet::GetEntryFromFile(const std::string& key) {
    char buffer[SET_VALUE_BUFFER];
    GetProfileStringA("VIDEO", key.c_str(), "", buffer, sizeof(buffer), m_strSetFile.c_str());
    return buffer;
}

int CSet::GetIniValue(FILE* stream, const std::string& key, std::string& value) {
    if (stream == nullptr) {
        return 0;
    }
    std::string found;
    if (!CLineReader::FindPlainValue(stream, key, found)) {
        return 0;
    }
    value = found;
    return 1;
}

Collection_t* CSet::GetIniCollections(const std::string& fileName) {
    FILE* file = kov::OpenDosFile(fileName.c_str(), "rt");
    if (file == nullptr) {
        return nullptr;
    }
    auto* list =
        static_cast<Collection_t*>(std::calloc(COLLECTION_BLOCK_RECORDS, sizeof(Collection_t)));
    if (list == nullptr) {
        std::fclose(file);
        return nullptr;
    }
    // Each list counts its own records, so the count never exceeds the block it goes with.
    m_nCollections = 0;
    std::string name;
    while (m_nCollections < COLLECTION_BLOCK_RECORDS && GetIniValue(file, "name", name) == 1) {
        Collection_t& record = list[m_nCollections];
        CopyToField(record.name, name);
        std::string label;
        GetIniValue(file, "label", label);
        CopyToField(record.label, label);
        std::string cdPath;
        GetIniValue(file, "cd_path", cdPath);
        CopyToField(record.cd_path, cdPath);
        record.extra[0] = '\0';
        ++m_nCollections;
    }
    std::fclose(file);
    return list;
}

Collection_t* CSet::GetCollectionPtr(Collection_t* list, const std::string& name) {
    if (list == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < m_nCollections; ++i) {
        if (name == list[i].name) {
            return &list[i];
        }
    }
    return nullptr;
}
