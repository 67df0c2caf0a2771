#pragma once
// Drives the command channel the way the web view does: a Request in, the Response out through
// Channel::handle, with the GLib main loop turned on this thread until the answer arrives (worker
// commands answer on the main loop, as in the program).

#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "base/errors.hpp"
#include "channel/channel.hpp"

namespace korvia::testing {

// Far longer than any command under test takes; reaching it fails the test instead of hanging.
inline constexpr guint kAnswerTimeoutMs = 60000;

class ChannelDriver {
 public:
  using Slot = std::shared_ptr<std::optional<channel::Response>>;

  explicit ChannelDriver(const channel::CommandTable& table, std::size_t threads = 2)
      : pool_(threads), channel_(table, pool_) {}
  ~ChannelDriver() { pool_.stop(); }

  channel::Channel& channel() { return channel_; }

  // Sends without waiting; the slot holds the answer once the main loop has delivered it.
  Slot start(channel::Request request) {
    auto slot = std::make_shared<std::optional<channel::Response>>();
    channel_.handle(std::move(request),
                    [slot](channel::Response response) { *slot = std::move(response); });
    return slot;
  }

  // Turns the main loop until the slot is filled.
  channel::Response wait(const Slot& slot) {
    bool timed_out = false;
    const guint timer = g_timeout_add(
        kAnswerTimeoutMs,
        [](gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &timed_out);
    while (!slot->has_value() && !timed_out) g_main_context_iteration(nullptr, TRUE);
    if (!timed_out) g_source_remove(timer);
    if (!slot->has_value()) {
      ADD_FAILURE() << "no answer within " << kAnswerTimeoutMs << " ms";
      return channel::text_response(599, "no answer");
    }
    return **slot;
  }

  channel::Response send(channel::Request request) { return wait(start(std::move(request))); }

  // A POST from the UI origin.
  static channel::Request post_request(const std::string& command, Bytes body,
                                       channel::Headers headers = {}) {
    headers.emplace("origin", channel::kUiOrigin);
    return channel::Request{"POST", "/" + command, std::move(headers), std::move(body)};
  }

  channel::Response post(const std::string& command, Bytes body, channel::Headers headers = {}) {
    return send(post_request(command, std::move(body), std::move(headers)));
  }

  // The command's answer as a handler gave it: JSON or bytes; a failure is thrown again as the
  // HostError (InternalError for a server error) whose text the response carries.
  static channel::Answer answer_of(const channel::Response& response) {
    const std::string text(response.body.begin(), response.body.end());
    if (response.status == 500) throw InternalError(text);
    if (response.status != 200) throw HostError(text);
    if (response.content_type == "application/octet-stream") return response.body;
    return nlohmann::json::parse(text);
  }

  // Calls `command` with JSON arguments, or with `body` and `headers` for byte-body commands.
  channel::Answer call(const channel::CommandTable& table, const std::string& command,
                       const nlohmann::json& args, const Bytes& body = {},
                       const channel::Headers& headers = {}) {
    const channel::CommandEntry* entry = table.find(command);
    if (entry != nullptr && entry->body == channel::BodyKind::Bytes) {
      return answer_of(post(command, body, headers));
    }
    const std::string text = args.dump();
    return answer_of(post(command, Bytes(text.begin(), text.end()), headers));
  }

 private:
  channel::WorkerPool pool_;
  channel::Channel channel_;
};

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline std::string text_of(const channel::Response& response) {
  return std::string(response.body.begin(), response.body.end());
}

}  // namespace korvia::testing
