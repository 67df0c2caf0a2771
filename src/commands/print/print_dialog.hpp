#pragma once
// The system print dialog (GtkPrintUnixDialog) for printer, pages, copies and collation. Callable
// from any thread: the dialog runs on the GTK main thread, owned by the main window, and the
// caller waits for its answer.

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.hpp"
#include "printing/page_selection.hpp"

namespace korvia::commands::print {

struct DialogRequest {
  std::uint32_t current_page = 1;        // 1-based; 0 offers no current-page choice
  std::optional<bool> landscape;         // the orientation to preset; none keeps the starting one
  std::vector<std::uint8_t> remembered;  // settings of the last confirmed dialog, key-file text
};

// The chosen paper as it lies, turned to the chosen orientation.
struct PaperSize {
  double width_in = 0;
  double height_in = 0;
};

struct DialogChoice {
  std::string device;
  std::vector<std::uint8_t> settings;  // printer settings and page setup as key-file text
  printing::PrintRange range;
  std::uint32_t copies = 1;
  bool collate = false;
  PaperSize paper;
};

// Printer settings and page setup as the dialog chose them.
struct PrintSetup {
  GObjectPtr<GtkPrintSettings> settings;
  GObjectPtr<GtkPageSetup> page_setup;
};

// Reads the key-file text of DialogChoice::settings; a part it lacks gets GTK's defaults. Nothing
// when the text does not parse.
std::optional<PrintSetup> read_print_setup(const std::vector<std::uint8_t>& text);

// Nothing when the dialog was closed without printing. Throws std::runtime_error: "No printer was
// selected." or "receiving on a closed channel" when the main loop ended first.
std::optional<DialogChoice> show_print_dialog(const DialogRequest& request);

}  // namespace korvia::commands::print
