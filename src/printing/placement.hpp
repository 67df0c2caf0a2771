#pragma once
// Where one page lands on one sheet: rotation, margins, shrink to fit (never enlarge), centring.
// All coordinates are device pixels of the sheet's printable area.

#include <cstdint>

namespace korvia::printing {

// What the device reports about the sheet, in device pixels and pixels per inch.
struct DeviceCaps {
  double physical_width = 0;    // PW: the whole paper
  double physical_height = 0;   // PH
  double offset_x = 0;          // OX: from the paper's corner to the printable area
  double offset_y = 0;          // OY
  double printable_width = 0;   // HR
  double printable_height = 0;  // VR
  double dpi_x = 1;             // DX
  double dpi_y = 1;             // DY
};

struct Placement {
  std::int32_t x = 0;  // from the printable area's corner
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool rotate = false;  // 90° clockwise
};

// `page_width`/`page_height` in points (1/72 inch), `margin_in` the least margin from every paper
// edge in inches. Never fails: degenerate input ends in a 1 × 1 drawing.
Placement place_page(double page_width, double page_height, double margin_in,
                     const DeviceCaps& caps);

}  // namespace korvia::printing
