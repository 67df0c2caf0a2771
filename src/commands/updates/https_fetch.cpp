/*
 * Downloads one URL into memory with libsoup and refuses anything but HTTPS. The size limit is
 * enforced twice: against the announced Content-Length before reading, and against the running
 * total while reading. Each call builds its own session, which uses a test certificate database
 * when one was given. Every failure surfaces as UpdateError, and any GError is freed on the way
 * out.
 */
#include "commands/updates/https_fetch.hpp"

#include <libsoup/soup.h>

#include "base/app_version.hpp"
#include "base/glib_ptr.hpp"
#include "commands/updates/update_error.hpp"

namespace korvia::commands::updates {
namespace {

constexpr gsize kChunkBytes = 64 * 1024;
constexpr guint kTimeoutSeconds = 60;

// Rounds up to whole mebibytes for messages, so 1,048,577 bytes gives 2 and 0 gives 0.
std::string megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// Takes ownership of `raw` so it is freed even though this always throws; a null error reads as
// unknown error.
[[noreturn]] void fail_with(const std::string& what, GError* raw) {
  GErrorPtr error(raw);
  throw UpdateError(what + (error ? error->message : "unknown error"));
}

}  // namespace

HttpsFetcher::HttpsFetcher(GTlsDatabase* trusted) : trusted_(trusted) {}

std::vector<unsigned char> HttpsFetcher::fetch(const std::string& url,
                                               std::uint64_t max_bytes) const {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  // A URL that does not parse counts as not HTTPS; the scheme comparison ignores ASCII case.
  const bool https = uri != nullptr && g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0;
  if (uri != nullptr) g_uri_unref(uri);
  if (!https) throw UpdateError("Updates are only fetched over HTTPS, not from “" + url + "”.");

  const std::string user_agent = std::string("Korvia-Viewer/") + app_version();
  GObjectPtr<SoupSession> session(soup_session_new_with_options(
      "timeout", kTimeoutSeconds, "user-agent", user_agent.c_str(), nullptr));
  if (trusted_ != nullptr) soup_session_set_tls_database(session.get(), trusted_);
  GObjectPtr<SoupMessage> message(soup_message_new(SOUP_METHOD_GET, url.c_str()));
  if (!message) throw UpdateError("The update address “" + url + "” is not valid.");

  GError* error = nullptr;
  GObjectPtr<GInputStream> stream(soup_session_send(session.get(), message.get(), nullptr, &error));
  if (!stream) fail_with("Download request failed: ", error);

  const guint status = soup_message_get_status(message.get());
  if (status < 200 || status > 299) {
    throw UpdateError("Download request failed with status: " + std::to_string(status));
  }
  const goffset announced =
      soup_message_headers_get_content_length(soup_message_get_response_headers(message.get()));
  // A Content-Length that is absent or 0 skips this early check; the running check in the loop
  // still applies.
  if (announced > 0 && static_cast<std::uint64_t>(announced) > max_bytes) {
    throw UpdateError("The download is larger than the limit of " + megabytes(max_bytes) + " MB.");
  }

  std::vector<unsigned char> body;
  while (true) {
    const auto offset = body.size();
    // Grows by one chunk, reads into the new space, then shrinks to what arrived, so the total can
    // pass max_bytes by at most one chunk before the throw.
    body.resize(offset + kChunkBytes);
    const gssize read =
        g_input_stream_read(stream.get(), body.data() + offset, kChunkBytes, nullptr, &error);
    if (read < 0) fail_with("The download was interrupted: ", error);
    body.resize(offset + static_cast<std::size_t>(read));
    if (read == 0) break;
    if (body.size() > max_bytes) {
      throw UpdateError("The download is larger than the limit of " + megabytes(max_bytes) +
                        " MB.");
    }
  }
  // A stream that closes short of the announced length, or runs past it, is rejected so that a
  // cut-off archive is never returned.
  if (announced > 0 && body.size() != static_cast<std::uint64_t>(announced)) {
    throw UpdateError("The download ended early: " + std::to_string(body.size()) + " of " +
                      std::to_string(announced) + " bytes arrived.");
  }
  return body;
}

}  // namespace korvia::commands::updates
