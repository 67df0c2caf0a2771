#pragma once
// The file name rule of the save dialog.

#include <string>

namespace korvia::commands::save {

// Gives the chosen path's file name the extension "pdf" unless it already ends in ".pdf" in any
// ASCII case: an existing extension is replaced (report.txt -> report.pdf, a.pdf.bak ->
// a.pdf.pdf), a name without one (or whose only dot is its first character) gets ".pdf".
std::string with_pdf_extension(const std::string& path);

}  // namespace korvia::commands::save
