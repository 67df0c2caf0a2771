#pragma once
// Which launch arguments and dropped files are PDF paths. Pure: nothing here touches the disk.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvia {

// True when the file name is not "..", has a "." after its first character, and the text after its
// last "." is exactly "pdf" in any ASCII letter case.
bool has_pdf_extension(std::string_view file_name);

// Keeps the PDF paths among the arguments that follow the program path, in order. Switches ("-"…)
// are skipped; relative paths are joined to `base_dir`, or dropped when it is unknown. Bytes that
// are not UTF-8 become U+FFFD.
std::vector<std::string> select_pdf_arguments(
    const std::vector<std::string>& arguments_after_program,
    const std::optional<std::filesystem::path>& base_dir);

// Keeps dropped paths that name PDF files and are valid UTF-8 (the others are skipped, never
// repaired, since a repaired path would name a different file).
std::vector<std::string> select_dropped_paths(const std::vector<std::string>& paths);

bool is_valid_utf8(std::string_view text);
std::string to_valid_utf8(std::string_view bytes);

}  // namespace korvia
