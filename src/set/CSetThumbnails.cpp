// The thumbnail records of the title entries.
#include "set/CSet.h"

#include "set/CDecimalText.h"
#include "set/CPathMacros.h"
#include "set/CSetFileImage.h"
#include "set/CSetFileKey.h"
#include "set/CSetFileLines.h"
#include "set/CThumbnailKeys.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The value of a line whose key and "=" take its first `keyLength` characters, unscrambled and
// expanded.
std::string ExpandedValue(const CSetFileImage& image, const SetFileLine& line,
                          std::size_t keyLength, const std::string& installPath,
                          const std::string& cdPath) {
    CSetFileKey::ValueText text;
    return CPathMacros::Expand(CSetFileKey::ValueAfter(image, line, keyLength, text), installPath,
                               cdPath);
}

// The entry count an "n" value gives. A value that is no number gives 0, as GetNumberEntrees
// reads it, so the pass ends with the entry it is in.
int EntryCountOf(std::string_view value) {
    int count = 0;
    return CDecimalText::Scan(value, count) ? count : 0;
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
    const CThumbnailKeys keys(i);
    record->Empty();
    CSetFileLines lines(image);
    SetFileLine line{};
    for (CThumbnailKeys::Field field;
         (field = keys.FindNext(lines, image, line)) != CThumbnailKeys::kNoField;) {
        // Only this entry's non-empty values are unscrambled and expanded.
        const std::size_t keyLength = keys.KeyLength(field);
        if (field == CThumbnailKeys::kCount ||
            CSetFileKey::HasEmptyValueAfter(image, line, keyLength)) {
            continue;
        }
        record->*CThumbnailKeys::Member(field) =
            ExpandedValue(image, line, keyLength, m_strInstallPath, m_strCDPath);
        if (field == CThumbnailKeys::kVer) {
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
    CSetFileLines lines(image);
    int count = 1;
    auto record = std::make_unique<CThumbNail>();
    for (int i = 0;; ++i) {
        const CThumbnailKeys keys(i);
        record->Empty();
        bool entryEnded = false;
        SetFileLine line{};
        while (!entryEnded) {
            const CThumbnailKeys::Field field = keys.FindNext(lines, image, line);
            if (field == CThumbnailKeys::kNoField) {
                break;
            }
            const std::size_t keyLength = keys.KeyLength(field);
            // An empty value is passed over, but an empty "ver_" line still ends the entry.
            if (!CSetFileKey::HasEmptyValueAfter(image, line, keyLength)) {
                std::string value =
                    ExpandedValue(image, line, keyLength, m_strInstallPath, m_strCDPath);
                if (field == CThumbnailKeys::kCount) {
                    count = EntryCountOf(value);
                    m_nEntries = count;
                } else {
                    (*record).*CThumbnailKeys::Member(field) = std::move(value);
                }
            }
            entryEnded = field == CThumbnailKeys::kVer;
        }
        if (entryEnded) {
            array->push_back(record.get());
            record.release();
            record = std::make_unique<CThumbNail>();
        }
        // Past the end of the file the remaining numbers would read nothing: stop here, however
        // large the count.
        if (!entryEnded || i + 1 >= count) {
            break;
        }
    }
}
