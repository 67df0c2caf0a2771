#pragma once
// The command channel's request and response handling, free of WebKit: the web-view glue turns a
// `POST ipc://localhost/{command}` request into a Request and sends back the Response.

#include <string>

#include "app/command_table.hpp"

namespace korvia::channel {

// The only origin whose requests the channel answers: the UI layer's own pages.
inline constexpr char kUiOrigin[] = "korvia://localhost";

struct Request {
  std::string method;  // upper case
  std::string path;    // "/{command}"
  Headers headers;     // names in lower case
  Bytes body;
};

struct Response {
  int status = 200;
  std::string content_type;
  Bytes body;
  Headers headers;
};

// The work of one call once its command is known and its arguments checked.
struct PreparedCall {
  const CommandSpec* spec = nullptr;
  nlohmann::json args;
  Bytes body;
  Headers headers;
};

// The headers every channel response carries so the UI origin may read it.
Headers cors_headers();

// Answers an OPTIONS preflight: which methods and headers the UI layer may use.
Response preflight_response();

// A request whose Origin is missing or foreign gets 403 and no command runs.
bool origin_allowed(const Headers& headers);

// Decodes the command name, parses the JSON body of ordinary commands and validates the arguments.
// Throws HostError.
PreparedCall prepare_call(const CommandTable& table, const Request& request);

// Runs the handler and turns its answer or failure into a response. Never throws.
Response execute(const PreparedCall& call, AppState& state, MainWindow* window);

Response answer_response(const Answer& answer);
Response error_response(const HostError& error);

// The whole round trip on the calling thread; used for synchronous commands and in tests.
Response handle(const CommandTable& table, const Request& request, AppState& state,
                MainWindow* window);

}  // namespace korvia::channel
