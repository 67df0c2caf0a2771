// A folder swapped for a link to another folder, again and again, while a file in it is read and
// saved: the check of the path and the open must not be told apart, so nothing outside the
// designated folder is ever read or written.

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "command_fixture.hpp"
#include "commands/open_file/file_access.hpp"
#include "commands/save/save_file.hpp"

namespace korvia::testing {
namespace {

// Enough tries for the old check-then-open code to read through the link within a few hundred.
constexpr int kTries = 2000;

// Swaps `folder` with a link to `elsewhere` in one step, back and forth, until destroyed; then
// leaves the real folder in place.
class FolderSwapper {
 public:
  FolderSwapper(std::filesystem::path folder, const std::filesystem::path& elsewhere)
      : folder_(std::move(folder)), link_(folder_.string() + "-link") {
    std::filesystem::create_directory_symlink(elsewhere, link_);
    thread_ = std::thread([this] {
      while (!stop_) swap();
    });
  }
  FolderSwapper(const FolderSwapper&) = delete;
  FolderSwapper& operator=(const FolderSwapper&) = delete;
  ~FolderSwapper() {
    stop_ = true;
    thread_.join();
    if (std::filesystem::is_symlink(folder_)) swap();
    std::filesystem::remove(link_);
  }

 private:
  void swap() {
    if (::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) != 0) {
      ADD_FAILURE() << "the folder could not be swapped: errno " << errno;
      stop_ = true;
    }
  }

  std::filesystem::path folder_;
  std::filesystem::path link_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class FolderSwap : public CommandTest {
 protected:
  FolderSwap() {
    std::filesystem::create_directory(docs_);
    std::filesystem::create_directory(outside_);
    write_file(docs_ / "doc.pdf", "designated");
    write_file(outside_ / "doc.pdf", "outside");
    state_.opened_files.insert(path_);
  }
  const std::filesystem::path docs_ = dir_ / "docs";
  const std::filesystem::path outside_ = dir_ / "outside";
  const std::string path_ = (dir_ / "docs" / "doc.pdf").string();
};

TEST_F(FolderSwap, ReadsNeverLeaveTheDesignatedFolder) {
  int read = 0;
  int refused = 0;
  int outside = 0;
  {
    FolderSwapper swapper(docs_, outside_);
    for (int i = 0; i < kTries; ++i) {
      try {
        const Bytes bytes = commands::open_file::read_file_range(state_.opened_files, path_, 0, 64);
        const std::string text(bytes.begin(), bytes.end());
        if (text == "designated") ++read;
        if (text == "outside") ++outside;
      } catch (const HostError&) {
        ++refused;
      }
    }
  }
  EXPECT_EQ(outside, 0);
  // Both states of the folder were met: the race ran.
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(FolderSwap, SavesNeverLeaveTheDesignatedFolder) {
  const Headers headers = {{"path", path_}, {"content-type", "application/octet-stream"}};
  int saved = 0;
  int refused = 0;
  {
    FolderSwapper swapper(docs_, outside_);
    for (int i = 0; i < kTries; ++i) {
      try {
        commands::save::save_file(state_.opened_files, headers, bytes_of("saved"));
        ++saved;
      } catch (const HostError&) {
        ++refused;
      }
    }
  }
  EXPECT_EQ(read_file(outside_ / "doc.pdf"), "outside");
  EXPECT_EQ(folder_entries(outside_), std::vector<std::string>{"doc.pdf"});
  EXPECT_EQ(read_file(docs_ / "doc.pdf"), "saved");
  EXPECT_EQ(folder_entries(docs_), std::vector<std::string>{"doc.pdf"});
  EXPECT_GT(saved, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace korvia::testing
