#pragma once
// A small HTTPS server on 127.0.0.1 for the updater's tests. It answers each path with raw
// response bytes given by the test, so it can also send broken responses (a body cut short).
// Its certificate is made for the test; clients trust it through trust().

#include <gio/gio.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "minisign_tool.hpp"

namespace korvia::testing {

class HttpsTestServer {
 public:
  explicit HttpsTestServer(const std::filesystem::path& dir) {
    cert_ = (dir / "cert.pem").string();
    const auto key = (dir / "key.pem").string();
    if (!run_program({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                      "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert_,
                      "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                      "subjectAltName=IP:127.0.0.1"})) {
      return;
    }
    certificate_ = g_tls_certificate_new_from_files(cert_.c_str(), key.c_str(), nullptr);
    trust_ = g_tls_file_database_new(cert_.c_str(), nullptr);
    listener_ = g_socket_listener_new();
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system pick a free port; the address actually bound is returned in `bound`.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    // Only bound when the certificate and trust database both loaded.
    const bool listening =
        certificate_ != nullptr && trust_ != nullptr &&
        g_socket_listener_add_address(listener_, address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
    g_object_unref(address);
    g_object_unref(loopback);
    if (!listening) return;
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    // Created only once listening succeeded, so the destructor's null check shows whether the
    // thread was started.
    cancel_ = g_cancellable_new();
    thread_ = std::thread([this] { serve(); });
  }
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;
  ~HttpsTestServer() {
    // Cancelling breaks a blocking accept, handshake, read or write on the server thread, so
    // join() can return.
    if (cancel_ != nullptr) g_cancellable_cancel(cancel_);
    if (thread_.joinable()) thread_.join();
    for (GObject* object :
         {G_OBJECT(cancel_), G_OBJECT(listener_), G_OBJECT(trust_), G_OBJECT(certificate_)}) {
      if (object != nullptr) g_object_unref(object);
    }
  }

  bool running() const { return thread_.joinable(); }
  GTlsDatabase* trust() const { return trust_; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Answers `path` with status 200 and `body`.
  void serve_file(const std::string& path, const std::string& body) {
    // Content-Length is the real body length; set_raw is for responses that must differ from it.
    set_raw(path, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  }
  // Answers `path` with exactly these bytes, then closes the connection.
  void set_raw(const std::string& path, const std::string& response) {
    std::lock_guard lock(mutex_);
    // A later call for the same path replaces the earlier response.
    routes_[path] = response;
  }
  int requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(path);
    // Paths never requested count as 0.
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  void serve() {
    while (true) {
      // Blocks until a client connects; connections are handled one by one, so a slow client holds
      // up the next.
      GSocketConnection* connection =
          g_socket_listener_accept(listener_, nullptr, cancel_, nullptr);
      if (connection == nullptr) return;  // cancelled
      answer(connection);
      g_object_unref(connection);
    }
  }

  void answer(GSocketConnection* connection) {
    GIOStream* tls = g_tls_server_connection_new(G_IO_STREAM(connection), certificate_, nullptr);
    if (tls == nullptr) return;
    // A failed handshake writes nothing and goes straight to closing the stream.
    if (g_tls_connection_handshake(G_TLS_CONNECTION(tls), cancel_, nullptr)) {
      std::string request;
      char buffer[1024];
      // Reads only up to the blank line ending the headers; any request body is left unread. A
      // read of 0 or an error stops early with what has arrived.
      while (request.find("\r\n\r\n") == std::string::npos) {
        const gssize read = g_input_stream_read(g_io_stream_get_input_stream(tls), buffer,
                                                sizeof buffer, cancel_, nullptr);
        if (read <= 0) break;
        request.append(buffer, static_cast<std::size_t>(read));
      }
      // For "GET /x HTTP/1.1", start is 3 and end is 6, so the path is substr(4, 2), "/x". Without
      // a space the path is empty; without a second space it runs to the end of the data read.
      const auto start = request.find(' ');
      const auto end = request.find(' ', start + 1);
      const std::string path =
          start == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
      std::string response =
          "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      {
        std::lock_guard lock(mutex_);
        // Every request is counted, including those that end up with the default 404.
        ++counts_[path];
        if (const auto it = routes_.find(path); it != routes_.end()) response = it->second;
      }
      // The whole response is written with no framing added, so set_raw bytes reach the client
      // exactly as given.
      g_output_stream_write_all(g_io_stream_get_output_stream(tls), response.data(),
                                response.size(), nullptr, cancel_, nullptr);
    }
    g_io_stream_close(tls, nullptr, nullptr);
    g_object_unref(tls);
  }

  std::string cert_;
  GTlsCertificate* certificate_ = nullptr;
  GTlsDatabase* trust_ = nullptr;
  GSocketListener* listener_ = nullptr;
  GCancellable* cancel_ = nullptr;
  guint16 port_ = 0;
  std::thread thread_;
  // Mutable so the const requests() can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, std::string> routes_;
  std::map<std::string, int> counts_;
};

}  // namespace korvia::testing
