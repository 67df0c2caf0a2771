#pragma once
// Replaces the installed program tree with the one inside a verified update archive.
//
// The archive (a gzip-compressed tar holding one folder with the program) is unpacked into a
// hidden folder beside the installed tree and checked there; only then do the two trees swap
// places in one rename. Until that rename the installed tree is untouched, and after it the new
// tree is complete, so a failure or a kill at any point leaves a program that starts.

#include <filesystem>
#include <span>

namespace korvia::commands::updates {

inline constexpr char kProgramFileName[] = "korvia-viewer";

// Answers the path of the new program. Throws UpdateError and leaves `program_dir` as it was.
std::filesystem::path replace_program_tree(const std::filesystem::path& program_dir,
                                           std::span<const unsigned char> archive);

}  // namespace korvia::commands::updates
