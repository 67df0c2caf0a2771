#pragma once
// The web context of the window: one web process, with the memory it keeps after reading bounded.

#include <webkit/webkit.h>

#include "base/glib_ptr.hpp"

namespace korvia::window {

GObjectPtr<WebKitWebContext> make_web_context();

}  // namespace korvia::window
