/*
 * Turns HTTP requests into command calls. answer_before_body decides from the method, origin,
 * command name and declared length whether a request can be answered before its body is read.
 * handle then parses and prepares the arguments and runs the handler, either on the main thread or
 * on the worker pool under the entry's order key. A worker's answer is posted back to the main
 * thread. For sensitive commands, the arguments, the read body and the JSON answer are zeroed
 * through PreparedCall, RequestLeftovers and the GBytes free function.
 */
#include "channel/channel.hpp"

#include <cstdint>
#include <exception>
#include <memory>

#include "base/json_limits.hpp"
#include "base/main_thread.hpp"
#include "base/secret.hpp"

namespace korvia::channel {

namespace {

std::string quoted(const std::string& text) { return "\u201c" + text + "\u201d"; }

// Example: "/sign?x=1#y" gives "sign"; only one leading slash is removed, so "//sign" gives
// "/sign".
std::string command_from_path(const std::string& path) {
  std::string name = path;
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  if (auto query = name.find_first_of("?#"); query != std::string::npos) name.resize(query);
  return name;
}

// Answered for any origin, because answer_before_body handles OPTIONS before its origin check;
// max-age lets the browser reuse the preflight for 600 seconds.
Response preflight_response() {
  Response response;
  response.status = 204;
  response.content_type = "text/plain; charset=utf-8";
  response.headers = cors_headers();
  response.headers["access-control-allow-methods"] = "POST, OPTIONS";
  response.headers["access-control-allow-headers"] = "*";
  response.headers["access-control-max-age"] = "600";
  return response;
}

bool origin_allowed(const Headers& headers) {
  auto it = headers.find("origin");
  return it != headers.end() && it->second == kUiOrigin;
}

Response answer_response(Answer answer, bool sensitive) {
  Response response;
  response.headers = cors_headers();
  response.sensitive = sensitive;
  if (auto* bytes = std::get_if<Bytes>(&answer)) {
    response.content_type = "application/octet-stream";
    response.body = std::move(*bytes);
    return response;
  }
  response.content_type = "application/json";
  nlohmann::json& value = std::get<nlohmann::json>(answer);
  if (sensitive) {
    // Serialised into storage that is zeroed as it grows and goes; the tree is overwritten too.
    SecretString text;
    dump_secret(value, text);
    wipe_json(value);
    // The copy lands in the response body, and take_body frees that body with wiping because
    // response.sensitive is set.
    response.body.assign(text.begin(), text.end());
    wipe_chars(text);
    return response;
  }
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  response.body.assign(text.begin(), text.end());
  return response;
}

Response error_response(const HostError& error) {
  // An InternalError gives 500 and any other HostError gives 400, with the error's text as the
  // body.
  const bool internal = dynamic_cast<const InternalError*>(&error) != nullptr;
  return text_response(internal ? 500 : 400, error.what());
}

// Frees a body handed to GBytes by take_body.
void release_body(gpointer data) { std::unique_ptr<Bytes> owned(static_cast<Bytes*>(data)); }

void release_wiped_body(gpointer data) {
  std::unique_ptr<Bytes> owned(static_cast<Bytes*>(data));
  // Zeroed here, before owned frees the buffer at the end of the scope.
  wipe_buffer(*owned);
}

// A body over the command's limit; answered with 413.
struct TooLarge {};

// One call after its arguments were checked, owning everything its handler reads. A sensitive
// call's arguments and body are zeroed when the call has been answered.
struct PreparedCall {
  PreparedCall() = default;
  PreparedCall(const PreparedCall&) = delete;
  PreparedCall& operator=(const PreparedCall&) = delete;
  ~PreparedCall() {
    // A null entry means the call was never bound to a command; calls that are not sensitive skip
    // the wipe.
    if (entry == nullptr || !entry->sensitive) return;
    wipe_json(args);
    wipe_buffer(body);
  }

  const CommandEntry* entry = nullptr;
  nlohmann::json args;
  Bytes body;
  Headers headers;

  Call view() const { return Call{entry->name, args, body, headers}; }
};

// What a sensitive request leaves once its arguments are prepared: the body as it was read and
// the parsed arguments they were copied from. Zeroed when `handle` is done with them.
struct RequestLeftovers {
  // Holds a reference to the request's body, so the destructor wipes whatever that buffer still
  // holds when handle returns, including after early error replies.
  RequestLeftovers(bool sensitive, Bytes& body) : sensitive(sensitive), body(body) {}
  RequestLeftovers(const RequestLeftovers&) = delete;
  RequestLeftovers& operator=(const RequestLeftovers&) = delete;
  ~RequestLeftovers() {
    if (!sensitive) return;
    wipe_json(parsed);
    wipe_buffer(body);
  }

  bool sensitive;
  Bytes& body;
  nlohmann::json parsed;
};

nlohmann::json parse_arguments(const CommandEntry& entry, const Bytes& body) {
  // Checked on the actual body as well, since a request may declare no length at all.
  if (body.size() > entry.max_body_bytes) throw TooLarge();
  // Byte commands take the raw body instead of JSON, and an empty body means no arguments; both
  // give an empty object.
  if (entry.body == BodyKind::Bytes || body.empty()) return nlohmann::json::object();
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (!json_depth_within(text)) {
    throw HostError("Command " + quoted(entry.name) + " received arguments nested too deeply.");
  }
  // Exceptions are off, so malformed text comes back as a discarded value instead of a throw.
  nlohmann::json args = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (args.is_discarded()) {
    throw HostError("Command " + quoted(entry.name) + " received arguments that are not JSON.");
  }
  return args;
}

Response execute(const PreparedCall& call) {
  try {
    return answer_response(run_handler(*call.entry, call.view()), call.entry->sensitive);
  } catch (const HostError& error) {
    return error_response(error);
  } catch (const std::exception& error) {
    return text_response(500, error.what());
  }
}

}  // namespace

Headers cors_headers() {
  return {{"access-control-allow-origin", kUiOrigin},
          {"access-control-expose-headers", "content-type"},
          {"cache-control", "no-store"},
          {"vary", "origin"}};
}

Response text_response(int status, const std::string& text) {
  Response response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.body.assign(text.begin(), text.end());
  response.headers = cors_headers();
  return response;
}

Response too_large_response() { return text_response(413, "The request is too large."); }

GBytesPtr take_body(Response&& response) {
  auto owned = std::make_unique<Bytes>(std::move(response.body));
  const GDestroyNotify release = response.sensitive ? release_wiped_body : release_body;
  const Bytes& body = *owned;
  return GBytesPtr(g_bytes_new_with_free_func(body.data(), body.size(), release, owned.release()));
}

std::optional<std::uint64_t> declared_length(const Headers& headers) {
  const auto found = headers.find("content-length");
  if (found == headers.end() || found->second.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : found->second) {
    // Stops before multiplying once value exceeds (UINT64_MAX - 9) / 10, so value * 10 + 9 always
    // fits; any non-digit gives no length. Example: "12" gives 12 and "1a" gives nothing.
    if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

Channel::Channel(const CommandTable& table, WorkerPool& workers)
    : table_(table), workers_(workers) {}

std::optional<Response> Channel::answer_before_body(const std::string& method,
                                                    const std::string& path,
                                                    const Headers& headers) const {
  if (method == "OPTIONS") return preflight_response();
  if (!origin_allowed(headers)) {
    return text_response(403, "Requests from this origin are not accepted.");
  }
  if (method != "POST") return text_response(405, "Commands are sent with POST.");
  const std::string name = command_from_path(path);
  const CommandEntry* entry = table_.find(name);
  if (entry == nullptr) return text_response(400, "Command " + quoted(name) + " not found.");
  const std::optional<std::uint64_t> length = declared_length(headers);
  // A declared length over the limit gets 413 before any byte is read; a missing length is left to
  // the read limit.
  if (length && *length > entry->max_body_bytes) return too_large_response();
  return std::nullopt;
}

std::uint64_t Channel::body_limit(const std::string& path) const {
  const CommandEntry* entry = table_.find(command_from_path(path));
  return entry == nullptr ? 0 : entry->max_body_bytes;
}

bool Channel::body_is_sensitive(const std::string& path) const {
  const CommandEntry* entry = table_.find(command_from_path(path));
  return entry != nullptr && entry->sensitive;
}

void Channel::handle(Request request, Reply reply) {
  if (auto early = answer_before_body(request.method, request.path, request.headers)) {
    reply(std::move(*early));
    return;
  }
  auto call = std::make_shared<PreparedCall>();
  // Not null here, because answer_before_body returns nothing only after finding this entry in the
  // same table.
  call->entry = table_.find(command_from_path(request.path));
  // Declared before the try so that its wipe runs on every return from handle, including the error
  // replies.
  RequestLeftovers leftovers(call->entry->sensitive, request.body);
  try {
    leftovers.parsed = parse_arguments(*call->entry, request.body);
    call->args = prepare_arguments(*call->entry, leftovers.parsed);
  } catch (const HostError& error) {
    reply(error_response(error));
    return;
  } catch (const TooLarge&) {
    reply(too_large_response());
    return;
  }
  // Only byte commands keep the raw body; for JSON commands the body stays in request.body and
  // leftovers wipes it.
  if (call->entry->body == BodyKind::Bytes) call->body = std::move(request.body);
  call->headers = std::move(request.headers);

  // These commands run here, synchronously, and reply before handle returns.
  if (call->entry->runs == Runs::OnMain) {
    reply(execute(*call));
    return;
  }
  std::string key;
  if (call->entry->order_key) {
    try {
      // The order key is computed on the main thread before submission; a HostError from it is
      // answered like a bad argument.
      key = call->entry->order_key(call->view());
    } catch (const HostError& error) {
      reply(error_response(error));
      return;
    }
  }
  workers_.submit(
      [call, reply = std::move(reply)]() mutable {
        // Held in a shared_ptr so the posted task, which std::function may copy, carries the body
        // without copying it.
        auto response = std::make_shared<Response>(execute(*call));
        // The call (and a sensitive call's secrets with it) goes before the answer is delivered.
        call.reset();
        post_to_main([reply = std::move(reply), response]() { reply(std::move(*response)); });
      },
      key);
}

}  // namespace korvia::channel
