/*
 * Builds the generated source as one string: Write puts a fixed frame around one row per entry, in
 * the order given, and Literal escapes each text.
 */
#include "CTableSource.h"

#include <cstdio>

namespace {

bool IsPlainByte(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\';
}

} // namespace

std::string CTableSource::Literal(const std::string& bytes) {
    std::string literal = "\"";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (IsPlainByte(byte)) {
            literal += static_cast<char>(byte);
            continue;
        }
        char escape[8];
        // The unsigned byte keeps this to two digits; a negative char would be widened and print
        // as FFFFFFFC.
        std::snprintf(escape, sizeof(escape), "\\x%02X", byte);
        literal += escape;
        // The compiler joins adjacent literals, so the bytes 41 FC 42 become "A\xFC" "B". After
        // the last byte there is nothing to separate.
        if (i + 1 < bytes.size()) {
            literal += "\" \"";
        }
    }
    return literal + "\"";
}

std::string CTableSource::Write(const std::vector<CLanguageFile::Entry>& entries,
                                const std::string& origin) {
    std::string source = "// Generated from " + origin +
                         " by kovlangen; edit that file instead.\n"
                         "#include \"kov/kovstringtable.h\"\n"
                         "\n"
                         "namespace {\n"
                         "\n"
                         "constexpr kov::StringTableEntry kStrings[] = {\n";
    for (const CLanguageFile::Entry& entry : entries) {
        source += "    {" + std::to_string(entry.id) + ", " + Literal(entry.text) + "},\n";
    }
    source += "};\n"
              "\n"
              "} // namespace\n"
              "\n"
              "KOV_DEFINE_STRING_TABLE(kStrings)\n";
    return source;
}
