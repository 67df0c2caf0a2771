/*
 * Registers the korvia scheme and answers each of its requests from the GResource bundle.
 * serve_ui_asset parses the URI, requires the host to be localhost, maps the path through
 * asset_path_for and looks the file up under the resource prefix. A failure at any of these steps
 * answers 404 with plain text. The 404 and the 200 answers carry the same content security policy.
 */
#include "window/ui_scheme.hpp"

#include <optional>
#include <string>

#include "base/glib_ptr.hpp"
#include "channel/ipc_scheme.hpp"
#include "window/ui_assets.hpp"

namespace korvia::window {
namespace {

channel::Response page_response(int status, std::string content_type, Bytes body) {
  channel::Response response;
  response.status = status;
  response.content_type = std::move(content_type);
  response.body = std::move(body);
  response.headers["Content-Security-Policy"] = kContentSecurityPolicy;
  return response;
}

channel::Response not_found() {
  const std::string text = "Not found.";
  return page_response(404, "text/plain; charset=utf-8", Bytes(text.begin(), text.end()));
}

void serve_ui_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // G_URI_FLAGS_ENCODED leaves the path percent-encoded, so it is decoded exactly once, in
  // asset_path_for.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  const bool right_host = parsed != nullptr && g_strcmp0(g_uri_get_host(parsed), kUiHost) == 0;
  std::optional<std::string> asset;
  if (right_host) asset = asset_path_for(g_uri_get_path(parsed));
  // Unreferenced only after asset_path_for has copied the path into its own string, because the
  // host and path strings belong to parsed.
  if (parsed != nullptr) g_uri_unref(parsed);
  if (!asset) {
    channel::finish_scheme_request(request, not_found());
    return;
  }
  // For example, a request for "/" gives "index.html" and then "/app/korvia/ui/index.html".
  const std::string resource = std::string(kUiResourcePrefix) + *asset;
  GBytesPtr data(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!data) {
    channel::finish_scheme_request(request, not_found());
    return;
  }
  // The bundle lives in the executable's memory: WebKit reads it from there, without a copy.
  channel::finish_scheme_request(request, 200, mime_type_for(*asset),
                                 {{"Content-Security-Policy", kContentSecurityPolicy}}, data.get());
}

}  // namespace

void register_ui_scheme(WebKitWebContext* context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  webkit_web_context_register_uri_scheme(context, kUiScheme, serve_ui_asset, nullptr, nullptr);
}

}  // namespace korvia::window
