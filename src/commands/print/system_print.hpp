#pragma once
// The web view's own print: GTK's print dialog, owned by the main window, chooses the printer and
// the paper; the UI lays its sheets out for that paper; then WebKit prints them with the chosen
// settings and page setup, without a second dialog.

#include <functional>
#include <optional>

#include "commands/print/commands.hpp"
#include "commands/print/print_dialog.hpp"
#include "commands/print/print_jobs.hpp"

namespace korvia::commands::print {

// Shows the print dialog. Confirmed: keeps the chosen settings and page setup in `jobs` for
// run_system_print and answers the paper. Closed without printing: nothing is kept, the page
// receives "afterprint" so that its print layout is cleaned up, and the answer is none. Throws
// std::runtime_error: "No printer was selected." or "receiving on a closed channel".
std::optional<PaperSize> choose_system_print(PrintJobs& jobs,
                                             const std::function<PrintTarget()>& target);

// Prints the web view's content with what the last confirmed dialog chose and returns once WebKit
// has finished. The page receives "afterprint" whether printing succeeded or failed. Throws
// std::runtime_error: "Choose a printer first.", "The print dialog could not be opened: {detail}"
// (no web view), "Printing failed. {detail}" or "receiving on a closed channel". Must not be
// called on the main thread, which does the printing.
void run_system_print(PrintJobs& jobs, const std::function<PrintTarget()>& target);

}  // namespace korvia::commands::print
