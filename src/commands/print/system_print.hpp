#pragma once
// The web view's own print dialog, printing whatever the UI laid out for print.

#include <functional>

#include "commands/print/commands.hpp"

namespace korvia::commands::print {

// Opens WebKit's print dialog for the target's web view and returns once it has closed. Whether
// the user printed or not, the page then receives "afterprint", so its print layout is cleaned up.
// Throws std::runtime_error: "The print dialog could not be opened: {detail}" or "receiving on a
// closed channel".
void show_system_print_dialog(const std::function<PrintTarget()>& target);

}  // namespace korvia::commands::print
