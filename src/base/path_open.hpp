#pragma once
// Opening a path that was resolved in advance (every symbolic link of it already followed), so
// that a link found on the way now can only have been swapped in since: such an open fails with
// ELOOP instead of following it, for the folders on the way as much as for the last name.

#include <sys/types.h>

#include <filesystem>

#include "base/unique_fd.hpp"

namespace korvia {

enum class Links {
  Follow,  // an ordinary open
  Refuse,  // no component of the path may be a symbolic link (ELOOP)
};

// open(2) of `path` with `flags` (O_CLOEXEC is added) and `mode`. With Links::Refuse the path is
// resolved by openat2 with RESOLVE_NO_SYMLINKS, or, on kernels without it, by
// open_without_links_by_walk(). Answers an invalid descriptor with errno set on failure.
UniqueFd open_path(const std::filesystem::path& path, int flags, mode_t mode, Links links);

// The folder `folder` opened for openat, renameat, reading its entries and fsync: read-only, or
// as a path-only descriptor when the folder may be searched but not read (then neither its entries
// nor fsync are available). Answers an invalid descriptor with errno set on failure.
UniqueFd open_folder(const std::filesystem::path& folder, Links links);

// The fallback of Links::Refuse: one component at a time from "/" (or the current folder for a
// relative path), each folder opened with O_NOFOLLOW|O_DIRECTORY and the last name with
// O_NOFOLLOW. A link anywhere fails with ELOOP, as openat2 would.
UniqueFd open_without_links_by_walk(const std::filesystem::path& path, int flags, mode_t mode);

}  // namespace korvia
