#pragma once
// The print dialog's choice as the worker reads it: the printer settings and page setup that the
// dialog returned, serialised as key-file text, and the device geometry derived from the paper.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "printing/placement.hpp"

namespace korvia::printing {

// Paper in millimetres, with the printer's unprintable margins.
struct PaperGeometry {
  double width_mm = 0;
  double height_mm = 0;
  double left_mm = 0;
  double top_mm = 0;
  double right_mm = 0;
  double bottom_mm = 0;
};

struct SheetSettings {
  std::optional<std::string> output_uri;     // set when the chosen printer writes a file
  std::optional<std::string> output_format;  // that file's format ("pdf")
  std::optional<std::string> paper_name;     // the paper's standard name, e.g. "iso_a4"
  std::optional<PaperGeometry> paper;        // the page setup's own paper and margins
  bool landscape = false;
};

// Reads the key-file text. Text that does not parse gives the defaults, so the printer's own
// settings apply.
SheetSettings parse_sheet_settings(const std::vector<std::uint8_t>& text);

// The resolution of the virtual device the placement is worked out on.
inline constexpr double kDeviceDpi = 600;

// The sheet as a 600 dpi device: portrait paper as given, or turned a quarter for landscape.
DeviceCaps device_caps_for(const PaperGeometry& paper, bool landscape);

}  // namespace korvia::printing
