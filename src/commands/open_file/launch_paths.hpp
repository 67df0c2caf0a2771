#pragma once
// Which launch arguments and dropped files are PDF paths. Pure: nothing here touches the disk.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvia::commands::open_file {

// Keeps the PDF paths among the arguments that follow the program path, in order. Switches ("-"…)
// are skipped; relative paths are joined to `base_dir`, or dropped when it is unknown. Bytes that
// are not UTF-8 become U+FFFD.
std::vector<std::string> select_pdf_arguments(
    const std::vector<std::string>& arguments_after_program,
    const std::optional<std::filesystem::path>& base_dir);

// Keeps dropped paths that name PDF files and are valid UTF-8 (the others are skipped, never
// repaired, since a repaired path would name a different file).
std::vector<std::string> select_dropped_paths(const std::vector<std::string>& paths);

}  // namespace korvia::commands::open_file
