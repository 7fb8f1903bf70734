// GetLocaleInfoA from the process's locale settings: the POSIX name ("de_DE.UTF-8@euro") is cut
// to language and territory and looked up among the abbreviations the system names its language
// libraries by.
#include "winbase.h"
#include "winnls.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One row of the lookup; posixName is compared exactly, case included.
struct Abbreviation {
    const char* posixName; // language_TERRITORY, or the language alone for its first territory
    const char* abbreviation;
};

// A language alone stands for the territory listed first for it.
constexpr Abbreviation kAbbreviations[] = {
    {"en_US", "ENU"}, {"en", "ENU"},    {"en_GB", "ENG"}, {"en_AU", "ENA"}, {"en_CA", "ENC"},
    {"en_NZ", "ENZ"}, {"en_IE", "ENI"}, {"de_DE", "DEU"}, {"de", "DEU"},    {"de_AT", "DEA"},
    {"de_CH", "DES"}, {"de_LU", "DEL"}, {"fr_FR", "FRA"}, {"fr", "FRA"},    {"fr_BE", "FRB"},
    {"fr_CA", "FRC"}, {"fr_CH", "FRS"}, {"es_ES", "ESN"}, {"es", "ESN"},    {"es_MX", "ESM"},
    {"it_IT", "ITA"}, {"it", "ITA"},    {"it_CH", "ITS"}, {"nl_NL", "NLD"}, {"nl", "NLD"},
    {"nl_BE", "NLB"}, {"pt_BR", "PTB"}, {"pt", "PTG"},    {"pt_PT", "PTG"}, {"sv_SE", "SVE"},
    {"sv", "SVE"},    {"da_DK", "DAN"}, {"da", "DAN"},    {"nb_NO", "NOR"}, {"nb", "NOR"},
    {"fi_FI", "FIN"}, {"fi", "FIN"},    {"ja_JP", "JPN"}, {"ja", "JPN"},    {"ko_KR", "KOR"},
    {"ko", "KOR"},    {"zh_CN", "CHS"}, {"zh", "CHS"},    {"zh_TW", "CHT"}, {"ru_RU", "RUS"},
    {"ru", "RUS"},    {"pl_PL", "PLK"}, {"pl", "PLK"},    {"cs_CZ", "CSY"}, {"cs", "CSY"},
    {"hu_HU", "HUN"}, {"hu", "HUN"},    {"tr_TR", "TRK"}, {"tr", "TRK"},    {"el_GR", "ELL"},
    {"el", "ELL"},
};

// The locale name the process's messages follow, as setlocale would choose it.
std::string ProcessLocaleName() {
    // The first variable that is set and not empty wins, so LC_ALL overrides the other two. An
    // empty value counts as unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// "de_DE.UTF-8@euro" -> language "de", territory "DE".
void SplitLocaleName(const std::string& name, std::string& language, std::string& territory) {
    // Without a '.' or '@', find_first_of returns npos and substr keeps the whole name. A name
    // without an underscore leaves the territory empty.
    const std::string base = name.substr(0, name.find_first_of(".@"));
    const std::size_t underscore = base.find('_');
    language = base.substr(0, underscore);
    territory = underscore == std::string::npos ? std::string() : base.substr(underscore + 1);
}

// The cast to unsigned char is needed because toupper is undefined for negative values other than
// EOF.
std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string LanguageAbbreviation() {
    std::string language;
    std::string territory;
    SplitLocaleName(ProcessLocaleName(), language, territory);
    // Covers no locale set at all as well as "C.UTF-8", which has been cut to "C" by now.
    if (language.empty() || language == "C" || language == "POSIX") {
        return "ENU";
    }
    // The exact pair is tried before the language alone, so "de_AT" gives "DEA" and not "DEU".
    // With no territory this is "de_", which matches no row and falls through to the second
    // search.
    const std::string full = language + "_" + territory;
    for (const Abbreviation& entry : kAbbreviations) {
        if (full == entry.posixName) {
            return entry.abbreviation;
        }
    }
    // A known language with an unlisted territory ends here: "de_LI" gives "DEU".
    for (const Abbreviation& entry : kAbbreviations) {
        if (language == entry.posixName) {
            return entry.abbreviation;
        }
    }
    // For languages not in the table a name is built from two letters of the language and one of
    // the territory: "sk_SK" gives "SKS", and "eo" without a territory gives "EOX".
    const char territoryLetter = territory.empty() ? 'X' : territory[0];
    return Upper(language.substr(0, 2) + territoryLetter);
}

} // namespace

int GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
    // A null buffer is accepted only together with a count of 0, the size query.
    if ((Locale != LOCALE_SYSTEM_DEFAULT && Locale != LOCALE_USER_DEFAULT) || cchData < 0 ||
        (lpLCData == nullptr && cchData != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (LCType != LOCALE_SABBREVLANGNAME) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const std::string value = LanguageAbbreviation();
    // The count includes the terminating zero, so "DEU" needs 4, both in the size query and as the
    // result of a successful copy.
    const int needed = static_cast<int>(value.size()) + 1;
    if (cchData == 0) {
        return needed;
    }
    // A short buffer is left unwritten rather than given a cut value: a count of 3 for "DEU"
    // fails.
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpLCData, value.c_str(), static_cast<std::size_t>(needed));
    return needed;
}
