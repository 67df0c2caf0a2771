/*
 * Turns the dialog's key-file text into SheetSettings, and turns a paper size in millimetres into
 * the 600 dpi DeviceCaps that placement works on. Missing, empty or invalid keys fall back to
 * unset values, so one bad key does not discard the rest of the settings.
 */
#include "printing/sheet_settings.hpp"

#include <glib.h>

#include <cmath>
#include <memory>

namespace korvia::printing {
namespace {

constexpr const char* kSettingsGroup = "Print Settings";
constexpr const char* kPageSetupGroup = "Page Setup";

struct KeyFileDeleter {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};

// An empty string counts as absent, so a key written with no value does not override the printer's
// defaults.
std::optional<std::string> string_key(GKeyFile* file, const char* group, const char* key) {
  char* value = g_key_file_get_string(file, group, key, nullptr);
  if (value == nullptr) return std::nullopt;
  std::string text(value);
  g_free(value);
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<double> number_key(GKeyFile* file, const char* group, const char* key) {
  GError* error = nullptr;
  const double value = g_key_file_get_double(file, group, key, &error);
  if (error != nullptr) {
    g_error_free(error);
    return std::nullopt;
  }
  // Negative and non-finite numbers are rejected like missing keys. Millimetre sizes and margins
  // are therefore never negative after this point.
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

// Converts millimetres to device pixels, rounded: 210 mm gives 210 / 25.4 × 600 ≈ 4960.6, which
// rounds to 4961.
double to_pixels(double mm) { return std::round(mm / 25.4 * kDeviceDpi); }

}  // namespace

SheetSettings parse_sheet_settings(const std::vector<std::uint8_t>& text) {
  SheetSettings settings;
  if (text.empty()) return settings;
  std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
  if (!g_key_file_load_from_data(file.get(), reinterpret_cast<const char*>(text.data()),
                                 text.size(), G_KEY_FILE_NONE, nullptr)) {
    // Text that fails to parse returns the defaults, with no output URI, paper or landscape
    // setting.
    return settings;
  }
  settings.output_uri = string_key(file.get(), kSettingsGroup, "output-uri");
  settings.output_format = string_key(file.get(), kSettingsGroup, "output-file-format");

  settings.paper_name = string_key(file.get(), kPageSetupGroup, "PPDName");
  // The PPD name is preferred, and the setup's "Name" is used only when there is none.
  if (!settings.paper_name) settings.paper_name = string_key(file.get(), kPageSetupGroup, "Name");
  const auto width = number_key(file.get(), kPageSetupGroup, "Width");
  const auto height = number_key(file.get(), kPageSetupGroup, "Height");
  // The page setup's paper is used only when both dimensions are present and positive. A missing
  // margin counts as 0 mm.
  if (width && height && *width > 0 && *height > 0) {
    PaperGeometry paper{*width, *height, 0, 0, 0, 0};
    paper.top_mm = number_key(file.get(), kPageSetupGroup, "MarginTop").value_or(0);
    paper.bottom_mm = number_key(file.get(), kPageSetupGroup, "MarginBottom").value_or(0);
    paper.left_mm = number_key(file.get(), kPageSetupGroup, "MarginLeft").value_or(0);
    paper.right_mm = number_key(file.get(), kPageSetupGroup, "MarginRight").value_or(0);
    settings.paper = paper;
  }
  const auto orientation = string_key(file.get(), kPageSetupGroup, "Orientation");
  // An absent orientation compares unequal to both strings, so it reads as portrait.
  settings.landscape = orientation == "landscape" || orientation == "reverse-landscape";
  return settings;
}

DeviceCaps device_caps_for(const PaperGeometry& paper, bool landscape) {
  // Landscape turns the paper a quarter clockwise: its bottom edge becomes the left one.
  const double width = landscape ? paper.height_mm : paper.width_mm;
  const double height = landscape ? paper.width_mm : paper.height_mm;
  // Turning the paper maps its bottom, left, top and right margins to the sheet's left, top, right
  // and bottom margins. For example, a 10 mm bottom margin becomes a 10 mm left offset in
  // landscape.
  const double left = landscape ? paper.bottom_mm : paper.left_mm;
  const double top = landscape ? paper.left_mm : paper.top_mm;
  const double right = landscape ? paper.top_mm : paper.right_mm;
  const double bottom = landscape ? paper.right_mm : paper.bottom_mm;

  DeviceCaps caps;
  caps.physical_width = to_pixels(width);
  caps.physical_height = to_pixels(height);
  caps.offset_x = to_pixels(left);
  caps.offset_y = to_pixels(top);
  // The printable area is kept at least one pixel wide and high, even when the margins add up to
  // more than the paper.
  caps.printable_width = std::fmax(caps.physical_width - caps.offset_x - to_pixels(right), 1);
  caps.printable_height = std::fmax(caps.physical_height - caps.offset_y - to_pixels(bottom), 1);
  caps.dpi_x = kDeviceDpi;
  caps.dpi_y = kDeviceDpi;
  return caps;
}

}  // namespace korvia::printing
