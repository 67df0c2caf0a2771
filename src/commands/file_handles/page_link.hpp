#pragma once
// The page link of the web view: descriptors go to our web process extension as user messages.

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>

#include "commands/file_handles/file_handles.hpp"

namespace korvia::commands::file_handles {

// `view` answers the main web view, or null once it is gone; it is called on the main thread.
PageLink web_view_link(std::function<WebKitWebView*()> view);

// Loads the web process extension from `folder` into every web process of `context`. Call before
// the context starts its first web process.
void load_web_extension(WebKitWebContext* context, const std::filesystem::path& folder);

// Sends every open handle again once a new web process has loaded the page after the one that
// held them ended. Call once, on the main thread, for the main web view.
void resend_after_restart(WebKitWebView* view, FileHandles& handles);

}  // namespace korvia::commands::file_handles
