/*
 * Parses semantic version text into SemanticVersion and orders two versions by precedence. Parsing
 * works from the right: build metadata after the first '+', then pre-release identifiers after the
 * first '-', then exactly three dot-separated core numbers, each piece checked by the digit,
 * identifier and number helpers. Comparison orders by the core numbers first, then walks the
 * pre-release identifiers through compare_identifiers; the build text is never read.
 */
#include "commands/updates/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace korvia::commands::updates {
namespace {

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Keeps empty pieces: "1..2" gives "1", "", "2", and "" gives one empty piece, so the callers'
// per-piece checks reject doubled or trailing separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto end = text.find(separator, start);
    // On the last piece the length is npos, which substr reads as "to the end".
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A numeric identifier: digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  // "0" passes but "01" does not, so equal numbers always have equal text.
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports overflow past 2^64-1 as an error, so an over-long number gives nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_numeric = is_digits(a);
  const bool b_numeric = is_digits(b);
  if (a_numeric && b_numeric) {
    // Without leading zeros, a longer number is a larger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // Same length with no leading zeros: text order is numeric order, and "9" against "10" was
    // already decided by length.
    return a.compare(b) <=> 0;
  }
  // A numeric identifier sorts before an alphanumeric one: "1" < "alpha".
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  // Only one "v" is removed, so "vv1.0.0" fails.
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  SemanticVersion version;
  // '+' is split off before '-' is searched, so in "1.0.0+build-7" the hyphen stays in the build
  // text.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    const auto build = text.substr(plus + 1);
    for (const auto part : split(build, '.')) {
      if (!is_identifier(part)) return std::nullopt;
    }
    version.build = std::string(build);
    text = text.substr(0, plus);
  }
  // Only the first '-' starts the pre-release; "1.0.0-rc-1" gives the single identifier "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (const auto part : split(text.substr(dash + 1), '.')) {
      // Numeric pre-release identifiers follow the core numbers' rule: "1.0.0-01" is rejected,
      // while "0a" is alphanumeric and kept.
      if (!is_identifier(part) || (is_digits(part) && !parse_number(part))) return std::nullopt;
      version.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  const auto major = parse_number(core[0]);
  const auto minor = parse_number(core[1]);
  const auto patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (const auto order =
          std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch);
      order != 0) {
    return order;
  }
  // Comparing the booleans puts a release above its pre-release: empty (true) against non-empty
  // (false) gives greater, and two releases are equal.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    return a.prerelease.empty() <=> b.prerelease.empty();
  }
  const auto common = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const auto order = compare_identifiers(a.prerelease[i], b.prerelease[i]); order != 0) {
      return order;
    }
  }
  // With a common prefix, more identifiers win: "1.0.0-alpha" < "1.0.0-alpha.1".
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace korvia::commands::updates
