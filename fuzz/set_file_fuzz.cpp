// libFuzzer target: any bytes as a set file. The readers must cut its lines and find its keys
// exactly as the plain reference reader does (in any number of parts), the plain-file reader
// must end and never hand out a line over its limit, and the authors' checker must take the
// same bytes.
#include "../tests/set/ReferenceSetReader.h"
#include "../tools/kovset/CSetCheck.h"
#include "set/CKeyValueLine.h"
#include "set/CLineReader.h"
#include "set/CSetFileImage.h"
#include "set/CSetFileKey.h"
#include "set/CSetFileLines.h"
#include "set/CThumbnailKeys.h"
#include "set/SetFileKey.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void CompareLines(const CSetFileImage& image, const std::vector<std::string>& expected) {
    for (int parts = 0; parts <= CSetFileLines::kMaxParts; ++parts) {
        CSetFileLines lines(image, nullptr, parts);
        SetFileLine line{};
        std::size_t count = 0;
        while (lines.Next(line)) {
            Expect(count < expected.size() && CSetFileLines::Text(image, line) == expected[count]);
            ++count;
        }
        Expect(count == expected.size());
    }
}

void CompareLookup(const CSetFileImage& image, const std::vector<std::string>& lines,
                   const std::string& key) {
    const std::optional<std::string> expected = reference::Find(lines, key);
    // One walk and the most parts: the lines themselves are compared in every number of parts.
    for (const int parts : {1, CSetFileLines::kMaxParts}) {
        const CSetFileKey wanted(key);
        CSetFileLines found(image, &wanted, parts);
        SetFileLine line{};
        CSetFileKey::ValueText text;
        const bool any = found.Next(line);
        Expect(any == expected.has_value());
        Expect(!any || wanted.ValueOf(image, line, text) == *expected);
    }
}

// The lines the thumbnail readers take for an entry's fields or the count, against the reference's
// lines whose key is one of them.
void CompareThumbnailKeys(const CSetFileImage& image, const std::vector<std::string>& lines,
                          int entry) {
    static constexpr const char* kNames[] = {"name_", "label_", "html_", "banner_", "ver_"};
    std::vector<std::size_t> expected;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        std::string key;
        std::string value;
        if (!reference::Split(lines[at], key, value)) {
            continue;
        }
        for (const char* name : kNames) {
            if (key == name + std::to_string(entry) || key == "n") {
                expected.push_back(at);
                break;
            }
        }
    }
    const CThumbnailKeys keys(entry);
    CSetFileLines found(image);
    SetFileLine line{};
    std::size_t count = 0;
    for (CThumbnailKeys::Field field;
         (field = keys.FindNext(found, image, line)) != CThumbnailKeys::kNoField;) {
        Expect(count < expected.size());
        const std::string& text = lines[expected[count++]];
        Expect(CSetFileLines::Text(image, line) == text);
        const std::string key = text.substr(0, keys.KeyLength(field) - 1);
        Expect(field == CThumbnailKeys::kCount ? key == "n"
                                               : key == kNames[field] + std::to_string(entry));
    }
    Expect(count == expected.size());
}

// The keys of the file's first lines, and a few that no line or some line may hold.
std::vector<std::string> KeysToLookUp(const std::vector<std::string>& lines) {
    std::vector<std::string> keys = {"n", "name", "ver_0", "", "[s]", std::string(259, 'k')};
    for (std::size_t i = 0; i < lines.size() && keys.size() < 16; ++i) {
        std::string key;
        std::string value;
        if (reference::Split(lines[i], key, value)) {
            keys.push_back(key);
        }
    }
    return keys;
}

void ReadPlainLines(const std::uint8_t* data, std::size_t size) {
    FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (f == nullptr) {
        return;
    }
    std::string line;
    std::size_t lines = 0;
    while (CLineReader::ReadPlainLine(f, line)) {
        Expect(line.size() <= static_cast<std::size_t>(PLAIN_FILE_LINE_LIMIT) &&
               ++lines <= size + 1);
        std::string_view key;
        std::string_view value;
        CKeyValueLine::Split(line, key, value);
    }
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = reference::Lines(bytes);
    CSetFileImage image;
    image.Assign(bytes);
    CompareLines(image, lines);
    for (const std::string& key : KeysToLookUp(lines)) {
        CompareLookup(image, lines, key);
    }
    for (const int entry : {0, 1, 12, -1, 2147483647, -2147483647 - 1}) {
        CompareThumbnailKeys(image, lines, entry);
    }
    ReadPlainLines(data, size);
    CSetCheck::Run(bytes, "C:\\Inst\\", "d:");
    return 0;
}
