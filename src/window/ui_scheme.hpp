#pragma once
// korvia://localhost/ serves the stored UI build into the window's web view.

#include <webkit/webkit.h>

namespace korvia::window {

// Marks korvia:// secure and routes it to the stored UI files; before any page loads.
void register_ui_scheme(WebKitWebContext* context);

}  // namespace korvia::window
