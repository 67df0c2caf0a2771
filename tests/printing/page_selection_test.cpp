/*
 * Checks the page-selection helpers against fixed tables: expand_print_range turns print-all,
 * current-page or 1-based range pairs into zero-based page indices in print order, clamped to the
 * document; parse_typed_ranges turns dialog text into those pairs; total_sheets and sheet_page
 * spread a page list over copies in collated or uncollated order. Each parameterised suite names
 * its instances from the case text, and the last test joins parsing to expansion.
 */
#include "printing/page_selection.hpp"

#include <gtest/gtest.h>

namespace korvia::printing {
namespace {

using Pages = std::vector<std::uint32_t>;

// One row: a label that also names the test instance, the selection, the document's page count and
// the expected zero-based page list.
struct ExpandCase {
  const char* name;
  PrintRange range;
  std::uint32_t page_count;
  Pages expected;
};

class ExpandPrintRange : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandPrintRange, GivesThePagesInPrintOrder) {
  const ExpandCase& c = GetParam();
  EXPECT_EQ(expand_print_range(c.range, c.page_count), c.expected) << c.name;
}

PrintRanges ranges(std::initializer_list<PageRangePair> pairs) { return PrintRanges{pairs}; }

// Range page numbers are 1-based and inclusive, and anything past the end clamps to the last page:
// of 5 pages {7, 9} gives index 4, {3, 99} gives 2, 3, 4, and a zero reads as page 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandPrintRange,
    ::testing::Values(ExpandCase{"all of none", PrintAll{}, 0, {}},
                      ExpandCase{"all of one", PrintAll{}, 1, {0}},
                      ExpandCase{"all of three", PrintAll{}, 3, {0, 1, 2}},
                      ExpandCase{"current of none", PrintCurrentPage{2}, 0, {}},
                      ExpandCase{"current 0", PrintCurrentPage{0}, 5, {0}},
                      ExpandCase{"current 3", PrintCurrentPage{3}, 5, {2}},
                      ExpandCase{"current past the end", PrintCurrentPage{9}, 5, {4}},
                      ExpandCase{"forwards", ranges({{1, 3}}), 5, {0, 1, 2}},
                      ExpandCase{"backwards", ranges({{4, 2}}), 5, {3, 2, 1}},
                      ExpandCase{"one page", ranges({{2, 2}}), 5, {1}},
                      ExpandCase{"zeros read as one", ranges({{0, 0}}), 5, {0}},
                      ExpandCase{"wholly past the end", ranges({{7, 9}}), 5, {4}},
                      ExpandCase{"partly past the end", ranges({{3, 99}}), 5, {2, 3, 4}},
                      ExpandCase{"backwards to zero", ranges({{3, 0}}), 5, {2, 1, 0}},
                      ExpandCase{"overlaps kept", ranges({{1, 2}, {2, 3}}), 5, {0, 1, 1, 2}},
                      ExpandCase{"pairs keep their order", ranges({{5, 5}, {1, 1}}), 5, {4, 0}},
                      ExpandCase{"no pairs", ranges({}), 5, {}},
                      ExpandCase{"ranges of none", ranges({{1, 3}}), 0, {}},
                      ExpandCase{
                          "whole 32-bit span of one page", ranges({{4294967295u, 1}}), 1, {0}}),
    [](const ::testing::TestParamInfo<ExpandCase>& info) {
      // Instance names may hold only letters, digits and underscores, so "all of none" becomes
      // all_of_none; the cast keeps isalnum away from negative char values.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Lists the page of every sheet, index 0 to total_sheets minus one, so whole orders can be
// compared.
Pages all_sheets(const Pages& pages, std::uint32_t copies, bool collate) {
  Pages sheets;
  const std::uint64_t total = total_sheets(pages.size(), copies);
  for (std::uint64_t i = 0; i < total; ++i) sheets.push_back(sheet_page(pages, copies, collate, i));
  return sheets;
}

TEST(SheetOrder, CollatedRepeatsTheWholeListUncollatedRepeatsEachPage) {
  EXPECT_EQ(all_sheets({2, 0}, 3, true), (Pages{2, 0, 2, 0, 2, 0}));
  EXPECT_EQ(all_sheets({2, 0}, 3, false), (Pages{2, 2, 2, 0, 0, 0}));
  EXPECT_EQ(all_sheets({0, 1}, 2, false), (Pages{0, 0, 1, 1}));
}

TEST(SheetOrder, NoCopiesCountsAsOneAndThenCollationDoesNotMatter) {
  for (std::uint32_t copies : {0u, 1u}) {
    EXPECT_EQ(all_sheets({1, 1, 0}, copies, true), (Pages{1, 1, 0}));
    EXPECT_EQ(all_sheets({1, 1, 0}, copies, false), (Pages{1, 1, 0}));
  }
}

// Two pages times 4294967295 copies is 8589934590 sheets, which needs 64 bits; saturate_u32 caps
// that at 4294967295 and leaves smaller values as they are.
TEST(SheetOrder, TotalsAreExactAndSaturateIn32Bits) {
  EXPECT_EQ(total_sheets(3, 0), 3u);
  EXPECT_EQ(total_sheets(2, 4294967295u), 8589934590u);
  EXPECT_EQ(saturate_u32(8589934590u), 4294967295u);
  EXPECT_EQ(saturate_u32(4294967295u), 4294967295u);
  EXPECT_EQ(saturate_u32(7), 7u);
}

TEST(SheetOrder, LastSheetOfHugeCopiesStaysInTheList) {
  const Pages pages{3, 5};
  // With 4294967295 copies the last index is 8589934589, beyond 32 bits, and it must still map to
  // the second page, 5, in both orders.
  const std::uint64_t last = total_sheets(pages.size(), 4294967295u) - 1;
  EXPECT_EQ(sheet_page(pages, 4294967295u, true, last), 5u);
  EXPECT_EQ(sheet_page(pages, 4294967295u, false, last), 5u);
}

}  // namespace
}  // namespace korvia::printing

namespace korvia::printing {
namespace {

struct TypedCase {
  const char* text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
};

class TypedRanges : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedRanges, KeepsTheTypedOrderAndDirection) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
  for (const PageRangePair& pair : parse_typed_ranges(GetParam().text).pairs) {
    got.emplace_back(pair.from, pair.to);
  }
  EXPECT_EQ(got, GetParam().pairs) << GetParam().text;
}

// The largest 32-bit value, which the parser gives for an open end such as "9-" and for a number
// too big to hold.
constexpr std::uint32_t kEnd = 4294967295u;

// Spaces are skipped, commas, semicolons and the colon separate entries, a lone number n gives {n,
// n}, a missing start or a zero reads as 1, and text that is not a number is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedRanges,
    ::testing::Values(TypedCase{"", {}}, TypedCase{"3-1", {{3, 1}}},
                      TypedCase{" 1 - 3 , 7;9-:2", {{1, 3}, {7, 7}, {9, kEnd}, {2, 2}}},
                      TypedCase{"-4", {{1, 4}}}, TypedCase{"0", {{1, 1}}},
                      TypedCase{"abc, 5", {{5, 5}}}, TypedCase{"99999999999-2", {{kEnd, 2}}}));

TEST(TypedRanges, KeepsAtMost64Pairs) {
  std::string text;
  // Seventy one-page entries are typed; only the first 64 are kept, so the last pair starts at 64.
  for (int i = 1; i <= 70; ++i) text += std::to_string(i) + ",";
  const PrintRanges ranges = parse_typed_ranges(text);
  ASSERT_EQ(ranges.pairs.size(), 64u);
  EXPECT_EQ(ranges.pairs.back().from, 64u);
}

TEST(TypedRanges, BackwardsRangeTypedInTheDialogPrintsBackwards) {
  EXPECT_EQ(expand_print_range(parse_typed_ranges("3-1"), 5),
            (std::vector<std::uint32_t>{2, 1, 0}));
}

}  // namespace
}  // namespace korvia::printing
