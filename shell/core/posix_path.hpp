// Path arithmetic on POSIX path strings, by the rules of Python's posixpath module, which page
// developers can check their expectations against. Nothing here looks at the file system: "a/.."
// normalises to "." whether or not "a" exists or is a link. Strings are handled as bytes; "/" and
// "." never occur inside a multi-byte UTF-8 sequence, so valid UTF-8 stays valid.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace shell::posix_path {

// The part after the last "/" ("" for "a/b/").
std::string basename(std::string_view path);
// Everything before the last "/", without trailing slashes unless it is all slashes.
std::string dirname(std::string_view path);
// The extension with its dot (".gz" for "a.tar.gz"); "" when there is none. Leading dots of the
// last component do not start an extension (".bashrc" has none).
std::string extension(std::string_view path);
bool is_absolute(std::string_view path);
// Joins with "/"; an absolute part discards everything before it. `parts` must not be empty.
std::string join(std::span<const std::string> parts);
// Removes empty and "." components and resolves ".." lexically; "" becomes ".". A path that
// begins with exactly two slashes keeps them, as POSIX leaves their meaning to the system.
std::string normalize(std::string_view path);
// The normalised absolute form of the joined parts, relative paths taken from `base` (absolute).
std::string resolve(std::string_view base, std::span<const std::string> parts);

}  // namespace shell::posix_path
