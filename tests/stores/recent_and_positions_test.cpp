// The recent list and the reading positions, on real files in a temporary data folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "commands/open_file/opened_files.hpp"
#include "platform/data_protection.hpp"
#include "stores/clock.hpp"
#include "stores/json_file.hpp"
#include "stores/position_store.hpp"
#include "stores/recent_store.hpp"
#include "stores/setup.hpp"
#include "temp_dir.hpp"

namespace korvia::stores {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

std::vector<std::string> paths_of(const std::vector<RecentFile>& files) {
  std::vector<std::string> paths;
  for (const RecentFile& file : files) paths.push_back(file.path);
  return paths;
}

// Names differing only in letter case are two files here, so two entries.
TEST(RecentStore, AddMovesTheSamePathToTheFrontAndKeepsCase) {
  TempDir dir;
  RecentStore store(dir / "recent-files.json");
  store.add("/d/A.pdf", "A.pdf");
  store.add("/b.pdf", "b.pdf");
  // The last entry is the oldest add. Its time is the lower bound for the re-added entry's new
  // time.
  const std::uint64_t before = store.list().back().opened_at;
  EXPECT_EQ(paths_of(store.add("/d/a.pdf", "a.pdf")),
            (std::vector<std::string>{"/d/a.pdf", "/b.pdf", "/d/A.pdf"}));
  EXPECT_EQ(paths_of(store.add("/d/A.pdf", "A.pdf")),
            (std::vector<std::string>{"/d/A.pdf", "/d/a.pdf", "/b.pdf"}));
  EXPECT_GE(store.list().front().opened_at, before);
  EXPECT_TRUE(paths_of(store.remove("/D/A.PDF")).size() == 3u);
  EXPECT_EQ(paths_of(store.remove("/d/A.pdf")), (std::vector<std::string>{"/d/a.pdf", "/b.pdf"}));
}

TEST(RecentStore, KeepsTwentyNewestEntries) {
  TempDir dir;
  RecentStore store(dir / "recent-files.json");
  // 21 adds against a bound of 20: the first path, /f0.pdf, is the one dropped, and the newest
  // comes first.
  for (int i = 0; i < 21; ++i) store.add("/f" + std::to_string(i) + ".pdf", "f");
  const std::vector<RecentFile> list = store.list();
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front().path, "/f20.pdf");
  EXPECT_EQ(list.back().path, "/f1.pdf");
  // A fresh store on the same file must read back an equal list, which shows that each add was
  // written through.
  EXPECT_EQ(RecentStore(dir / "recent-files.json").list(), list);
}

TEST(RecentStore, RemoveAndClearRewriteTheFile) {
  TempDir dir;
  const auto file = dir / "recent-files.json";
  RecentStore store(file);
  store.add("/a.pdf", "a.pdf");
  // The file is deleted behind the store's back. The following remove of an absent path must still
  // write the whole list out again.
  std::filesystem::remove(file);
  EXPECT_EQ(paths_of(store.remove("/nothere.pdf")), std::vector<std::string>{"/a.pdf"});
  EXPECT_TRUE(std::filesystem::exists(file));
  // The case differs from the stored path, so nothing is removed.
  EXPECT_EQ(store.remove("/A.PDF").size(), 1u);
  EXPECT_TRUE(store.remove("/a.pdf").empty());
  store.add("/b.pdf", "b.pdf");
  store.clear();
  EXPECT_TRUE(store.list().empty());
  EXPECT_EQ(read_file(file), "{\n  \"files\": []\n}");
  // No temporary file or backup is left beside the store file.
  EXPECT_EQ(testing::folder_entries(dir.path()), std::vector<std::string>{"recent-files.json"});
}

TEST(RecentStore, WritesIndentedJsonThatReadsBackIdentically) {
  TempDir dir;
  const auto file = dir / "data" / "recent-files.json";
  {
    std::filesystem::create_directories(file.parent_path());
    // The input has an escaped non-ASCII character, an openedAt beyond 32 bits and an unknown
    // "extra" key. The rewrite below drops "extra", writes the character as raw UTF-8 bytes, and
    // keeps path, name and openedAt in that order with two-space indents and no final newline.
    write_file(file, R"({"files":[{"path":"/x/\u00e9.pdf","name":"\u00e9.pdf","openedAt":5},)"
                     R"({"path":"/y.pdf","name":"y.pdf","openedAt":1700000000000}],"extra":1})");
  }
  RecentStore store(file);
  ASSERT_EQ(store.list().size(), 2u);
  // Removing an absent path changes nothing but forces a write.
  store.remove("/none");
  const std::string expected =
      "{\n"
      "  \"files\": [\n"
      "    {\n"
      "      \"path\": \"/x/\xc3\xa9.pdf\",\n"
      "      \"name\": \"\xc3\xa9.pdf\",\n"
      "      \"openedAt\": 5\n"
      "    },\n"
      "    {\n"
      "      \"path\": \"/y.pdf\",\n"
      "      \"name\": \"y.pdf\",\n"
      "      \"openedAt\": 1700000000000\n"
      "    }\n"
      "  ]\n"
      "}";
  EXPECT_EQ(read_file(file), expected);
  RecentStore reread(file);
  // Reading the written file and writing it again must give the same bytes, so the format is
  // stable across restarts.
  reread.remove("/none");
  EXPECT_EQ(read_file(file), expected);
}

TEST(RecentStore, DamagedFilesGiveAnEmptyListUntilTheNextWrite) {
  // A damaged file is moved aside at the first write; a file of the right shape whose entries
  // are all bad is simply rewritten.
  const std::pair<const char*, bool> damaged[] = {
      {"{not json", true},
      {"[]", true},
      {R"({"files": {}})", true},
      {R"({"other": []})", true},
      {R"({"files": [{"path": "/a.pdf", "name": "a", "openedAt": -1}]})", false},
      {R"({"files": [{"path": "/a.pdf", "name": "a", "openedAt": 1.5}]})", false},
      {R"({"files": [{"path": 5, "name": "a", "openedAt": 1}]})", false},
      {R"({"files": [{"path": "/a.pdf", "openedAt": 1}]})", false},
      {"{\"files\": [{\"path\": \"/\xff.pdf\", \"name\": \"a\", \"openedAt\": 1}]}", true},
      {"", true},
  };
  // Each row gets its own folder, so moved-aside copies from one row cannot affect the count in
  // the next.
  for (const auto& [text, moved_aside] : damaged) {
    TempDir dir;
    write_file(dir / "recent-files.json", text);
    RecentStore store(dir / "recent-files.json");
    EXPECT_TRUE(store.list().empty()) << text;
    // Loading never touches the file; only the add below writes it.
    EXPECT_EQ(read_file(dir / "recent-files.json"), text) << "left alone until a change";
    store.add("/n.pdf", "n.pdf");
    EXPECT_EQ(RecentStore(dir / "recent-files.json").list().size(), 1u) << text;
    const std::vector<std::string> entries = testing::folder_entries(dir.path());
    // Rows whose text is not a usable object with a files array, including the one containing a
    // byte that is invalid in UTF-8, leave a second, moved-aside file. Rows with bad entries only
    // are rewritten in place.
    ASSERT_EQ(entries.size(), moved_aside ? 2u : 1u) << text;
    if (moved_aside) {
      // Kept under a name the user can find.
      EXPECT_EQ(entries[1].rfind("recent-files.json.damaged-", 0), 0u) << entries[1];
      EXPECT_EQ(read_file(dir / entries[1]), text);
    }
  }
}

// A FIFO, or a file far larger than any list, in place of a store file neither hangs nor fills
// the memory at start-up; it reads as damaged and is moved aside before the first write.
TEST(StoreFiles, SpecialOrHugeFilesReadAsDamaged) {
  TempDir dir;
  // A FIFO with no writer stands in place of the recent list.
  ASSERT_EQ(::mkfifo((dir / "recent-files.json").c_str(), 0600), 0);
  write_file(dir / "positions.json", "{\"entries\":{}}");
  // Extending the file fills it with zero bytes, making it one byte over the store size limit.
  std::filesystem::resize_file(dir / "positions.json", kMaxJsonStoreBytes + 1);

  RecentStore recent(dir / "recent-files.json");
  PositionStore positions(dir / "positions.json");
  EXPECT_TRUE(recent.list().empty());
  EXPECT_EQ(positions.size(), 0u);

  recent.add("/a.pdf", "a.pdf");
  positions.set("k", Position{1, 0, "fitPage", 1, 0});
  EXPECT_EQ(RecentStore(dir / "recent-files.json").list().size(), 1u);
  EXPECT_EQ(PositionStore(dir / "positions.json").size(), 1u);
  std::size_t aside = 0;
  for (const std::string& name : testing::folder_entries(dir.path())) {
    // Counts the moved-aside names; one is expected for each of the two stores.
    aside += name.find(".damaged-") != std::string::npos;
  }
  EXPECT_EQ(aside, 2u);
}

// A healthy file that merely lost entries is not moved aside.
TEST(StoreFiles, ReadableFilesAreNotMovedAside) {
  TempDir dir;
  // The entry is not a PDF, but the file has the right shape, so the add below rewrites it rather
  // than moving it aside.
  write_file(dir / "recent-files.json", R"({"files":[{"path":"/a.txt","name":"a","openedAt":1}]})");
  RecentStore store(dir / "recent-files.json");
  store.add("/b.pdf", "b.pdf");
  EXPECT_EQ(testing::folder_entries(dir.path()), std::vector<std::string>{"recent-files.json"});
}

// Loaded entries join the allowlist, so they pass the rules of every other way in: a PDF name,
// valid text and the bound of twenty; a bad entry is skipped and the rest are kept.
TEST(RecentStore, LoadedEntriesPassTheRulesOfTheAllowlist) {
  TempDir dir;
  nlohmann::json files = nlohmann::json::array();
  const auto entry = [](const std::string& path) {
    return nlohmann::json{{"path", path}, {"name", "n"}, {"openedAt", 1}};
  };
  // The rows are, in order: a non-PDF name, a first valid entry, an entry with no time, a name
  // that is only an extension, a path ending in "..", an embedded NUL, a duplicate of the first
  // valid entry, a bare number, then 5000 valid entries.
  files.push_back(entry("/d/secret.txt"));
  files.push_back(entry("/d/first.pdf"));
  files.push_back({{"path", "/d/no-time.pdf"}, {"name", "n"}});
  files.push_back(entry("/d/.pdf"));
  files.push_back(entry("/d/x.pdf/.."));
  // The length argument keeps the NUL. The const char* constructor alone would stop at it and
  // produce a plain valid path.
  files.push_back(entry(std::string("/d/nul\0.pdf", 11)));
  files.push_back(entry("/d/first.pdf"));
  files.push_back(7);
  for (int i = 0; i < 5000; ++i) files.push_back(entry("/d/f" + std::to_string(i) + ".pdf"));
  write_file(dir / "recent-files.json", nlohmann::json{{"files", files}}.dump());

  commands::open_file::OpenedFiles opened;
  Stores stores;
  const std::uint8_t key[32] = {};
  // The two callbacks let the loader check the allowlist and add to it. Only entries that survive
  // loading are passed to insert_all.
  open_stores(stores, dir.path(),
              {[&](const std::string& path) { return opened.contains(path); },
               [&](const std::vector<std::string>& paths) { opened.insert_all(paths); }},
              platform::data_protection_with_key(key));
  const std::vector<std::string> listed = paths_of(stores.recent->list());
  ASSERT_EQ(listed.size(), 20u);
  // The duplicate is dropped, and the bound of twenty is applied after filtering: the first valid
  // entry plus f0 to f18.
  EXPECT_EQ(listed[0], "/d/first.pdf");
  EXPECT_EQ(listed[1], "/d/f0.pdf");
  EXPECT_EQ(listed[19], "/d/f18.pdf");
  EXPECT_TRUE(opened.contains("/d/f18.pdf"));
  EXPECT_FALSE(opened.contains("/d/f19.pdf"));
  EXPECT_FALSE(opened.contains("/d/secret.txt"));
  EXPECT_FALSE(opened.contains("/d/no-time.pdf"));
  EXPECT_FALSE(opened.contains("/d/.pdf"));
}

TEST(RecentStore, WriteFailureKeepsTheChangeInMemory) {
  TempDir dir;
  write_file(dir / "blocker", "a file where the folder should be");
  // The parent is a regular file, so the store's folder cannot be created and the first write
  // fails.
  RecentStore store(dir / "blocker" / "recent-files.json");
  try {
    store.add("/a.pdf", "a.pdf");
    FAIL() << "the write must fail";
  } catch (const HostError& error) {
    // The message is the system's error text with its number.
    EXPECT_EQ(std::string(error.what()), "Not a directory (os error 20)");
  }
  // The add stays in memory even though it was never written.
  EXPECT_EQ(paths_of(store.list()), std::vector<std::string>{"/a.pdf"});
}

// A write refused at the rename (a folder took the store file's name after loading) reports the
// system's text and leaves no temporary file in the data folder.
TEST(StoreFiles, WriteFailingAtTheRenameLeavesNoTemporary) {
  TempDir dir;
  // Both stores are loaded while their files are absent, so each one starts empty. The folders
  // created below take the file names only after loading.
  RecentStore recent(dir / "recent-files.json");
  PositionStore positions(dir / "positions.json");
  for (const char* name : {"recent-files.json", "positions.json"}) {
    std::filesystem::create_directory(dir / name);
    write_file(dir / name / "kept", "");
  }
  const auto failure_of = [](const std::function<void()>& write) {
    try {
      write();
    } catch (const HostError& error) {
      return std::string(error.what());
    }
    return std::string("written");
  };
  // Both stores must report the system's text for the failed rename.
  EXPECT_EQ(failure_of([&] { recent.add("/a.pdf", "a.pdf"); }), "Is a directory (os error 21)");
  EXPECT_EQ(failure_of([&] {
              positions.set("k", Position{1, 0, "auto", 1, 0});
            }),
            "Is a directory (os error 21)");
  // Only the two folders remain, so neither failed write left a temporary file behind.
  EXPECT_EQ(testing::folder_entries(dir.path()),
            (std::vector<std::string>{"positions.json", "recent-files.json"}));
}

// updated_at is 0 here because the store sets its own time on set.
Position position(std::uint32_t page, double offset, const std::string& mode, double scale) {
  return Position{page, offset, mode, scale, 0};
}

TEST(PositionStore, SetGetAndTheStoredTime) {
  TempDir dir;
  PositionStore store(dir / "positions.json");
  EXPECT_EQ(store.get("never"), std::nullopt);
  Position given = position(3, 0.25, "fitWidth", 1.5);
  // The store ignores this value. The check below expects a time taken during set, no earlier than
  // before.
  given.updated_at = 5;
  const std::uint64_t before = now_ms();
  store.set("k1", given);
  const std::optional<Position> stored = store.get("k1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->page, 3u);
  EXPECT_EQ(stored->zoom_mode, "fitWidth");
  EXPECT_GE(stored->updated_at, before);
  // A fresh store on the same file reads back an equal position, time included.
  EXPECT_EQ(PositionStore(dir / "positions.json").get("k1"), stored);
}

TEST(PositionStore, FileFormat) {
  TempDir dir;
  PositionStore store(dir / "positions.json");
  store.set("abc-1", position(2, 0, "custom", 1));
  const std::string text = read_file(dir / "positions.json");
  const std::uint64_t at = store.get("abc-1")->updated_at;
  // Doubles keep a decimal point even when they are whole (0.0, 1.0), and the keys are written as
  // page, offset, zoomMode, scale, updatedAt.
  EXPECT_EQ(text,
            "{\n  \"entries\": {\n    \"abc-1\": {\n      \"page\": 2,\n      \"offset\": 0.0,\n"
            "      \"zoomMode\": \"custom\",\n      \"scale\": 1.0,\n      \"updatedAt\": " +
                std::to_string(at) + "\n    }\n  }\n}");
}

TEST(PositionStore, KeepsTheThousandNewest) {
  TempDir dir;
  std::string text = R"({"entries":{)";
  // Entry k0 has the oldest time (1000) and k999 the newest (1999). None of them has an offset.
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) text += ',';
    text += "\"k" + std::to_string(i) +
            R"(":{"page":1,"zoomMode":"fitPage","scale":1,"updatedAt":)" +
            std::to_string(1000 + i) + "}";
  }
  text += "}}";
  write_file(dir / "positions.json", text);
  PositionStore store(dir / "positions.json");
  ASSERT_EQ(store.size(), 1000u);
  // A missing offset reads as 0.0.
  EXPECT_EQ(store.get("k0")->offset, 0.0);
  // A new key at the bound of 1000 evicts the entry with the oldest time, k0, so the size stays at
  // 1000.
  store.set("new", position(1, 0, "fitPage", 1));
  EXPECT_EQ(store.size(), 1000u);
  EXPECT_EQ(store.get("k0"), std::nullopt);
  EXPECT_TRUE(store.get("k1"));
  EXPECT_TRUE(store.get("new"));
}

TEST(PositionStore, ParsesOnlyWellFormedPositions) {
  // The limits shown are: page fits in 32 bits unsigned (4294967295 passes, one more fails),
  // zoomMode is at most 32 characters, and page, zoomMode and scale are required with their exact
  // types. offset and updatedAt may be left out.
  const std::pair<const char*, bool> cases[] = {
      {R"({"page":1,"zoomMode":"fitWidth","scale":1.25})", true},
      {R"({"page":1,"offset":0.5,"zoomMode":"fitWidth","scale":1,"updatedAt":7})", true},
      {R"({"page":4294967295,"zoomMode":"m","scale":1})", true},
      {R"({"page":4294967296,"zoomMode":"m","scale":1})", false},
      {R"({"page":1,"zoomMode":"abcdefghijklmnopqrstuvwxyz012345","scale":1})", true},
      {R"({"page":1,"zoomMode":"abcdefghijklmnopqrstuvwxyz0123456","scale":1})", false},
      {R"({"page":-1,"zoomMode":"m","scale":1})", false},
      {R"({"page":1.5,"zoomMode":"m","scale":1})", false},
      {R"({"zoomMode":"m","scale":1})", false},
      {R"({"page":1,"scale":1})", false},
      {R"({"page":1,"zoomMode":"m"})", false},
      {R"({"page":1,"zoomMode":3,"scale":1})", false},
      {R"({"page":1,"offset":"0","zoomMode":"m","scale":1})", false},
      {R"([1])", false},
  };
  for (const auto& [text, ok] : cases) {
    EXPECT_EQ(parse_position(nlohmann::json::parse(text)).has_value(), ok) << text;
  }
  TempDir dir;
  write_file(dir / "positions.json", R"({"entries":{"a":{"page":1,"zoomMode":"m"}}})");
  // An entry that fails to parse is dropped on load rather than failing the whole file.
  EXPECT_EQ(PositionStore(dir / "positions.json").size(), 0u);
}

TEST(PositionStore, RefusesOverlongKeys) {
  TempDir dir;
  PositionStore store(dir / "positions.json");
  store.set(std::string(256, 'k'), position(1, 0, "fitPage", 1));
  // A 257-character key throws and stores nothing, so only the 256-character entry counts.
  EXPECT_THROW(store.set(std::string(257, 'k'), position(1, 0, "fitPage", 1)), HostError);
  EXPECT_EQ(store.size(), 1u);
}

TEST(StoreSetup, LoadsTheStoresAndAllowsRecentPaths) {
  TempDir dir;
  const auto data = dir / "config" / "app.korvia.Viewer";
  commands::open_file::OpenedFiles opened;
  const Allowlist allowlist{
      [&](const std::string& path) { return opened.contains(path); },
      [&](const std::vector<std::string>& paths) { opened.insert_all(paths); }};
  const std::uint8_t key[32] = {};
  Stores stores;
  open_stores(stores, data, allowlist, platform::data_protection_with_key(key));
  // Opening only reads; the data folder appears at the first write.
  EXPECT_FALSE(std::filesystem::exists(data)) << "nothing is created before the first write";
  EXPECT_TRUE(stores.recent->list().empty());

  stores.recent->add("/docs/a.pdf", "a.pdf");
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  // Both the data folder and the folder above it that had to be created get mode 0700 once the
  // permission bits are masked.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir / "config").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  commands::open_file::OpenedFiles reopened;
  Stores restarted;
  open_stores(restarted, data,
              {[&](const std::string& path) { return reopened.contains(path); },
               [&](const std::vector<std::string>& paths) { reopened.insert_all(paths); }},
              platform::data_protection_with_key(key));
  EXPECT_TRUE(reopened.contains("/docs/a.pdf"));
  // Allowlist lookups match the path exactly, so a backslash spelling of the same path is not
  // allowed.
  EXPECT_FALSE(reopened.contains("\\docs\\a.pdf"));
  EXPECT_FALSE(reopened.contains("/docs/b.pdf"));
  EXPECT_EQ(restarted.data_dir, data);
  // A restarted setup fills every store pointer and records the data folder it was given.
  EXPECT_TRUE(restarted.positions);
  EXPECT_TRUE(restarted.signatures);
}

}  // namespace
}  // namespace korvia::stores
