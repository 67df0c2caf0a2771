#pragma once
// Pure path rules shared by the allowlist, the dialogs and the save command. Nothing here touches
// the file system.

#include <optional>
#include <string>
#include <string_view>

namespace korvia::commands::open_file {

// A key equal for two paths exactly when they name the same sequence of components: "/" and "\"
// both separate, repeated separators, "." components after the first and a trailing separator are
// ignored, ".." is kept, and only a leading drive letter ("C:") is compared without case.
std::string path_identity(std::string_view path);

// The last component when it is an ordinary name (not "..", not a root, prefix or leading ".").
std::optional<std::string> file_name_of(std::string_view path);

// The display name: the last component, or the whole path when there is none. Invalid UTF-8 is
// replaced by U+FFFD.
std::string display_name(std::string_view path);

// True when `name` has an extension of exactly three characters equal to "pdf" ignoring ASCII case,
// after a dot that is not its first character (a.PDF yes; .pdf, a.pdfx, ".." no).
bool has_pdf_extension(std::string_view name);

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace korvia::commands::open_file
