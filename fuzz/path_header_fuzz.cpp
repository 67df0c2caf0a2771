// The `path` header of save_file: any header text decodes to a path of valid UTF-8 no longer than
// the header, or is refused.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "base/path_rules.hpp"
#include "commands/save/save_path_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> path = korvia::commands::save::decode_path_header(header);
  if (path) {
    if (!korvia::is_valid_utf8(*path)) throw std::logic_error("decoded path is not UTF-8");
    if (path->size() > header.size()) throw std::logic_error("decoding made the path longer");
  }
  return 0;
}
