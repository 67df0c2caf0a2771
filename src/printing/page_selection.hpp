#pragma once
// Which pages a print dialog's choice selects, and which page each physical sheet carries.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace korvia::printing {

struct PrintAll {};

struct PrintCurrentPage {
  std::uint32_t number = 0;  // 1-based; 0 reads as the first page
};

struct PageRangePair {
  std::uint32_t from = 0;  // 1-based, inclusive; a pair typed backwards prints backwards
  std::uint32_t to = 0;
};

struct PrintRanges {
  std::vector<PageRangePair> pairs;
};

using PrintRange = std::variant<PrintAll, PrintCurrentPage, PrintRanges>;

// Most pairs a dialog's choice may carry.
inline constexpr std::size_t kMaxPageRanges = 64;

// 0-based page indices in print order; duplicates are kept. Empty when `page_count` is 0 or the
// choice holds no pairs.
std::vector<std::uint32_t> expand_print_range(const PrintRange& range, std::uint32_t page_count);

// The pages typed into a print dialog's range field, such as "1-3, 7, 9-" or "5-2": pairs in the
// order typed, separated by ',', ';' or ':'; a range typed backwards stays backwards; "-4" starts
// at the first page and "9-" runs to the last. At most kMaxPageRanges pairs are kept.
PrintRanges parse_typed_ranges(std::string_view text);

// The page printed on `sheet` (0-based, below total_sheets). Collated prints the whole list once
// per copy; uncollated prints every page `copies` times in a row.
std::uint32_t sheet_page(const std::vector<std::uint32_t>& pages, std::uint32_t copies,
                         bool collate, std::uint64_t sheet);

// Pages × max(copies, 1), exact.
std::uint64_t total_sheets(std::size_t page_count, std::uint32_t copies);

// A sheet count as reported in 32 bits: saturated at 4294967295.
std::uint32_t saturate_u32(std::uint64_t value);

}  // namespace korvia::printing
