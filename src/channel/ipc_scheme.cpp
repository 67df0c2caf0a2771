#include "channel/ipc_scheme.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/glib_ptr.hpp"

namespace korvia::channel {

namespace {

constexpr char kIpcScheme[] = "ipc";

Headers request_headers(WebKitURISchemeRequest* request) {
  Headers headers;
  SoupMessageHeaders* soup = webkit_uri_scheme_request_get_http_headers(request);
  if (soup == nullptr) return headers;
  soup_message_headers_foreach(
      soup,
      [](const char* name, const char* value, gpointer data) {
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

// One request whose body is being read: kept alive until the channel has it.
struct PendingRequest {
  Channel* channel;
  GObjectPtr<WebKitURISchemeRequest> scheme_request;
  Request request;
};

Channel::Reply reply_to(GObjectPtr<WebKitURISchemeRequest> scheme_request) {
  auto shared = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(std::move(scheme_request));
  return [shared](Response response) { finish_scheme_request(shared->get(), response); };
}

void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingRequest> pending(static_cast<PendingRequest*>(data));
  GError* raw_error = nullptr;
  const gssize read = g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &raw_error);
  GErrorPtr error(raw_error);
  if (read < 0) {
    finish_scheme_request(pending->scheme_request.get(),
                          text_response(400, std::string("The request body could not be read: ") +
                                                 (error ? error->message : "unknown error")));
    return;
  }
  auto* memory = G_MEMORY_OUTPUT_STREAM(source);
  const auto* bytes = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
  const gsize size = g_memory_output_stream_get_data_size(memory);
  if (bytes != nullptr) pending->request.body.assign(bytes, bytes + size);
  pending->channel->handle(std::move(pending->request),
                           reply_to(std::move(pending->scheme_request)));
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, const Response& response) {
  GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
  finish_scheme_request(request, response.status, response.content_type, response.headers,
                        bytes.get());
}

void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::string& content_type, const Headers& extra_headers,
                           GBytes* body) {
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), content_type.c_str());
  // WebKit takes the header object; Content-Type is repeated here because the page only sees
  // headers from this list.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : extra_headers) {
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
  webkit_web_context_register_uri_scheme(context, kIpcScheme, on_request, this, nullptr);
}

void IpcScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<IpcScheme*>(self)->handle(request);
}

void IpcScheme::handle(WebKitURISchemeRequest* scheme_request) {
  if (!accepts_(webkit_uri_scheme_request_get_web_view(scheme_request))) {
    finish_scheme_request(scheme_request,
                          text_response(403, "Requests from this view are not accepted."));
    return;
  }
  auto pending = std::make_unique<PendingRequest>();
  pending->channel = &channel_;
  pending->scheme_request = retain(scheme_request);
  const char* method = webkit_uri_scheme_request_get_http_method(scheme_request);
  pending->request.method = method != nullptr ? method : "GET";
  pending->request.path = webkit_uri_scheme_request_get_path(scheme_request);
  pending->request.headers = request_headers(scheme_request);
  if (std::getenv("KORVIA_BENCH") != nullptr) {
    g_printerr("korvia-bench command %" G_GINT64_FORMAT " %s\n", g_get_real_time(),
               pending->request.path.c_str());
  }
  // Whatever can be refused from the head is refused before the body is read.
  if (auto early = channel_.answer_before_body(pending->request.method, pending->request.path,
                                               pending->request.headers)) {
    finish_scheme_request(scheme_request, *early);
    return;
  }
  GInputStream* body = webkit_uri_scheme_request_get_http_body(scheme_request);
  if (body == nullptr) {
    channel_.handle(std::move(pending->request), reply_to(std::move(pending->scheme_request)));
    return;
  }
  // The body arrives as a stream; it is read without blocking the main loop, then handled.
  GObjectPtr<GInputStream> input(body);
  GObjectPtr<GOutputStream> sink(g_memory_output_stream_new_resizable());
  g_output_stream_splice_async(
      sink.get(), input.get(),
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr, on_body_read, pending.release());
}

}  // namespace korvia::channel
