// Addresses of local files as the container sees them: DOS paths (C:\Dir\Page.htm) and DOS file
// addresses (file:///C:/Dir/Page.htm).
#pragma once

#include <optional>
#include <string>

namespace kov::detail {

// A letter, a colon and a slash or backslash.
bool IsDosPath(const std::string& text);
// "C:\My Files\a.htm" -> "file:///C:/My%20Files/a.htm".
std::string FileUrlFromDosPath(const std::string& dosPath);
// "file:///C:/My%20Files/a.htm" -> "C:\My Files\a.htm"; nullopt for any other address.
std::optional<std::string> DosPathFromFileUrl(const std::string& url);
// The address as the container gives it, with a DOS path turned into its file address.
std::string ContainerAddress(const std::string& url);

} // namespace kov::detail
