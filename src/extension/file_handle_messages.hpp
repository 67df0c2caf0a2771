#pragma once
// What the host and the web process extension say to each other about file handles. Both sides
// include this; it names nothing of either.

#include <string_view>

namespace korvia::extension {

// Host -> page: "(u)" handle, with the file's descriptor as the one entry of the fd list. The
// extension replies once it holds the descriptor.
inline constexpr std::string_view kOpenMessage = "korvia.file-handle.open";
// Host -> page: as kOpenMessage, for a buffer the page writes into.
inline constexpr std::string_view kOpenWritableMessage = "korvia.file-handle.open-writable";
// Host -> page: "(u)" handle; the extension closes that descriptor and replies.
inline constexpr std::string_view kCloseMessage = "korvia.file-handle.close";
// The functions the extension puts in the page's main world.
inline constexpr char kReadIntoName[] = "readInto";
inline constexpr char kWriteFromName[] = "writeFrom";
inline constexpr char kReleaseMemoryName[] = "releaseMemory";
// Only the UI layer's own documents get the function.
inline constexpr std::string_view kUiPrefix = "korvia://localhost/";

}  // namespace korvia::extension
