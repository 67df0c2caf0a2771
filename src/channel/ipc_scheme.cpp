/*
 * Bridges WebKit's custom ipc scheme to the Channel. register_on marks the scheme secure and
 * CORS-enabled and routes its requests to handle. handle filters by web view and copies the
 * method, path and lower-cased headers into a Request. It lets the channel refuse the request
 * early, then reads any body without blocking, with the command's limit and wipe flag, before
 * calling Channel::handle. Every answer goes through finish_scheme_request, which wraps the
 * response bytes in a WebKit response. The scheme request is retained inside the Reply, so answers
 * given on a later turn of the main loop still hold it.
 */
#include "channel/ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/glib_ptr.hpp"
#include "channel/body_reader.hpp"

namespace korvia::channel {

namespace {

constexpr char kIpcScheme[] = "ipc";

// Names are lower-cased to match the channel's lookups, and repeats are joined: "Accept: a" and
// "accept: b" become "accept" → "a, b".
Headers request_headers(WebKitURISchemeRequest* request) {
  Headers headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  // Without a header object the request is judged on an empty map.
  if (soup == nullptr) return headers;
  soup_message_headers_foreach(
      soup,
      [](const char* name, const char* value, gpointer data) {
        // A captureless lambda serves as the C callback; the map arrives through `data`.
        std::string key(name);
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        auto& map = *static_cast<Headers*>(data);
        auto [it, inserted] = map.emplace(key, value);
        if (!inserted) it->second += std::string(", ") + value;
      },
      &headers);
  return headers;
}

Channel::Reply reply_to(GObjectPtr<WebKitURISchemeRequest> scheme_request) {
  // A shared pointer keeps the copyable Reply function cheap to copy: every copy shares the one
  // retained reference, which lasts until the last copy is gone.
  auto shared = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(std::move(scheme_request));
  return [shared](Response response) { finish_scheme_request(shared->get(), std::move(response)); };
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, Response response) {
  // The body becomes shared GBytes, held here until the memory stream below has taken its own
  // reference.
  const GBytesPtr bytes = take_body(std::move(response));
  finish_scheme_request(request, response.status, response.content_type, response.headers,
                        bytes.get());
}

void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::string& content_type, const Headers& extra_headers,
                           GBytes* body) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  // A null reason phrase leaves the reason text to WebKit.
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), content_type.c_str());
  // WebKit takes the header object; Content-Type is repeated here because the page only sees
  // headers from this list.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : extra_headers) {
    // Replace, not append: an extra header with the same name, compared without regard to case,
    // overrides a value set earlier, Content-Type included.
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

IpcScheme::IpcScheme(Channel& channel, ViewFilter accepts)
    : channel_(channel), accepts_(std::move(accepts)) {}

void IpcScheme::register_on(WebKitWebContext* context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kIpcScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kIpcScheme);
  // `this` is the user data and there is no destroy notify, so the IpcScheme must outlive every
  // request the context routes here.
  webkit_web_context_register_uri_scheme(context, kIpcScheme, on_request, this, nullptr);
}

void IpcScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  // Static trampoline from the C callback to the member function.
  static_cast<IpcScheme*>(self)->handle(request);
}

void IpcScheme::handle(WebKitURISchemeRequest* scheme_request) {
  // The view is checked first, so a refused view gets 403 before its headers or body are looked
  // at.
  if (!accepts_(webkit_uri_scheme_request_get_web_view(scheme_request))) {
    finish_scheme_request(scheme_request,
                          text_response(403, "Requests from this view are not accepted."));
    return;
  }
  Request request;
  const char* method = webkit_uri_scheme_request_get_http_method(scheme_request);
  // A request without a method is treated as GET; answer_before_body then judges it like any other
  // method.
  request.method = method != nullptr ? method : "GET";
  request.path = webkit_uri_scheme_request_get_path(scheme_request);
  request.headers = request_headers(scheme_request);
  // With KORVIA_BENCH set, each command writes a timestamped line to stderr.
  if (std::getenv("KORVIA_BENCH") != nullptr) {
    g_printerr("korvia-bench command %" G_GINT64_FORMAT " %s\n", g_get_real_time(),
               request.path.c_str());
  }
  // Whatever can be refused from the head is refused before the body is read.
  if (auto early = channel_.answer_before_body(request.method, request.path, request.headers)) {
    finish_scheme_request(scheme_request, std::move(*early));
    return;
  }
  // The Reply is built only after the early checks have passed, and retain keeps the request alive
  // past this call.
  Channel::Reply reply = reply_to(retain(scheme_request));
  // A request without a body stream goes straight to the channel with an empty body.
  GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(scheme_request));
  if (!body) {
    channel_.handle(std::move(request), std::move(reply));
    return;
  }
  // The body is read without blocking the main loop, straight into the request's own buffer.
  const std::optional<std::uint64_t> declared = declared_length(request.headers);
  // The declared length, the command's limit and whether buffers must be zeroed all go to
  // read_body.
  const std::uint64_t limit = channel_.body_limit(request.path);
  const bool wipe = channel_.body_is_sensitive(request.path);
  read_body(body.get(), declared, limit, wipe,
            [channel = &channel_, request = std::move(request),
             reply = std::move(reply)](BodyRead read) mutable {
              switch (read.outcome) {
                case BodyRead::Outcome::Complete:
                  request.body = std::move(read.body);
                  channel->handle(std::move(request), std::move(reply));
                  return;
                case BodyRead::Outcome::TooLarge:
                  // A body over the limit is answered with 413 and the request is dropped.
                  reply(too_large_response());
                  return;
                case BodyRead::Outcome::Failed:
                  // A failed read is answered with 400 and the reader's error text.
                  reply(text_response(400, "The request body could not be read: " + read.error));
                  return;
              }
            });
}

}  // namespace korvia::channel
