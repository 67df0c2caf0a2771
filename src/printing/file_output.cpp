/*
 * Writes a print job's PDF bytes to a local file named by a file URI. start_file_output converts
 * the URI to a path and accepts only an unset or "pdf" format. It creates a hidden temporary file
 * beside the target and hands its descriptor to FileOutput, along with device caps built from the
 * sheet's paper. FileOutput::write streams into that file. finish() gives the file a mode, syncs
 * it and renames it over the target. abort(), or destroying the object while the descriptor is
 * still open, removes the temporary file instead.
 */
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "base/unique_fd.hpp"
#include "printing/print_output.hpp"

namespace korvia::printing {
namespace {


// GTK's file printer writes to any folder with the page setup's paper; the file has no
// unprintable edge.
PaperGeometry file_paper(const SheetSettings& settings) {
  // Paper sizes are in millimetres, and the four zeros are the unprintable edges.
  if (settings.paper) return {settings.paper->width_mm, settings.paper->height_mm, 0, 0, 0, 0};
  // Without a paper in the settings, a 210 × 297 mm sheet is assumed.
  return {210, 297, 0, 0, 0, 0};
}

// Writes into a temporary sibling and renames it over the target only when complete, so a
// cancelled or failed job leaves an existing file as it was.
class FileOutput final : public PrintOutput {
 public:
  FileOutput(std::filesystem::path target, std::filesystem::path temporary, UniqueFd fd,
             DeviceCaps caps)
      : target_(std::move(target)),
        temporary_(std::move(temporary)),
        fd_(std::move(fd)),
        caps_(caps) {}

  ~FileOutput() override {
    // An output dropped with its descriptor still open is treated as cancelled, so the temporary
    // file is removed and the target is not touched.
    if (fd_.valid()) abort();
  }

  DeviceCaps caps() const override { return caps_; }

  bool write(const unsigned char* data, std::size_t size) override {
    if (!fd_.valid()) return false;
    while (size > 0) {
      // A write may take fewer bytes than asked, so the loop advances past what was taken and
      // retries the rest.
      const ssize_t written = ::write(fd_.get(), data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    return true;
  }

  bool finish() override {
    // The umask can only be read by setting it, so it is put back at once. For example, with a
    // mask of 022, 0666 & ~022 gives 0644, the mode a normally created file would get; mkostemp
    // creates 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // The data is synced before the rename, so the target name never points at a half-written
    // file. Each step runs only if the one before it succeeded.
    const bool written =
        ::fchmod(fd_.get(), 0666 & ~mask) == 0 && ::fsync(fd_.get()) == 0 && fd_.close() == 0;
    // On any failure the temporary file is removed and the existing target stays as it was.
    if (!written || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
      ::unlink(temporary_.c_str());
      return false;
    }
    // Syncing the folder makes the rename itself durable. If the folder cannot be opened, the file
    // is already in place, so this still counts as success.
    UniqueFd folder(::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) ::fsync(folder.get());
    return true;
  }

  void abort() override {
    // The descriptor is closed before the name is unlinked.
    fd_.reset();
    ::unlink(temporary_.c_str());
  }

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  UniqueFd fd_;
  DeviceCaps caps_;
};

}  // namespace

std::unique_ptr<PrintOutput> start_file_output(const std::string& uri,
                                               const SheetSettings& settings) {
  if (settings.output_format && *settings.output_format != "pdf") {
    throw PrintFailure("The printer did not accept the job.");
  }
  // g_filename_from_uri answers null for a URI it cannot convert to a local path. Its result must
  // be freed with g_free, so it is copied into `target` first.
  char* local = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  if (local == nullptr) throw PrintFailure("The printer did not accept the job.");
  const std::filesystem::path target(local);
  g_free(local);
  // A URI ending in a folder separator yields an empty file name.
  if (target.filename().empty()) throw PrintFailure("The printer did not accept the job.");

  // For example, /tmp/out.pdf gives /tmp/.out.pdf.XXXXXX. Keeping the temporary file in the same
  // folder keeps the rename on one filesystem.
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX"));
  // mkostemp replaces the six X's in `pattern` in place, so afterwards `pattern` holds the real
  // temporary name that is passed on below.
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.valid()) throw PrintFailure("The printer did not accept the job.");
  return std::make_unique<FileOutput>(target, pattern, std::move(fd),
                                      device_caps_for(file_paper(settings), settings.landscape));
}

}  // namespace korvia::printing
