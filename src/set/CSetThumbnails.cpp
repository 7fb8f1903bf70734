// The thumbnail records of the title entries.
#include "set/CSet.h"

#include "kov/kovplatform.h"
#include "set/CDecimalText.h"
#include "set/CKeyValueLine.h"
#include "set/CLineReader.h"
#include "set/CPathMacros.h"

#include <string>
#include <string_view>

namespace {

struct ThumbnailKeys {
    explicit ThumbnailKeys(int i)
        : name("name_" + std::to_string(i)), label("label_" + std::to_string(i)),
          html("html_" + std::to_string(i)), ver("ver_" + std::to_string(i)),
          banner("banner_" + std::to_string(i)) {}

    bool Names(std::string_view key) const {
        return key == name || key == label || key == banner || key == html || key == ver;
    }

    // Sets the field the key names; true for the entry's "ver_" line, which ends it.
    bool Apply(std::string_view key, const std::string& value, CThumbNail& record) const {
        if (key == name) {
            record.name = value;
        } else if (key == label) {
            record.label = value;
        } else if (key == banner) {
            record.banner = value;
        } else if (key == html) {
            record.html = value;
        } else if (key == ver) {
            record.ver = value;
            return true;
        }
        return false;
    }

    std::string name;
    std::string label;
    std::string html;
    std::string ver;
    std::string banner;
};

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
    FILE* file = kov::OpenDosFile(m_strSetFile.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    const ThumbnailKeys keys(i);
    record->Empty();
    std::string line;
    while (CLineReader::ReadSetFileLine(file, line)) {
        std::string_view key;
        std::string_view value;
        if (!CKeyValueLine::Split(line, key, value) || value.empty()) {
            continue;
        }
        // Values of other keys are passed over, so only this entry's are expanded.
        if (!keys.Names(key)) {
            continue;
        }
        const std::string expanded = CPathMacros::Expand(value, m_strInstallPath, m_strCDPath);
        if (keys.Apply(key, expanded, *record)) {
            break;
        }
    }
    std::fclose(file);
}

void CSet::GetAllThumbnails(CPtrArray* array, int /*unused*/) {
    if (array == nullptr) {
        return;
    }
    FILE* file = kov::OpenDosFile(m_strSetFile.c_str(), "rb");
    if (file == nullptr) {
        return;
    }
    int count = 1;
    auto* record = new CThumbNail;
    std::string line;
    for (int i = 0;; ++i) {
        const ThumbnailKeys keys(i);
        record->Empty();
        bool entryEnded = false;
        while (!entryEnded && CLineReader::ReadSetFileLine(file, line)) {
            std::string_view key;
            std::string_view value;
            if (!CKeyValueLine::Split(line, key, value)) {
                continue;
            }
            if (value.empty()) {
                entryEnded = key == keys.ver;
                continue;
            }
            const bool isCount = key == "n";
            if (!isCount && !keys.Names(key)) {
                continue;
            }
            const std::string expanded = CPathMacros::Expand(value, m_strInstallPath, m_strCDPath);
            if (isCount) {
                count = EntryCountOf(expanded);
                m_nEntries = count;
            }
            entryEnded = keys.Apply(key, expanded, *record);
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
    std::fclose(file);
}
