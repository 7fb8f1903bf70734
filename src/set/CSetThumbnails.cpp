// The thumbnail records of the title entries.
#include "set/CSet.h"

#include "set/CDecimalText.h"
#include "set/CPathMacros.h"
#include "set/CSetFileImage.h"
#include "set/CSetFileKey.h"
#include "set/CSetFileLines.h"
#include "set/SetFileKey.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The five keys of entry i, each with the field of the record it sets.
class ThumbnailKeys {
public:
    struct Field {
        CSetFileKey key;
        std::string CThumbNail::*text;
    };

    explicit ThumbnailKeys(int i)
        : m_fields{{Key("name_", i), &CThumbNail::name},
                   {Key("label_", i), &CThumbNail::label},
                   {Key("html_", i), &CThumbNail::html},
                   {Key("banner_", i), &CThumbNail::banner},
                   {Key("ver_", i), &CThumbNail::ver}} {}

    // The field whose key heads the line, or null for a line of any other key.
    const Field* FieldOf(const CSetFileImage& image, const SetFileLine& line) const {
        for (const Field& field : m_fields) {
            if (field.key.Heads(image, line)) {
                return &field;
            }
        }
        return nullptr;
    }

    // The entry's "ver_" line ends it.
    bool EndsEntry(const Field* field) const { return field == &m_fields[4]; }

private:
    static CSetFileKey Key(std::string_view prefix, int i) {
        char text[32];
        std::memcpy(text, prefix.data(), prefix.size());
        char* end = std::to_chars(text + prefix.size(), std::end(text), i).ptr;
        return CSetFileKey(std::string_view(text, static_cast<std::size_t>(end - text)));
    }

    Field m_fields[5];
};

// The entry count an "n" value gives. A value that is no number gives 0, as GetNumberEntrees
// reads it, so the pass ends with the entry it is in.
int EntryCountOf(std::string_view value) {
    int count = 0;
    return CDecimalText::Scan(value, count) ? count : 0;
}

// The value of a line the key heads, unscrambled and expanded.
std::string ExpandedValue(const CSetFileImage& image, const CSetFileKey& key,
                          const SetFileLine& line, const std::string& installPath,
                          const std::string& cdPath) {
    CSetFileKey::ValueText text;
    return CPathMacros::Expand(key.ValueOf(image, line, text), installPath, cdPath);
}

} // namespace

void CSet::GetThumbnail(CThumbNail* record, int i, int /*unused*/) {
    if (record == nullptr) {
        return;
    }
    CSetFileImage image;
    if (!image.Load(m_strSetFile.c_str())) {
        return;
    }
    const ThumbnailKeys keys(i);
    record->Empty();
    CSetFileLines lines(image);
    SetFileLine line{};
    while (lines.Next(line)) {
        // Lines of other keys and empty values are passed over, so only this entry's values
        // are unscrambled and expanded.
        const ThumbnailKeys::Field* field = keys.FieldOf(image, line);
        if (field == nullptr || field->key.HasEmptyValue(image, line)) {
            continue;
        }
        record->*field->text =
            ExpandedValue(image, field->key, line, m_strInstallPath, m_strCDPath);
        if (keys.EndsEntry(field)) {
            break;
        }
    }
}

void CSet::GetAllThumbnails(CPtrArray* array, int /*unused*/) {
    if (array == nullptr) {
        return;
    }
    CSetFileImage image;
    if (!image.Load(m_strSetFile.c_str())) {
        return;
    }
    const CSetFileKey countKey("n");
    CSetFileLines lines(image);
    int count = 1;
    auto* record = new CThumbNail;
    for (int i = 0;; ++i) {
        const ThumbnailKeys keys(i);
        record->Empty();
        bool entryEnded = false;
        SetFileLine line{};
        while (!entryEnded && lines.Next(line)) {
            if (countKey.Heads(image, line)) {
                if (!countKey.HasEmptyValue(image, line)) {
                    count = EntryCountOf(
                        ExpandedValue(image, countKey, line, m_strInstallPath, m_strCDPath));
                    m_nEntries = count;
                }
                continue;
            }
            const ThumbnailKeys::Field* field = keys.FieldOf(image, line);
            if (field == nullptr) {
                continue;
            }
            // An empty value is passed over, but an empty "ver_" line still ends the entry.
            if (!field->key.HasEmptyValue(image, line)) {
                record->*field->text =
                    ExpandedValue(image, field->key, line, m_strInstallPath, m_strCDPath);
            }
            entryEnded = keys.EndsEntry(field);
        }
        if (entryEnded) {
            array->push_back(record);
            record = new CThumbNail;
        }
        // Past the end of the file the remaining numbers would read nothing: stop here, however
        // large the count.
        if (!entryEnded || i + 1 >= count) {
            break;
        }
    }
    delete record;
}
