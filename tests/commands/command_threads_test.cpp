// Where the file commands run: everything that touches the disk or waits on a dialog runs on the
// worker pool, and saves to one file are ordered by the file they write.

#include "command_fixture.hpp"
#include "commands/save/save_file.hpp"

namespace korvia::testing {
namespace {

class CommandThreads : public CommandTest {};

TEST_F(CommandThreads, DiskAndDialogCommandsRunOnTheWorkerPool) {
  const std::pair<const char*, channel::Runs> cases[] = {
      {"take_pending_files", channel::Runs::OnMain}, {"stat_file", channel::Runs::OnWorker},
      {"read_file_range", channel::Runs::OnWorker},  {"open_dialog", channel::Runs::OnWorker},
      {"save_dialog", channel::Runs::OnWorker},      {"save_file", channel::Runs::OnWorker},
  };
  for (const auto& [name, runs] : cases) {
    ASSERT_NE(table_.find(name), nullptr) << name;
    EXPECT_EQ(table_.find(name)->runs, runs) << name;
  }
  EXPECT_EQ(table_.names().size(), std::size(cases));
}

TEST_F(CommandThreads, SavesAreOrderedByTheFileTheyWrite) {
  const std::filesystem::path real = dir_ / "real.pdf";
  const std::filesystem::path link = dir_ / "link.pdf";
  write_file(real, "x");
  std::filesystem::create_symlink(real, link);
  state_.opened_files.insert_all({real.string(), link.string(), (dir_ / "other.pdf").string()});
  const auto key = [&](const std::string& header) {
    return commands::save::save_target_key(state_.opened_files, {{"path", header}});
  };
  const std::string real_key = key(real.string());
  EXPECT_FALSE(real_key.empty());
  EXPECT_EQ(key(link.string()), real_key) << "a link to the file writes the same file";
  EXPECT_EQ(key((dir_ / "." / "real.pdf").string()), real_key);
  EXPECT_NE(key((dir_ / "other.pdf").string()), real_key);
  EXPECT_EQ(key("%zz"), "");
}

}  // namespace
}  // namespace korvia::testing
