// kovdvd2.idl against the type library that the built KOVDVD2.OCX serves: the same library and
// the same descriptions in the same order, each with the same identifier, name, version, flags
// and help string; and IChannel's methods in the IDL as IChannel.h declares them, numbered in
// DISPID order.
#include "kov/ComPtr.h"
#include "kov/kovplatform.h"
#include "oleauto.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string, not an error. ModuleIdl checks for that;
// HeaderMethods then finds no names, which the count in its test catches.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Drops // and /* */ comments (outside strings) and preprocessor lines.
std::string StripComments(const std::string& text) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // Copies an escaped character together with its backslash, so \" does not end the
            // string.
            if (c == '\\' && i + 1 < text.size()) {
                out += text[++i];
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
            out += c;
        } else if (text.compare(i, 2, "//") == 0 || (c == '#' && (i == 0 || text[i - 1] == '\n'))) {
            // Jumps to the end of the line and keeps the line feed, so the words on either side
            // stay apart. Without a further line feed the text is finished.
            i = text.find('\n', i);
            if (i == std::string::npos) {
                break;
            }
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            // Stops on the closing slash, and the loop's own step moves past it. A comment that is
            // never closed swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

using Attributes = std::map<std::string, std::string>; // name to value, "" for a bare flag

// Text of nothing but white space gives an empty string. For " a b " first is 1 and last is 3, so
// three characters from 1 give "a b".
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// "uuid(...), helpstring("a, b"), hidden" to its attributes; quotes are taken off values.
Attributes ParseAttributes(const std::string& block) {
    // Splits at commas that are outside both quotes and parentheses. The comma in helpstring("a,
    // b") is inside both, so that attribute stays whole. There is always at least one part, and
    // blank ones are skipped below.
    std::vector<std::string> parts(1);
    int depth = 0;
    bool inString = false;
    for (const char c : block) {
        if (c == '"') {
            inString = !inString;
        } else if (!inString && c == '(') {
            ++depth;
        } else if (!inString && c == ')') {
            --depth;
        } else if (!inString && depth == 0 && c == ',') {
            parts.emplace_back();
            // Skips the append below, so the separating comma lands in neither part.
            continue;
        }
        parts.back() += c;
    }
    Attributes attributes;
    for (const std::string& raw : parts) {
        const std::string part = Trim(raw);
        if (part.empty()) {
            continue;
        }
        const size_t open = part.find('(');
        // Without a parenthesised value the whole part is the name, as in "hidden". The empty
        // value still makes an entry, so a flag that is present differs from one that is not.
        if (open == std::string::npos || part.back() != ')') {
            attributes[part] = "";
            continue;
        }
        // Takes what lies between the first opening and the last closing parenthesis: for
        // "uuid(11)" open is 4 and the size 8, so two characters from 5 give "11".
        std::string value = Trim(part.substr(open + 1, part.size() - open - 2));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // A name given twice keeps the later value.
        attributes[Trim(part.substr(0, open))] = value;
    }
    return attributes;
}

struct IdlItem {
    std::string keyword; // library, dispinterface, interface or coclass
    std::string name;
    Attributes attributes;
    std::string body; // up to the next item
};

// The attributed definitions with a body: the library and the types inside it. A coclass's
// "[default] dispinterface X;" lines end in ';' and are not definitions.
std::vector<IdlItem> ParseItems(const std::string& idl) {
    const std::string text = StripComments(idl);
    // Group 1 is the attribute list, in which a ']' inside quotes does not end the list; group 2
    // is the keyword and group 3 the name. A base such as ": IDispatch" may follow. The opening
    // brace is required, which is what leaves out references and forward declarations.
    static const std::regex item(
        R"(\[((?:[^\]"]|"[^"]*")*)\]\s*(library|dispinterface|interface|coclass)\s+(\w+)\s*(:\s*\w+\s*)?\{)");
    std::vector<IdlItem> items;
    std::vector<size_t> ends;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        // The previous body can be cut only now that the start of this match is known. The
        // library's body is therefore just the text before its first type, not the types inside
        // it.
        if (!items.empty()) {
            items.back().body = text.substr(ends.back(), match.position(0) - ends.back());
        }
        items.push_back({match[2], match[3], ParseAttributes(match[1]), {}});
        ends.push_back(match.position(0) + match.length(0));
    }
    // No match follows the last item, so its body runs to the end of the text, closing braces
    // included.
    if (!items.empty()) {
        items.back().body = text.substr(ends.back());
    }
    return items;
}

// Writes no leading zeros, so 0 becomes "0x0" and 1033 becomes "0x409". The IDL's and the served
// descriptions both use it, so equal numbers give equal text.
std::string Hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        // toupper is defined for the values of unsigned char, so a negative char has to be
        // converted first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Takes one attribute out of the set; what is left at the end was not understood.
std::optional<std::string> Take(Attributes& attributes, const std::string& name) {
    const auto found = attributes.find(name);
    if (found == attributes.end()) {
        return std::nullopt;
    }
    // Copied before the erase, which destroys the entry that found points to.
    std::string value = found->second;
    attributes.erase(found);
    return value;
}

// Empty when every attribute was taken, so it adds nothing to a description that is fully
// understood. Otherwise the added text makes the comparison with the served description fail and
// names the attribute.
std::string Leftover(const Attributes& attributes) {
    std::string out;
    for (const auto& [name, value] : attributes) {
        out += " unknown:" + name;
    }
    return out;
}

// Both sides go through this one format, so two descriptions are equal exactly when their parts
// are. The uuid is put in upper case, because its case in the IDL has no meaning.
std::string Describe(const std::string& kind, const std::string& name, const std::string& uuid,
                     const std::string& version, const std::string& flags,
                     const std::string& help) {
    return kind + " " + name + " {" + UpperCase(uuid) + "} " + version + " flags " + flags +
           " help \"" + help + "\"";
}

// The library line as the IDL gives it: lcid and help file appended.
std::string DescribeIdlLibrary(IdlItem library) {
    // The item was passed by value, so taking attributes out empties only this copy and the
    // caller's item stays whole.
    Attributes& a = library.attributes;
    WORD flags = 0;
    const std::pair<const char*, WORD> known[] = {{"control", LIBFLAG_FCONTROL},
                                                  {"hidden", LIBFLAG_FHIDDEN},
                                                  {"restricted", LIBFLAG_FRESTRICTED}};
    for (const auto& [attribute, flag] : known) {
        // Tests whether the attribute is there, not its value: a bare flag yields an empty string,
        // which still counts as present.
        if (Take(a, attribute)) {
            flags |= flag;
        }
    }
    const std::string uuid = Take(a, "uuid").value_or("");
    const std::string version = Take(a, "version").value_or("0.0");
    const std::string help = Take(a, "helpstring").value_or("");
    const std::optional<std::string> lcid = Take(a, "lcid");
    const std::string helpFile = Take(a, "helpfile").value_or("");
    // Base 0 lets strtoul accept both forms, so lcid(1033) and lcid(0x409) both become "0x409". A
    // missing lcid reads "none", which no served library gives, so it cannot pass for lcid 0.
    return Describe("library", library.name, uuid, version, Hex(flags), help) + " lcid " +
           (lcid ? Hex(std::strtoul(lcid->c_str(), nullptr, 0)) : "none") + " helpfile \"" +
           helpFile + "\"" + Leftover(a);
}

std::string DescribeIdlType(IdlItem type) {
    Attributes& a = type.attributes;
    WORD flags = 0;
    const std::pair<const char*, WORD> known[] = {{"hidden", TYPEFLAG_FHIDDEN},
                                                  {"control", TYPEFLAG_FCONTROL},
                                                  {"dual", TYPEFLAG_FDUAL},
                                                  {"oleautomation", TYPEFLAG_FOLEAUTOMATION},
                                                  {"nonextensible", TYPEFLAG_FNONEXTENSIBLE}};
    for (const auto& [attribute, flag] : known) {
        if (Take(a, attribute)) {
            flags |= flag;
        }
    }
    std::string kind = "interface";
    if (type.keyword == "coclass") {
        kind = "coclass";
        // Works the other way round from the flags above: a coclass can be created unless the IDL
        // says otherwise. "[uuid(14), noncreatable]" gives flags 0x0, and without the word they
        // would be 0x2.
        if (!Take(a, "noncreatable")) {
            flags |= TYPEFLAG_FCANCREATE;
        }
    } else if (type.keyword == "dispinterface" || (flags & TYPEFLAG_FDUAL) != 0) {
        // A dual interface is described by its dispatch side.
        kind = "dispatch";
    }
    const std::string uuid = Take(a, "uuid").value_or("");
    const std::string version = Take(a, "version").value_or("0.0");
    const std::string help = Take(a, "helpstring").value_or("");
    return Describe(kind, type.name, uuid, version, Hex(flags), help) + Leftover(a);
}

// Takes over the string and frees it, so it must not be used after the call. A null BSTR has
// length 0 and gives empty text. Characters are narrowed one by one, which keeps ASCII only.
std::string Text(BSTR text) {
    std::string out(text, text + SysStringLen(text));
    SysFreeString(text);
    return out;
}

// Writes the identifier without braces, as a uuid stands in the IDL; Describe adds them. The text
// has 36 characters and a terminator, which fits the buffer.
std::string GuidText(const GUID& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7]);
    return text;
}

// The words must match those that DescribeIdlType chooses. Another kind shows its number, so it
// appears in the failure message instead of passing as a known one.
std::string KindText(TYPEKIND kind) {
    switch (kind) {
    case TKIND_DISPATCH:
        return "dispatch";
    case TKIND_INTERFACE:
        return "interface";
    case TKIND_COCLASS:
        return "coclass";
    default:
        return "kind " + std::to_string(kind);
    }
}

std::string DescribeServedLibrary(ITypeLib* library) {
    TLIBATTR* attr = nullptr;
    // A failure becomes a text that no IDL description can equal, so the comparison fails and says
    // why.
    if (library->GetLibAttr(&attr) != S_OK) {
        return "(no library attributes)";
    }
    BSTR name = nullptr;
    BSTR doc = nullptr;
    BSTR helpFile = nullptr;
    // Index -1 asks for the texts of the library itself instead of one of its types. A string that
    // is not set stays null and reads as empty.
    library->GetDocumentation(-1, &name, &doc, nullptr, &helpFile);
    const std::string line =
        Describe("library", Text(name), GuidText(attr->guid),
                 std::to_string(attr->wMajorVerNum) + "." + std::to_string(attr->wMinorVerNum),
                 Hex(attr->wLibFlags), Text(doc)) +
        " lcid " + Hex(attr->lcid) + " helpfile \"" + Text(helpFile) + "\"";
    // The line is finished before this call, because attr must not be read once it has been given
    // back.
    library->ReleaseTLibAttr(attr);
    return line;
}

std::string DescribeServedType(ITypeLib* library, UINT index) {
    kov::ComPtr<ITypeInfo> info;
    if (library->GetTypeInfo(index, info.Put()) != S_OK) {
        return "(no description " + std::to_string(index) + ")";
    }
    TYPEATTR* attr = nullptr;
    if (info->GetTypeAttr(&attr) != S_OK) {
        return "(no attributes " + std::to_string(index) + ")";
    }
    BSTR name = nullptr;
    BSTR doc = nullptr;
    // MEMBERID_NIL asks for the name and help text of the type itself, not of one of its members.
    info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr);
    const std::string line =
        Describe(KindText(attr->typekind), Text(name), GuidText(attr->guid),
                 std::to_string(attr->wMajorVerNum) + "." + std::to_string(attr->wMinorVerNum),
                 Hex(attr->wTypeFlags), Text(doc));
    info->ReleaseTypeAttr(attr);
    return line;
}

std::vector<IdlItem> ModuleIdl() {
    const std::string text = ReadFile(KOV_IDL_PATH);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one. Callers therefore check what they get.
    EXPECT_FALSE(text.empty()) << KOV_IDL_PATH;
    return ParseItems(text);
}

TEST(IdlParser, FindsTheLibraryAndItsDefinitionsOnly) {
    const std::vector<IdlItem> items = ParseItems(R"(
        #include <olectl.h>
        // [ uuid(0), hidden ] coclass Commented { };
        [ uuid(11), version(2.3), helpstring("a, [b]"), control ]
        library L {
            importlib("stdole2.tlb");
            /* [ hidden ] dispinterface AlsoCommented { }; */
            [ uuid(12) ] dispinterface D { properties: methods: };
            [ uuid(13), dual ] interface I : IDispatch { [id(1)] HRESULT M(); };
            [ uuid(14), noncreatable ] coclass C { [default] dispinterface D; };
        };
    )");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].keyword, "library");
    EXPECT_EQ(items[0].name, "L");
    EXPECT_EQ(items[0].attributes,
              (Attributes{
                  {"uuid", "11"}, {"version", "2.3"}, {"helpstring", "a, [b]"}, {"control", ""}}));
    EXPECT_EQ(items[1].name, "D");
    EXPECT_EQ(items[2].name, "I");
    EXPECT_NE(items[2].body.find("HRESULT M()"), std::string::npos);
    EXPECT_EQ(items[3].name, "C");
    // C has no version or help string, so the defaults 0.0 and "" appear, and noncreatable leaves
    // the flags at 0.
    EXPECT_EQ(DescribeIdlType(items[3]), "coclass C {14} 0.0 flags 0x0 help \"\"");
    // The keyword is interface, but dual sets 0x40 and turns the kind into dispatch.
    EXPECT_EQ(DescribeIdlType(items[2]), "dispatch I {13} 0.0 flags 0x40 help \"\"");
}

TEST(IdlParser, AnAttributeItDoesNotKnowShowsInTheDescription) {
    const std::vector<IdlItem> items =
        ParseItems("[uuid(1), lcid(1033)] library L { [uuid(2), appobject] coclass C {}; };");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(DescribeIdlLibrary(items[0]),
              "library L {1} 0.0 flags 0x0 help \"\" lcid 0x409 helpfile \"\"");
    // The 0x2 is there because noncreatable is not given. The unknown word comes last and sets no
    // flag.
    EXPECT_EQ(DescribeIdlType(items[1]), "coclass C {2} 0.0 flags 0x2 help \"\" unknown:appobject");
}

class ServedTypeLib : public ::testing::Test {
protected:
    void SetUp() override {
        // The drive has to be mapped first, since the library is loaded by its path on M:.
        ASSERT_TRUE(kov::MapDrive('m', KOV_MODULE_DIR));
        ASSERT_EQ(LoadTypeLib(u"M:\\KOVDVD2.OCX", library.Put()), S_OK);
    }
    void TearDown() override { library.Reset(); }

    // Declared before library, so it is made first and destroyed last. TearDown releases the
    // library while the prefix still exists.
    kovtest::TempPrefix prefix;
    kov::ComPtr<ITypeLib> library;
};

TEST_F(ServedTypeLib, TheIdlDescribesTheLibraryTheModuleServes) {
    const std::vector<IdlItem> items = ModuleIdl();
    ASSERT_FALSE(items.empty());
    ASSERT_EQ(items.front().keyword, "library");
    EXPECT_EQ(DescribeIdlLibrary(items.front()), DescribeServedLibrary(library.Get()));

    std::vector<std::string> inIdl;
    // Starts at 1, because item 0 is the library, which has just been compared on its own.
    for (size_t i = 1; i < items.size(); ++i) {
        inIdl.push_back(DescribeIdlType(items[i]));
    }
    std::vector<std::string> served;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        served.push_back(DescribeServedType(library.Get(), i));
    }
    // Compares the lists as a whole, so a type that is missing, added or out of order fails, even
    // if each description is right.
    EXPECT_EQ(inIdl, served);
}

// The methods the header declares, in order, and those of the IDL's IChannel with their ids.
std::vector<std::string> HeaderMethods() {
    // Comments go first, so a method that is only mentioned in one is not counted.
    const std::string header = StripComments(ReadFile(KOV_ICHANNEL_HEADER));
    // Finds methods by their text: a declaration has to begin with "virtual HRESULT", with white
    // space or line breaks between the words. One written another way is not listed.
    static const std::regex method(R"(virtual\s+HRESULT\s+(\w+)\s*\()");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(header.begin(), header.end(), method);
         it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

TEST(IdlChannelInterface, ListsTheHeadersMethodsInDispidOrder) {
    const std::vector<IdlItem> items = ModuleIdl();
    const IdlItem* channel = nullptr;
    for (const IdlItem& item : items) {
        if (item.name == "IChannel") {
            channel = &item;
        }
    }
    // Checked before the body is read. The pointer refers into items, which lives to the end of
    // the test.
    ASSERT_NE(channel, nullptr);
    static const std::regex method(R"(\[((?:[^\]"]|"[^"]*")*)\]\s*HRESULT\s+(\w+)\s*\()");
    std::vector<std::string> inIdl;
    for (auto it = std::sregex_iterator(channel->body.begin(), channel->body.end(), method);
         it != std::sregex_iterator(); ++it) {
        // "[id(1)] HRESULT M(" gives "1 M". A method without an id gives an empty number, which
        // cannot match an expected line.
        inIdl.push_back(ParseAttributes((*it)[1])["id"] + " " + std::string((*it)[2]));
    }
    std::vector<std::string> expected;
    const std::vector<std::string> names = HeaderMethods();
    // Fixes the count, so that two empty lists cannot pass as equal. A method added to the
    // interface changes this number too.
    ASSERT_EQ(names.size(), 9u);
    for (size_t i = 0; i < names.size(); ++i) {
        // Ids count from 1 in the order of the header, so the first name gets 1 and the ninth 9.
        expected.push_back(std::to_string(i + 1) + " " + names[i]);
    }
    EXPECT_EQ(inIdl, expected);
}

} // namespace
