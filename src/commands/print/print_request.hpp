#pragma once
// The `request` argument of native_print_dialog, checked key by key.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace korvia::commands::print {

struct PrintRequest {
  std::uint32_t page_count = 0;
  std::uint32_t current_page = 1;
  bool landscape = false;
  double margin_in = 0.2;
  std::string doc_name;
  std::optional<std::string> password;
};

// Throws HostError naming the missing or mistyped key, as the command channel does for arguments.
PrintRequest parse_print_request(const nlohmann::json& request);

}  // namespace korvia::commands::print
