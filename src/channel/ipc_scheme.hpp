#pragma once
// The web-view glue of the channel: `POST ipc://localhost/{command}` requests of the UI's web view
// become channel Requests, and their Responses go back to WebKit.

#include <webkit/webkit.h>

#include <functional>

#include "channel/channel.hpp"

namespace korvia::channel {

// Answers a WebKit scheme request with `response` (status, type, headers and body); the body is
// handed to WebKit as it is, and zeroed after it when the response is sensitive.
void finish_scheme_request(WebKitURISchemeRequest* request, Response response);
// The same with a body WebKit reads straight from `body` (shared, not copied).
void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::string& content_type, const Headers& headers, GBytes* body);

class IpcScheme {
 public:
  // Whether a request of this view may reach the commands (only the main window's view may).
  using ViewFilter = std::function<bool(WebKitWebView*)>;

  IpcScheme(Channel& channel, ViewFilter accepts);

  // Marks ipc:// secure and CORS-enabled and routes it here; before any page loads.
  void register_on(WebKitWebContext* context);

 private:
  static void on_request(WebKitURISchemeRequest* request, gpointer self);
  void handle(WebKitURISchemeRequest* request);

  Channel& channel_;
  ViewFilter accepts_;
};

}  // namespace korvia::channel
