/*
 * Decides which command-line arguments and dropped paths are PDF files to open. One hand-written
 * UTF-8 decoder backs both is_valid_utf8 and to_valid_utf8. has_pdf_extension tests the last name
 * of a path. select_pdf_arguments makes relative arguments absolute with a textual join against
 * the launch folder and repairs their encoding, while dropped paths are kept only when they are
 * already valid UTF-8.
 */
#include "app/launch_paths.hpp"

#include <cstdint>

namespace korvia {

namespace {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t min = 0;
  std::uint32_t code = 0;
  // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start 2, 3 and 4 byte sequences. A stray
  // continuation byte (0x80 to 0xBF) or 0xF8 and above returns 0.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values above U+10FFFF and
  // surrogates (ED A0 80 decodes to 0xD800).
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

std::string file_name_of(std::string_view path) {
  auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Joins without resolving "..", which could change the file meant when a folder is a link;
// "." segments and doubled slashes are dropped because they never change it.
std::string join_path(const std::filesystem::path& base, const std::string& relative) {
  std::string joined = base.string();
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += relative;
  std::string result;
  std::size_t start = 0;
  // Uses <= so the segment after the last slash is kept. Base "/home/u" with "./a//b.pdf" gives
  // "/home/u/a/b.pdf".
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string_view segment(joined.data() + start, end - start);
    if (!segment.empty() && segment != ".") {
      result += '/';
      result += segment;
    }
    start = end + 1;
  }
  return result.empty() ? "/" : result;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string result;
  result.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto length = utf8_sequence_length(bytes, i);
    if (length == 0) {
      // Each bad byte becomes U+FFFD on its own and is skipped by one: "a\xFFb" gives "a", U+FFFD,
      // "b".
      result += "\xEF\xBF\xBD";
      ++i;
    } else {
      result.append(bytes.substr(i, length));
      i += length;
    }
  }
  return result;
}

bool has_pdf_extension(std::string_view file_name) {
  // ".." is refused. The find from index 1 also requires a dot after the first character, so
  // ".pdf" alone is refused while "a.PDF" passes, since the comparison ignores case.
  if (file_name == "..") return false;
  const auto dot = file_name.find_last_of('.');
  if (dot == std::string_view::npos) return false;
  if (file_name.find('.', 1) == std::string_view::npos) return false;
  const auto extension = file_name.substr(dot + 1);
  if (extension.size() != 3) return false;
  const char* expected = "pdf";
  for (std::size_t i = 0; i < 3; ++i) {
    char c = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != expected[i]) return false;
  }
  return true;
}

std::vector<std::string> select_pdf_arguments(
    const std::vector<std::string>& arguments_after_program,
    const std::optional<std::filesystem::path>& base_dir) {
  std::vector<std::string> selected;
  for (const auto& argument : arguments_after_program) {
    // Empty and option-like arguments are skipped. A relative argument is dropped when there is no
    // base folder to join it to.
    if (argument.empty() || argument.front() == '-') continue;
    if (!has_pdf_extension(file_name_of(argument))) continue;
    if (argument.front() == '/') {
      selected.push_back(to_valid_utf8(argument));
    } else if (base_dir && !base_dir->empty()) {
      selected.push_back(to_valid_utf8(join_path(*base_dir, argument)));
    }
  }
  return selected;
}

std::vector<std::string> select_dropped_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const auto& path : paths) {
    if (is_valid_utf8(path) && has_pdf_extension(file_name_of(path))) kept.push_back(path);
  }
  return kept;
}

}  // namespace korvia
