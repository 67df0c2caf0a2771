#pragma once
// Fetches one resource over HTTPS with libsoup 3, completely and within a size limit.

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace korvia::commands::updates {

class HttpsFetcher {
 public:
  // `trusted` replaces the system's certificate authorities; only tests pass one.
  explicit HttpsFetcher(GTlsDatabase* trusted = nullptr);

  // The whole body of `url`. Throws UpdateError for a non-HTTPS address, a network or TLS
  // failure, a status other than 2xx, a body larger than `max_bytes` and a body that ends before
  // its announced length.
  std::vector<unsigned char> fetch(const std::string& url, std::uint64_t max_bytes) const;

 private:
  GTlsDatabase* trusted_;
};

}  // namespace korvia::commands::updates
