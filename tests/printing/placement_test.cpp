/*
 * Tests place_page, which fits a PDF page given in points, with a margin in inches, onto a sheet
 * described by DeviceCaps in device pixels, and returns where the page goes, its size there and
 * whether it is turned. The cases cover margins, turning between upright and landscape, centring,
 * no enlargement and margins that are NaN or negative.
 */
#include "printing/placement.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace korvia::printing {
namespace {

// US Letter at 600 dpi with no unprintable edge, upright and turned.
constexpr DeviceCaps kLetter{5100, 6600, 0, 0, 5100, 6600, 600, 600};
constexpr DeviceCaps kLetterLandscape{6600, 5100, 0, 0, 6600, 5100, 600, 600};
// Letter whose printable area starts 0.25 in from each edge.
constexpr DeviceCaps kLetterQuarterInch{5100, 6600, 150, 150, 4800, 6300, 600, 600};
// 12 × 18 in with a 0.1 in unprintable edge.
constexpr DeviceCaps kTabloidExtra{7200, 10800, 60, 60, 7080, 10680, 600, 600};
// A 10 in square sheet, on which no page is turned: a landscape page simply fills the width at
// 6000 × 4636, centred at y 682.
constexpr DeviceCaps kSquareSheet{6000, 6000, 0, 0, 6000, 6000, 600, 600};

// Page size in points, margin in inches, and the expected placement in device pixels.
struct PlacementCase {
  const char* name;
  double width_pt;
  double height_pt;
  double margin_in;
  DeviceCaps caps;
  Placement expected;
};

class PlacePage : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacePage, PlacesThePageOnTheSheet) {
  const PlacementCase& c = GetParam();
  const Placement got = place_page(c.width_pt, c.height_pt, c.margin_in, c.caps);
  // Each field is checked on its own so a failure shows which one differs.
  EXPECT_EQ(got.x, c.expected.x) << c.name;
  EXPECT_EQ(got.y, c.expected.y) << c.name;
  EXPECT_EQ(got.width, c.expected.width) << c.name;
  EXPECT_EQ(got.height, c.expected.height) << c.name;
  EXPECT_EQ(got.rotate, c.expected.rotate) << c.name;
}

// Half-inch margin on Letter: 300 px a side leaves 4500 × 6000, the width limits, 792 × 4500 / 612
// rounds to 5824 tall and (6600 − 5824) / 2 gives y 388. A4 on the large sheet keeps its natural
// 4958 × 7017 px, centred on the paper at 1121, 1891.5, and less the 60 px unprintable edge that
// gives 1061, 1832. On the quarter-inch Letter the 150 px offset beats the 120 px margin, so the
// page fills the 4800 px printable width.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlacePage,
    ::testing::Values(
        PlacementCase{"letter_full_size", 612, 792, 0, kLetter, {0, 0, 5100, 6600, false}},
        PlacementCase{"half_inch_margin_shrinks_and_centres",
                      612,
                      792,
                      0.5,
                      kLetter,
                      {300, 388, 4500, 5824, false}},
        PlacementCase{
            "landscape_on_portrait_rotates", 792, 612, 0, kLetter, {0, 0, 5100, 6600, true}},
        PlacementCase{"landscape_on_portrait_rotates_and_shrinks",
                      792,
                      612,
                      0.2,
                      kLetter,
                      {120, 156, 4860, 6289, true}},
        PlacementCase{"landscape_on_landscape_stays",
                      792,
                      612,
                      0,
                      kLetterLandscape,
                      {0, 0, 6600, 5100, false}},
        PlacementCase{"never_enlarged_and_centred",
                      595,
                      842,
                      0.2,
                      kTabloidExtra,
                      {1061, 1832, 4958, 7017, false}},
        PlacementCase{"printable_area_wins_over_smaller_margin",
                      612,
                      792,
                      0.2,
                      kLetterQuarterInch,
                      {0, 44, 4800, 6212, false}},
        PlacementCase{
            "margin_beyond_half_the_paper", 612, 792, 10, kLetter, {6000, 6000, 1, 1, false}},
        PlacementCase{"square_page_never_rotated",
                      600,
                      600,
                      0,
                      kLetterLandscape,
                      {800, 50, 5000, 5000, false}},
        PlacementCase{
            "square_sheet_never_rotates", 792, 612, 0, kSquareSheet, {0, 682, 6000, 4636, false}},
        PlacementCase{
            "nan_margin_counts_as_none", 612, 792, NAN, kLetter, {0, 0, 5100, 6600, false}},
        PlacementCase{
            "negative_margin_counts_as_none", 612, 792, -1, kLetter, {0, 0, 5100, 6600, false}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

}  // namespace
}  // namespace korvia::printing
