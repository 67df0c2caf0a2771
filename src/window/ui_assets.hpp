#pragma once
// How the UI layer's stored files are served on korvia://localhost/: which file a request names,
// its MIME type, and the content security policy every response carries.

#include <optional>
#include <string>
#include <string_view>

namespace korvia::window {

inline constexpr char kUiScheme[] = "korvia";
inline constexpr char kUiHost[] = "localhost";
inline constexpr char kUiStartUri[] = "korvia://localhost/index.html";
inline constexpr char kUiResourcePrefix[] = "/app/korvia/ui/";

inline constexpr char kContentSecurityPolicy[] =
    "default-src 'self'; "
    "img-src 'self' data: blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "script-src 'self' 'wasm-unsafe-eval'; "
    "worker-src 'self'; "
    "connect-src 'self' ipc: ipc://localhost; "
    "object-src 'none'; "
    "base-uri 'none'; "
    "form-action 'none'; "
    "frame-src 'none'";

// The stored file a request path names ("/" is index.html), percent-decoded, with any query or
// fragment removed. Empty when the path is malformed or tries to leave the bundle.
std::optional<std::string> asset_path_for(std::string_view request_path);

// The MIME type by file extension; unknown types are served as application/octet-stream.
std::string mime_type_for(std::string_view file_path);

}  // namespace korvia::window
