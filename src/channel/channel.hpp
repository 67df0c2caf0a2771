#pragma once
// The command channel: the one path every request takes, from `POST ipc://localhost/{command}` to
// the answer. Free of WebKit; the web-view glue (ipc_scheme) turns a scheme request into a Request
// and sends back the Response, and the tests call handle() the same way.

#include <functional>
#include <optional>
#include <string>

#include "base/glib_ptr.hpp"
#include "channel/command_table.hpp"
#include "channel/worker_pool.hpp"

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
  // The body holds secrets (the answer of a sensitive command): see take_body.
  bool sensitive = false;
};

// The body as shared bytes for the web view, taken without a copy. A sensitive body is zeroed when
// the last reference to it goes.
GBytesPtr take_body(Response&& response);

class Channel {
 public:
  using Reply = std::function<void(Response)>;

  Channel(const CommandTable& table, WorkerPool& workers);

  // What can be answered from the method, path and headers alone, before any body is read: the
  // preflight, a foreign origin (403), another method (405), an unknown command (400), a declared
  // body longer than the command's max_body_bytes (413). Nothing when the request may go on.
  std::optional<Response> answer_before_body(const std::string& method, const std::string& path,
                                             const Headers& headers) const;

  // The longest body the command of `path` accepts (0 for an unknown command).
  std::uint64_t body_limit(const std::string& path) const;
  // Whether the command of `path` is marked sensitive: its body is read into storage that is
  // zeroed, old buffers included.
  bool body_is_sensitive(const std::string& path) const;

  // Answers one request; `reply` is called exactly once, on the main thread. Commands that run
  // on the main thread reply before this returns; worker commands reply on a later turn of the
  // main loop, their order key kept.
  void handle(Request request, Reply reply);

 private:
  const CommandTable& table_;
  WorkerPool& workers_;
};

// The headers every channel response carries so the UI origin may read it.
Headers cors_headers();

// A response with a plain-text body and the channel's headers.
Response text_response(int status, const std::string& text);

// 413 "The request is too large."
Response too_large_response();

// The body length a request declares (Content-Length), when it declares one that can be read.
std::optional<std::uint64_t> declared_length(const Headers& headers);

}  // namespace korvia::channel
