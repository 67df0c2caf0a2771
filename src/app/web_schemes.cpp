#include "app/web_schemes.hpp"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/glib_ptr.hpp"
#include "app/ipc_channel.hpp"
#include "app/main_thread.hpp"
#include "app/main_window.hpp"
#include "app/ui_assets.hpp"

namespace korvia {

namespace {

constexpr char kIpcScheme[] = "ipc";

// Completes a request; it must run on the main thread, which is why pool results are posted back
// before reaching it.
void finish(WebKitURISchemeRequest* request, const channel::Response& response) {
  // g_bytes_new copies the body, so the caller's Response may be destroyed as soon as this
  // returns.
  GBytesPtr bytes(g_bytes_new(response.body.data(), response.body.size()));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> answer(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(response.body.size())));
  webkit_uri_scheme_response_set_status(answer.get(), static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  // WebKit hands the header object to the response; Content-Type is repeated here because the
  // page only sees headers from this list.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  soup_message_headers_replace(headers, "Content-Security-Policy", kContentSecurityPolicy);
  // Replaces rather than appends, so a response header named Content-Type or
  // Content-Security-Policy overrides the values set above.
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Builds a UTF-8 text response; the text is copied byte for byte into the body.
channel::Response plain(int status, const std::string& text) {
  channel::Response response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.body.assign(text.begin(), text.end());
  return response;
}

void serve_ui_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  // An unparseable URI gives a null GUri; g_strcmp0 also accepts a null host, so both cases fall
  // through to the 404 below.
  const bool right_host = parsed != nullptr && g_strcmp0(g_uri_get_host(parsed), kUiHost) == 0;
  std::optional<std::string> asset;
  if (right_host) asset = asset_path_for(g_uri_get_path(parsed));
  if (parsed != nullptr) g_uri_unref(parsed);
  if (!asset) {
    finish(request, plain(404, "Not found."));
    return;
  }
  // A mapped path only names a candidate; a path missing from the bundle still ends in a 404.
  const std::string resource = std::string(kUiResourcePrefix) + *asset;
  GBytesPtr data(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!data) {
    finish(request, plain(404, "Not found."));
    return;
  }
  channel::Response response;
  response.content_type = mime_type_for(*asset);
  gsize size = 0;
  // The bytes are copied into the response before the GBytes reference is dropped at the end of
  // this function.
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(data.get(), &size));
  response.body.assign(bytes, bytes + size);
  finish(request, response);
}

// Header names are lower-cased so lookups ignore case; repeated names are merged in arrival order,
// so "Accept: a" then "accept: b" give accept = "a, b".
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

// One request in flight: kept alive until the answer is sent.
struct PendingCall {
  // Holds its own reference to the request, so the request stays valid while the body is read or a
  // pool task runs.
  GObjectPtr<WebKitURISchemeRequest> request;
  channel::Request message;
};

}  // namespace

void register_scheme_security(WebKitWebContext* context) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kUiScheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, kIpcScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kIpcScheme);
}

void register_ui_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kUiScheme, serve_ui_asset, nullptr, nullptr);
}

IpcScheme::IpcScheme(const CommandTable& table, AppState& state, WorkerPool& pool,
                     WindowLookup lookup)
    : table_(table), state_(state), pool_(pool), lookup_(std::move(lookup)) {}

// This object is the user data with no destroy notify, so it must outlive every request the
// context can still deliver.
void IpcScheme::register_on(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kIpcScheme, on_request, this, nullptr);
}

void IpcScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<IpcScheme*>(self)->handle(request);
}

void IpcScheme::handle(WebKitURISchemeRequest* request) {
  // Requests from any view the lookup cannot map to a window are refused with 403 before anything
  // is read.
  MainWindow* window = lookup_(webkit_uri_scheme_request_get_web_view(request));
  if (window == nullptr) {
    finish(request, plain(403, "Requests from this view are not accepted."));
    return;
  }
  auto pending = std::make_shared<PendingCall>();
  pending->request = retain(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  pending->message.method = method != nullptr ? method : "GET";
  pending->message.path = webkit_uri_scheme_request_get_path(request);
  pending->message.headers = request_headers(request);
  // With KORVIA_BENCH set, each command's path is logged with a wall-clock timestamp in
  // microseconds.
  if (std::getenv("KORVIA_BENCH") != nullptr) {
    g_printerr("korvia-bench command %" G_GINT64_FORMAT " %s\n", g_get_real_time(),
               pending->message.path.c_str());
  }

  // Copies of this closure share `pending`; `this` and `window` are captured raw, so both must
  // still exist when it runs.
  auto dispatch = [this, pending, window]() {
    WebKitURISchemeRequest* raw = pending->request.get();
    const auto& message = pending->message;
    // Preflights, calls from origins that are not allowed and every method but POST are answered
    // in one step by channel::handle.
    if (message.method == "OPTIONS" || !channel::origin_allowed(message.headers) ||
        message.method != "POST") {
      finish(raw, channel::handle(table_, message, state_, window));
      return;
    }
    channel::PreparedCall call;
    // A command that cannot be prepared is answered with its HostError text and is never run.
    try {
      call = channel::prepare_call(table_, message);
    } catch (const HostError& error) {
      finish(raw, channel::error_response(error));
      return;
    }
    // A Sync command runs right here, so it answers within the scheme callback.
    if (call.spec->mode == Mode::Sync) {
      finish(raw, channel::execute(call, state_, window));
      return;
    }
    // The response is kept in a shared_ptr so the main-thread task can copy the pointer instead of
    // the body.
    pool_.submit([this, pending, window, call = std::move(call)]() {
      auto response = std::make_shared<channel::Response>(channel::execute(call, state_, window));
      post_to_main([pending, response] { finish(pending->request.get(), *response); });
    });
  };

  // The body arrives as a stream; it is read without blocking the main loop, then dispatched.
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // Without a body stream the call is dispatched at once, inside the scheme callback.
  if (body == nullptr) {
    dispatch();
    return;
  }
  GObjectPtr<GInputStream> input(body);
  GObjectPtr<GOutputStream> sink(g_memory_output_stream_new_resizable());
  struct SpliceState {
    std::shared_ptr<PendingCall> pending;
    std::function<void()> dispatch;
  };
  // Released into the async call; the callback takes it back at once, so it is freed on every
  // path.
  auto state = std::make_unique<SpliceState>(SpliceState{pending, dispatch});
  g_output_stream_splice_async(
      sink.get(), input.get(),
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE |
                                            G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<SpliceState> state(static_cast<SpliceState*>(data));
        GError* raw_error = nullptr;
        const gssize read =
            g_output_stream_splice_finish(G_OUTPUT_STREAM(source), result, &raw_error);
        GErrorPtr error(raw_error);
        // A failed read answers 400 with GIO's message and the command never runs.
        if (read < 0) {
          finish(state->pending->request.get(),
                 plain(400, std::string("The request body could not be read: ") +
                                (error ? error->message : "unknown error")));
          return;
        }
        // The source is the memory sink; an empty body may leave its data null, and the message
        // body then stays empty.
        auto* memory = G_MEMORY_OUTPUT_STREAM(source);
        const auto* data_ptr =
            static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
        const gsize size = g_memory_output_stream_get_data_size(memory);
        if (data_ptr != nullptr) state->pending->message.body.assign(data_ptr, data_ptr + size);
        state->dispatch();
      },
      state.release());
}

}  // namespace korvia
