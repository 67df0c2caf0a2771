#pragma once
// Pure path rules shared by the allowlist, the launch arguments, the dialogs, the save command and
// the recent list. Nothing here touches the file system.
//
// Two rule sets exist: this platform's (POSIX: only "/" separates, every character's case counts)
// and Windows' ("/" and "\" separate, a leading drive letter is compared without case, recent
// paths compare ignoring ASCII case). The host uses kHostPathRules; the other set is kept tested
// for the Windows layer.

#include <optional>
#include <string>
#include <string_view>

namespace korvia {

enum class PathRules { Posix, Windows };

#ifdef _WIN32
inline constexpr PathRules kHostPathRules = PathRules::Windows;
#else
inline constexpr PathRules kHostPathRules = PathRules::Posix;
#endif

// A key equal for two paths exactly when they name the same sequence of components: repeated
// separators, "." components after the first and a trailing separator are ignored, ".." is kept.
std::string path_identity(std::string_view path, PathRules rules = kHostPathRules);

// The last component when it is an ordinary name (not "..", not ".", not a root or drive).
std::optional<std::string> file_name_of(std::string_view path, PathRules rules = kHostPathRules);

// The display name: the last component, or the whole path when there is none. Invalid UTF-8 is
// replaced by U+FFFD.
std::string display_name(std::string_view path, PathRules rules = kHostPathRules);

// Whether two recent-list entries are the same: byte for byte on POSIX; on Windows the same length
// and equal ignoring ASCII letter case (no other normalisation, "/" and "\" differ).
bool same_recent_path(std::string_view a, std::string_view b, PathRules rules = kHostPathRules);

// True when `name` is not "..", has a "." after its first character, and the text after its last
// "." is exactly "pdf" in any ASCII case (a.PDF yes; .pdf, a.pdfx, a.pdf. no).
bool has_pdf_extension(std::string_view name);

// A path whose file name passes has_pdf_extension() and whose text is valid UTF-8: the rule every
// way a path enters the allowlist follows.
bool is_pdf_path(std::string_view path, PathRules rules = kHostPathRules);

bool is_valid_utf8(std::string_view text);

// Replaces every byte that does not start a valid UTF-8 sequence with U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace korvia
