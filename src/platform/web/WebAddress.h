// Addresses of local files as the container sees them: DOS paths (C:\Dir\Page.htm) and DOS file
// addresses (file:///C:/Dir/Page.htm).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov::detail {

// A letter, a colon and a slash or backslash.
bool IsDosPath(const std::string& text);
// "C:\My Files\a.htm" -> "file:///C:/My%20Files/a.htm".
std::string FileUrlFromDosPath(const std::string& dosPath);
// "file:///C:/My%20Files/a.htm" -> "C:\My Files\a.htm"; nullopt for any other address.
std::optional<std::string> DosPathFromFileUrl(const std::string& url);
// The address as the container gives it, with a DOS path turned into its file address.
std::string ContainerAddress(const std::string& url);
// An address as the engine reports it, percent-encoded, with what the engine encoded of what
// the page wrote turned back into text of the system code page:
// - blanks and the characters " ' < > ` { } (never part of the protocol's syntax);
// - the UTF-8 form of a character of the code page (a page in UTF-8, or any path), or a
//   byte from 0x80 up that starts no UTF-8 form (a page in the code page escapes its query
//   in its own encoding).
// Every other escape stays as written: the engine never makes "%25", "%3B", "%3F", "%2F"
// and the like, so those are the author's own; a character the code page lacks, and a
// UTF-8 form that is not the shortest one, stay escaped.
std::string DecodeEngineEscapes(std::string_view address);

} // namespace kov::detail
