/*
 * Installs an update archive by staging it in a hidden, timestamp-named folder beside the program
 * folder. The archive is unpacked there with tar and checked, and the result is then swapped with
 * the installed tree through renameat2 with RENAME_EXCHANGE. StageFolder owns the staging folder
 * for the whole of replace_program_tree. Its destructor removes the archive and any leftover
 * unpack, and after a successful swap also the old tree. Stage folders left by a killed run are
 * cleared before a new one is made.
 */
#include "commands/updates/program_tree.hpp"

#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "commands/updates/update_error.hpp"
#include "commands/updates/update_settings.hpp"

namespace korvia::commands::updates {
namespace {

namespace fs = std::filesystem;

constexpr char kStagePrefix[] = ".korvia-viewer-update-";

// The hidden folder beside the installed tree; removed with everything in it unless kept.
class StageFolder {
 public:
  // Named by nanoseconds since the epoch; create_directory answers false for an existing path, so
  // a name clash fails instead of sharing a folder.
  explicit StageFolder(const fs::path& parent) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    path_ = parent /
            (kStagePrefix +
             std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::error_code error;
    if (!fs::create_directory(path_, error)) {
      throw UpdateError("Could not prepare the update beside “" + parent.string() +
                        "”: " + error.message());
    }
  }
  StageFolder(const StageFolder&) = delete;
  StageFolder& operator=(const StageFolder&) = delete;
  // Errors are ignored because a destructor must not throw; anything left over is cleared by
  // remove_stale_stages on a later install.
  ~StageFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Folders left by an install that was killed before it finished.
void remove_stale_stages(const fs::path& parent) {
  std::error_code error;
  // If the parent cannot be read, the iteration is simply empty, and the StageFolder created next
  // reports the problem.
  for (const auto& entry : fs::directory_iterator(parent, error)) {
    if (entry.path().filename().string().starts_with(kStagePrefix)) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

void write_archive(const fs::path& path, std::span<const unsigned char> archive) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(archive.data()),
            static_cast<std::streamsize>(archive.size()));
  // close() flushes before the state check, so a failing final write is caught as well.
  out.close();
  if (!out) throw UpdateError("Could not write the update beside the program.");
}

void unpack(const fs::path& archive, const fs::path& into) {
  const std::string archive_arg = archive.string();
  const std::string into_arg = into.string();
  // GNU tar refuses members that climb out of the folder ("..") and strips leading "/".
  std::vector<const char*> argv = {"tar",    "--extract",         "--gzip",      "--no-same-owner",
                                   "--file", archive_arg.c_str(), "--directory", into_arg.c_str(),
                                   nullptr};
  gchar* standard_error = nullptr;
  gint status = -1;
  GError* error = nullptr;
  const bool spawned =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                   nullptr, nullptr, nullptr, &standard_error, &status, &error);
  // The detail is tar's trimmed error output, unless spawning itself failed, in which case the
  // GError's message replaces it.
  std::string detail = standard_error != nullptr ? g_strstrip(standard_error) : "";
  g_free(standard_error);
  if (error != nullptr) {
    detail = error->message;
    g_error_free(error);
  }
  // A failed spawn, a non-zero exit and a signalled tar all count as failure.
  if (!spawned || !g_spawn_check_wait_status(status, nullptr)) {
    throw UpdateError("The update could not be unpacked" +
                      (detail.empty() ? std::string(".") : ": " + detail));
  }
}

// The one folder the archive holds, checked to contain a runnable program.
fs::path unpacked_tree(const fs::path& folder) {
  const UpdateError incomplete("The update does not contain the program.");
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
  // symlink_status keeps a symlink to a folder from passing as the one folder.
  if (entries.size() != 1 || !fs::is_directory(fs::symlink_status(entries[0]))) throw incomplete;
  const auto program = entries[0] / kProgramFileName;
  struct stat info {};
  // lstat, not stat, so the program itself must be a regular file rather than a link, and it must
  // be executable by its owner.
  if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      (info.st_mode & S_IXUSR) == 0) {
    throw incomplete;
  }
  std::ifstream in(program, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  // The first four bytes must be the ELF signature, which rejects scripts and files shorter than
  // four bytes.
  if (!in || std::memcmp(magic,
                         "\x7f"
                         "ELF",
                         4) != 0)
    throw incomplete;
  return entries[0];
}

}  // namespace

fs::path replace_program_tree(const fs::path& program_dir, std::span<const unsigned char> archive) {
  const auto parent = program_dir.parent_path();
  // Cleared before the new stage exists, so the prefix match cannot remove the new stage.
  remove_stale_stages(parent);
  StageFolder stage(parent);
  const auto archive_path = stage.path() / "update.tar.gz";
  const auto unpacked = stage.path() / "tree";
  write_archive(archive_path, archive);
  reached_install_stage("written");
  fs::create_directory(unpacked);
  unpack(archive_path, unpacked);
  const auto tree = unpacked_tree(unpacked);
  // The installed tree must look as the new one will, so its folder permissions carry over.
  std::error_code error;
  fs::permissions(tree, fs::status(program_dir, error).permissions(), error);
  reached_install_stage("unpacked");

  // One rename swaps the trees; the old one then sits in the stage folder and goes with it.
  if (::renameat2(AT_FDCWD, tree.c_str(), AT_FDCWD, program_dir.c_str(), RENAME_EXCHANGE) != 0) {
    // errno is saved at once, before building the message can change it.
    const int code = errno;
    throw UpdateError("Could not replace the program: " + std::string(std::strerror(code)) +
                      " (os error " + std::to_string(code) + ")");
  }
  reached_install_stage("replaced");
  // This path points into the swapped-in tree, which now sits at program_dir.
  return program_dir / kProgramFileName;
}

}  // namespace korvia::commands::updates
