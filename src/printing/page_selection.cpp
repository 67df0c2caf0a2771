/*
 * Turns a print dialog's choice into a list of 0-based page indices and maps each physical sheet
 * to one of those pages. parse_typed_ranges turns typed text into the PrintRanges alternative.
 * expand_print_range visits the chosen alternative with Expander, clamping every page to the
 * document. sheet_page and total_sheets then walk the expanded list once per copy, collated or
 * not.
 */
#include "printing/page_selection.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace korvia::printing {
namespace {

std::uint32_t clamp_page(std::uint32_t value, std::uint32_t page_count) {
  // Converts a 1-based page into the document's range: 0 becomes 1, and anything past the end
  // becomes the last page. With 5 pages, 0 → 1 and 9 → 5. It needs page_count ≥ 1, which
  // expand_print_range ensures.
  return value == 0 ? 1 : std::min(value, page_count);
}

struct Expander {
  std::uint32_t page_count;

  std::vector<std::uint32_t> operator()(const PrintAll&) const {
    std::vector<std::uint32_t> pages(page_count);
    for (std::uint32_t i = 0; i < page_count; ++i) pages[i] = i;
    return pages;
  }

  std::vector<std::uint32_t> operator()(const PrintCurrentPage& current) const {
    // With 5 pages, number 7 gives index 4, and number 0 gives index 0.
    return {current.number == 0 ? 0 : std::min(current.number, page_count) - 1};
  }

  std::vector<std::uint32_t> operator()(const PrintRanges& ranges) const {
    std::vector<std::uint32_t> pages;
    for (const PageRangePair& pair : ranges.pairs) {
      const std::uint32_t from = clamp_page(pair.from, page_count);
      const std::uint32_t to = clamp_page(pair.to, page_count);
      // Both ends are at least 1 after clamping, so the backward loop stops at `to` without
      // wrapping below zero. With 10 pages, "5-2" yields indices 4, 3, 2, 1.
      if (from <= to) {
        for (std::uint32_t page = from; page <= to; ++page) pages.push_back(page - 1);
      } else {
        for (std::uint32_t page = from; page >= to; --page) pages.push_back(page - 1);
      }
    }
    return pages;
  }
};

bool is_separator(char c) { return c == ',' || c == ';' || c == ':'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads decimal digits at `at`; nothing when there are none. Saturates at the 32-bit maximum.
std::optional<std::uint32_t> read_number(std::string_view text, std::size_t& at) {
  std::uint64_t value = 0;
  const std::size_t start = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // The value is capped at every digit, so it never exceeds 4294967295 before the next × 10 + 9.
    // That keeps the 64-bit arithmetic from overflowing.
    value = std::min<std::uint64_t>(value * 10 + static_cast<std::uint64_t>(text[at] - '0'),
                                    std::numeric_limits<std::uint32_t>::max());
    ++at;
  }
  // When no digit is read, `at` is left where it was.
  if (at == start) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

PrintRanges parse_typed_ranges(std::string_view text) {
  PrintRanges ranges;
  std::size_t at = 0;
  // Once kMaxPageRanges pairs are collected, the rest of the text is ignored.
  while (at < text.size() && ranges.pairs.size() < kMaxPageRanges) {
    while (at < text.size() && is_space(text[at])) ++at;
    if (at >= text.size()) break;
    // Empty entries such as in "1,,3" are skipped.
    if (is_separator(text[at])) {
      ++at;
      continue;
    }
    PageRangePair pair{1, 1};
    const std::optional<std::uint32_t> from = read_number(text, at);
    // A typed 0 is read as page 1. A missing start, as in "-4", keeps the default of 1.
    if (from) pair.from = std::max<std::uint32_t>(*from, 1);
    pair.to = pair.from;
    while (at < text.size() && is_space(text[at])) ++at;
    if (at < text.size() && text[at] == '-') {
      ++at;
      while (at < text.size() && is_space(text[at])) ++at;
      const std::optional<std::uint32_t> to = read_number(text, at);
      // An open end, as in "9-", becomes the largest value, which clamp_page later turns into the
      // last page.
      pair.to = to ? std::max<std::uint32_t>(*to, 1) : std::numeric_limits<std::uint32_t>::max();
    } else if (!from) {
      // Neither a number nor a range: skip the whole entry.
      while (at < text.size() && !is_separator(text[at])) ++at;
      continue;
    }
    // Whatever follows a pair up to the next separator is dropped, so "3x" gives 3 and "2-4-6"
    // gives 2-4.
    ranges.pairs.push_back(pair);
    while (at < text.size() && !is_separator(text[at])) ++at;
  }
  return ranges;
}

std::vector<std::uint32_t> expand_print_range(const PrintRange& range, std::uint32_t page_count) {
  // Returning early keeps Expander's min(..., page_count) - 1 and clamp_page from working with
  // zero pages.
  if (page_count == 0) return {};
  return std::visit(Expander{page_count}, range);
}

std::uint32_t sheet_page(const std::vector<std::uint32_t>& pages, std::uint32_t copies,
                         bool collate, std::uint64_t sheet) {
  const std::uint64_t count = pages.size();
  const std::uint64_t per_page = std::max<std::uint32_t>(copies, 1);
  // For pages [0, 1, 2] with 2 copies, collated sheets 0–5 carry 0,1,2,0,1,2, while uncollated
  // sheets (sheet / 2) carry 0,0,1,1,2,2. pages.at throws when `sheet` points past the list.
  return pages.at(collate ? sheet % count : sheet / per_page);
}

std::uint64_t total_sheets(std::size_t page_count, std::uint32_t copies) {
  // The product is taken in 64 bits, so a large page count times copies does not wrap.
  return static_cast<std::uint64_t>(page_count) * std::max<std::uint32_t>(copies, 1);
}

std::uint32_t saturate_u32(std::uint64_t value) {
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace korvia::printing
