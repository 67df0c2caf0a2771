/*
 * Turns the JSON `request` of native_print_dialog into a PrintRequest, checking one key at a time
 * and throwing HostError at the first one that is missing or has the wrong type. field() looks a
 * key up, u32() adds the type and range check, and refuse() builds the message for a wrong type.
 */
#include "commands/print/print_request.hpp"

#include <limits>

#include "base/errors.hpp"

namespace korvia::commands::print {
namespace {

[[noreturn]] void refuse(const std::string& key, const char* phrase) {
  throw HostError("Command \u201cnative_print_dialog\u201d: the argument \u201crequest." + key +
                  "\u201d must be " + phrase + ".");
}

const nlohmann::json& field(const nlohmann::json& request, const std::string& key) {
  auto found = request.find(key);
  if (found == request.end()) {
    throw HostError(
        "Command \u201cnative_print_dialog\u201d is missing the argument \u201crequest." + key +
        "\u201d.");
  }
  return *found;
}

std::uint32_t u32(const nlohmann::json& request, const std::string& key) {
  const nlohmann::json& value = field(request, key);
  // Only unsigned JSON integers pass, so -1 and 2.5 are refused. 4294967296 is unsigned but above
  // the 32-bit maximum, so it is refused too.
  if (!value.is_number_unsigned() ||
      value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    refuse(key, "an unsigned 32-bit integer");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

}  // namespace

PrintRequest parse_print_request(const nlohmann::json& request) {
  PrintRequest parsed;
  // Keys are checked in this order, so a request that is wrong in several keys is reported by its
  // pageCount first.
  parsed.page_count = u32(request, "pageCount");
  parsed.current_page = u32(request, "currentPage");
  const nlohmann::json& landscape = field(request, "landscape");
  if (!landscape.is_boolean()) refuse("landscape", "true or false");
  parsed.landscape = landscape.get<bool>();
  const nlohmann::json& margin = field(request, "marginIn");
  if (!margin.is_number()) refuse("marginIn", "a number");
  parsed.margin_in = margin.get<double>();
  const nlohmann::json& name = field(request, "docName");
  if (!name.is_string()) refuse("docName", "a string");
  parsed.doc_name = name.get<std::string>();
  // password is optional: a missing key and null both leave it empty, and any other value must be
  // a string.
  if (auto password = request.find("password"); password != request.end() && !password->is_null()) {
    if (!password->is_string()) refuse("password", "a string or null");
    parsed.password = password->get<std::string>();
  }
  return parsed;
}

}  // namespace korvia::commands::print
