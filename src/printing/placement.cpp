/*
 * Works out where one page lands on a sheet, in device pixels. place_page turns the page's points
 * into pixels and rotates it when its orientation differs from the sheet's. It intersects the
 * margin box with the printable area, shrinks the page to fit that region, and centres it.
 * Coordinates are then converted to the printable area's origin. NaN-tolerant fmin/fmax and a
 * saturating integer conversion let any input reach a result.
 */
#include "printing/placement.hpp"

#include <cmath>
#include <limits>

namespace korvia::printing {
namespace {

// min and max that answer the other operand when one is NaN.
double min_of(double a, double b) { return std::fmin(a, b); }
// A NaN page size or margin therefore falls back to 1 or 0.
double max_of(double a, double b) { return std::fmax(a, b); }

std::int32_t to_i32(double value) {
  // Converting a NaN or out-of-range double to int32 would be undefined behaviour, so such values
  // are mapped to 0 or saturated first.
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  if (value <= low) return std::numeric_limits<std::int32_t>::min();
  if (value >= high) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace

Placement place_page(double page_width, double page_height, double margin_in,
                     const DeviceCaps& caps) {
  const double w = max_of(page_width, 1);
  const double h = max_of(page_height, 1);
  const double m = max_of(margin_in, 0);
  // A resolution below 2, including 0 or a negative value, is taken as 1.
  const double dx = caps.dpi_x < 2 ? 1 : caps.dpi_x;
  const double dy = caps.dpi_y < 2 ? 1 : caps.dpi_y;

  const double sheet_across = caps.physical_width / dx;
  const double sheet_down = caps.physical_height / dy;
  // The page is turned only when the page and the sheet are both non-square and their orientations
  // differ. For example, an 842 × 595 pt page on a 4960 × 7016 px sheet is rotated.
  const bool rotate =
      w != h && sheet_across != sheet_down && (w > h) != (sheet_across > sheet_down);

  // Points are converted to pixels: 595 pt at 600 dpi is 595 / 72 × 600 ≈ 4958 px.
  const double across = (rotate ? h : w) / 72 * dx;
  const double down = (rotate ? w : h) / 72 * dy;

  // The usable region is the margin box clipped to the printable area, both measured from the
  // paper's corner.
  const double left = max_of(m * dx, caps.offset_x);
  const double top = max_of(m * dy, caps.offset_y);
  const double right = min_of(caps.physical_width - m * dx, caps.offset_x + caps.printable_width);
  const double bottom =
      min_of(caps.physical_height - m * dy, caps.offset_y + caps.printable_height);
  // Keeping at least 1 px keeps the scale below positive.
  const double avail_w = max_of(right - left, 1);
  const double avail_h = max_of(bottom - top, 1);

  // The scale is capped at 1. For example, across 5000 into 4000 and down 7000 into 6600 gives
  // min(0.8, 0.94, 1) = 0.8.
  const double scale = min_of(min_of(avail_w / across, avail_h / down), 1);
  const double width = max_of(std::round(across * scale), 1);
  const double height = max_of(std::round(down * scale), 1);

  Placement placement;
  placement.rotate = rotate;
  placement.width = to_i32(width);
  placement.height = to_i32(height);
  // The page is centred in the usable region, and the offset then moves the result to the
  // printable area's origin. With left 300, avail_w 1000, width 800 and offset_x 100, x = 300 +
  // 100 − 100 = 300.
  placement.x = to_i32(std::round(left + (avail_w - width) / 2 - caps.offset_x));
  placement.y = to_i32(std::round(top + (avail_h - height) / 2 - caps.offset_y));
  return placement;
}

}  // namespace korvia::printing
