/*
 * Turns one channel Request into a Response without touching WebKit. handle answers OPTIONS
 * preflights, refuses foreign origins with 403 and other non-POST methods with 405, then runs
 * prepare_call and execute. prepare_call resolves the command and parses and validates a JSON
 * body; execute runs the handler and encodes its answer. A HostError becomes 400, or 500 when it
 * is an InternalError, and any other std::exception from a handler becomes 500. Every response
 * carries cors_headers.
 */
#include "app/ipc_channel.hpp"

#include <exception>

namespace korvia::channel {

namespace {

Bytes to_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Strips one leading slash and any query or fragment: "/open?x=1#y" gives "open".
std::string command_from_path(const std::string& path) {
  std::string name = path;
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  if (auto query = name.find_first_of("?#"); query != std::string::npos) name.resize(query);
  return name;
}

Response text_response(int status, const std::string& text) {
  Response response;
  response.status = status;
  response.content_type = "text/plain; charset=utf-8";
  response.body = to_bytes(text);
  response.headers = cors_headers();
  return response;
}

}  // namespace

Headers cors_headers() {
  return {{"access-control-allow-origin", kUiOrigin},
          {"access-control-expose-headers", "content-type"},
          {"cache-control", "no-store"},
          {"vary", "origin"}};
}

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

PreparedCall prepare_call(const CommandTable& table, const Request& request) {
  const CommandSpec& spec = resolve_command(table, command_from_path(request.path));
  PreparedCall call;
  call.spec = &spec;
  call.headers = request.headers;
  // Byte-body commands skip JSON entirely: the raw body is kept and args stays an empty object.
  if (spec.body == BodyKind::Bytes) {
    call.body = request.body;
    call.args = nlohmann::json::object();
    return call;
  }
  nlohmann::json args = nlohmann::json::object();
  // An empty body counts as an empty object, so commands without arguments can be posted without a
  // body.
  if (!request.body.empty()) {
    // With allow_exceptions false, malformed JSON gives a discarded value instead of a throw.
    args = nlohmann::json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (args.is_discarded()) {
      throw HostError("Command \u201c" + spec.name +
                      "\u201d received arguments that are not JSON.");
    }
  }
  call.args = prepare_arguments(spec, args);
  return call;
}

Response answer_response(const Answer& answer) {
  Response response;
  response.headers = cors_headers();
  if (const auto* bytes = std::get_if<Bytes>(&answer)) {
    response.content_type = "application/octet-stream";
    response.body = *bytes;
  } else {
    response.content_type = "application/json";
    // The replace handler turns invalid UTF-8 in strings into U+FFFD instead of letting dump
    // throw.
    response.body = to_bytes(std::get<nlohmann::json>(answer).dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return response;
}

Response error_response(const HostError& error) {
  // The dynamic_cast tells an InternalError (500) from an ordinary refusal (400).
  const bool internal = dynamic_cast<const InternalError*>(&error) != nullptr;
  return text_response(internal ? 500 : 400, error.what());
}

Response execute(const PreparedCall& call, AppState& state, MainWindow* window) {
  try {
    const CommandCall command{call.spec->name, call.args, call.body, call.headers, state, window};
    return answer_response(run_handler(*call.spec, command));
  } catch (const HostError& error) {
    return error_response(error);
  } catch (const std::exception& error) {
    return text_response(500, error.what());
  }
}

Response handle(const CommandTable& table, const Request& request, AppState& state,
                MainWindow* window) {
  // OPTIONS is answered before the origin test, so a preflight always gets 204.
  if (request.method == "OPTIONS") return preflight_response();
  if (!origin_allowed(request.headers)) {
    return text_response(403, "Requests from this origin are not accepted.");
  }
  if (request.method != "POST") return text_response(405, "Commands are sent with POST.");
  try {
    return execute(prepare_call(table, request), state, window);
  } catch (const HostError& error) {
    return error_response(error);
  }
}

}  // namespace korvia::channel
