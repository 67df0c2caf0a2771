// open_file_handle and close_file_handle: descriptors of allowed files only, handed to a page link
// that stands in for the web view, and closed again.

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "command_fixture.hpp"
#include "commands/file_handles/commands.hpp"

namespace korvia::testing {
namespace {

// Descriptors open in this process.
std::size_t open_descriptor_count() {
  // Lists /proc/self/fd, so the count includes the descriptor the iterator itself holds while
  // listing; every count pays that same cost, so before-and-after comparisons still match.
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

std::string read_all(int fd) {
  std::string bytes(4096, '\0');
  // pread at offset 0 neither uses nor moves the descriptor's file position, so the same
  // descriptor can be read again; at most 4096 bytes come back, enough for the short test
  // contents.
  const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
  // A failed read (-1) or an empty file gives an empty string instead of a resize by a negative
  // size.
  bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return bytes;
}

// The page side: keeps a duplicate of every descriptor it takes, as the extension does.
struct FakePage {
  // When false, the offer is answered with done(false) and no copy is kept, like a web process
  // without the extension.
  bool takes = true;
  // Keyed by handle; each value owns a duplicate of the offered descriptor, so the page's copy is
  // closed independently of the host's and shows up in descriptor counts.
  std::map<std::uint32_t, UniqueFd> held;
  // Every handle offered, in order, whether taken or not.
  std::vector<std::uint32_t> sent;
  // Only the handles offered with write access.
  std::vector<std::uint32_t> writable;
  // Each handle whose withdrawal callback ran, in order, duplicates included.
  std::vector<std::uint32_t> withdrawn;

  // Builds the two callbacks the handle table is given: an offer that must call done with whether
  // the page took the descriptor, and a withdrawal. Both capture this, so the FakePage must
  // outlive whatever holds the link.
  commands::file_handles::PageLink link() {
    return {[this](std::uint32_t handle, int fd, commands::file_handles::Access access,
                   std::function<void(bool)> done) {
              sent.push_back(handle);
              if (access == commands::file_handles::Access::Write) writable.push_back(handle);
              // Stores a duplicate made with F_DUPFD_CLOEXEC, not fd itself, so the page's copy
              // and the host's descriptor are closed separately.
              if (takes) held[handle] = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
              done(takes);
            },
            [this](std::uint32_t handle) {
              withdrawn.push_back(handle);
              // Erasing the entry releases the page's duplicate; CloseClosesBothSidesOnce relies
              // on this to see the count return to where it started.
              held.erase(handle);
            }};
  }
};

class FileHandles : public CommandTest {
 protected:
  FileHandles() {
    // Answers reach the main thread through the default main context, which makes its wake-up
    // descriptor on first use: make it now, so descriptor counts see only what the commands keep.
    (void)g_main_context_default();
    // The commands check paths against state_.opened_files, the same set allowed_file fills, and
    // share handles_ with the tests that call it directly.
    commands::file_handles::register_commands(table_, state_.opened_files, handles_);
    // Lets save_file calls made through the fixture take buffers from this fixture's handles_.
    take_buffer_ = [this](std::uint32_t handle) { return handles_.take_buffer(handle); };
  }

  // Saves to `path` the save buffer under `handle`, as the UI does after writing into it.
  Answer save_buffer(const std::string& path, const std::string& handle, const Bytes& body = {}) {
    // Path and handle travel as headers, with an empty argument object and the optional body as
    // raw bytes.
    return call("save_file", {}, body, {{"path", path}, {"handle", handle}});
  }
  std::string save_buffer_error(const std::string& path, const std::string& handle,
                                const Bytes& body = {}) {
    return error_of("save_file", {}, body, {{"path", path}, {"handle", handle}});
  }

  // The page's side of a buffer: writes `text` at `offset` as writeFrom does.
  ssize_t page_writes(std::uint32_t handle, const std::string& text, off_t offset = 0) {
    // at() throws when the page never took the handle, so a write to an unknown handle fails the
    // test instead of going to a stray descriptor.
    return ::pwrite(page_.held.at(handle).get(), text.data(), text.size(), offset);
  }

  std::string allowed_file(const std::string& name, const std::string& bytes) {
    // Every file lives in the fixture's temporary folder; adding its full path to the allowlist is
    // what lets it pass the open check.
    const std::string path = dir_ / name;
    write_file(path, bytes);
    state_.opened_files.insert(path);
    return path;
  }

  // Declared before handles_, so page_ exists when page_.link() captures it and is destroyed after
  // handles_.
  FakePage page_;
  commands::file_handles::FileHandles handles_{page_.link()};
};

TEST_F(FileHandles, HandsTheAllowedFileToThePage) {
  const std::string a = allowed_file("a.pdf", "%PDF-a");
  const std::string b = allowed_file("b.pdf", "%PDF-bb");
  // Handles count up from 1 in opening order: a gets 1, b gets 2.
  EXPECT_EQ(call_json("open_file_handle", {{"path", a}}), (nlohmann::json{{"handle", 1}}));
  EXPECT_EQ(call_json("open_file_handle", {{"path", b}}), (nlohmann::json{{"handle", 2}}));
  ASSERT_EQ(page_.held.size(), 2u);
  EXPECT_EQ(read_all(page_.held.at(1).get()), "%PDF-a");
  EXPECT_EQ(read_all(page_.held.at(2).get()), "%PDF-bb");
  // Read-only: the page cannot write through it.
  EXPECT_EQ(::write(page_.held.at(1).get(), "x", 1), -1);
  EXPECT_EQ(handles_.open_count(), 2u);
}

TEST_F(FileHandles, RefusesWhatTheUserDidNotOpen) {
  const std::string never = dir_ / "never.pdf";
  write_file(never, "%PDF-secret");
  const std::filesystem::path folder = dir_ / "folder.pdf";
  std::filesystem::create_directory(folder);
  state_.opened_files.insert(folder.string());
  // The path is allowed first and its file removed afterwards, so only the open itself can fail.
  const std::string missing = allowed_file("gone.pdf", "");
  std::filesystem::remove(missing);

  // Each case fails at a different stage: not allowed, allowed but a folder, allowed but gone; the
  // messages are compared as exact strings.
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {never, "File was not opened by the user."},
      {folder.string(), quoted(folder.string()) + " is not a file."},
      {missing, "No such file or directory (os error 2)"},
  };
  // Counted after setup, so only descriptors left behind by the failed opens could change it.
  const std::size_t before = open_descriptor_count();
  for (const auto& c : cases) {
    EXPECT_EQ(error_of("open_file_handle", {{"path", c.path}}), c.error) << c.path;
  }
  // A refused path never reaches the page.
  EXPECT_TRUE(page_.sent.empty());
  EXPECT_EQ(handles_.open_count(), 0u);
  EXPECT_EQ(open_descriptor_count(), before);
}

TEST_F(FileHandles, AnswersNoHandleWhenThePageCannotTakeIt) {
  page_.takes = false;  // no extension in the web process
  const std::string a = allowed_file("a.pdf", "%PDF-a");
  const std::size_t before = open_descriptor_count();
  // When the page does not take the descriptor the handle is null and nothing stays open on either
  // side.
  EXPECT_EQ(call_json("open_file_handle", {{"path", a}}), (nlohmann::json{{"handle", nullptr}}));
  EXPECT_EQ(handles_.open_count(), 0u);
  EXPECT_EQ(open_descriptor_count(), before);
}

TEST_F(FileHandles, CloseClosesBothSidesOnce) {
  const std::string a = allowed_file("a.pdf", "%PDF-a");
  const std::size_t before = open_descriptor_count();
  call_json("open_file_handle", {{"path", a}});
  // Two more: the host keeps its descriptor and the FakePage keeps its duplicate.
  EXPECT_EQ(open_descriptor_count(), before + 2);  // the host's and the page's

  // A successful close answers null and withdraws the handle from the page exactly once.
  EXPECT_EQ(call_json("close_file_handle", {{"handle", 1}}), nlohmann::json(nullptr));
  EXPECT_EQ(page_.withdrawn, std::vector<std::uint32_t>{1});
  EXPECT_EQ(handles_.open_count(), 0u);
  EXPECT_EQ(open_descriptor_count(), before);

  // Handle 1 again, a never-issued 7, and 1 << 32, which does not fit the 32-bit handle type, all
  // get the same error.
  for (const std::uint64_t handle : {std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{1} << 32}) {
    EXPECT_EQ(error_of("close_file_handle", {{"handle", handle}}), "Unknown file handle.")
        << handle;
  }
  // Failed closes withdraw nothing from the page.
  EXPECT_EQ(page_.withdrawn.size(), 1u);
}

TEST_F(FileHandles, SendsEveryOpenHandleAgainToANewPage) {
  const std::string a = allowed_file("a.pdf", "%PDF-a");
  const std::string b = allowed_file("b.pdf", "%PDF-bb");
  call_json("open_file_handle", {{"path", a}});
  call_json("open_file_handle", {{"path", b}});
  call_json("close_file_handle", {{"handle", 1}});
  // Clearing held closes the page's duplicates, as the end of the web process would.
  page_.held.clear();  // the web process that held them ended
  page_.sent.clear();

  // Re-offers each handle still open; handle 1 was closed, so only 2 is sent, and the new
  // duplicate reads b's bytes.
  handles_.send_all_again();
  EXPECT_EQ(page_.sent, std::vector<std::uint32_t>{2});
  EXPECT_EQ(read_all(page_.held.at(2).get()), "%PDF-bb");
}

TEST_F(FileHandles, RefusesMoreOpenHandlesThanTheBound) {
  const std::string a = allowed_file("a.pdf", "%PDF-a");
  for (std::size_t i = 0; i < commands::file_handles::kMaxOpenHandles; ++i) {
    // Opens directly through handles_, filling handles 1 to kMaxOpenHandles without going through
    // the command.
    handles_.open(state_.opened_files, a);
  }
  EXPECT_EQ(error_of("open_file_handle", {{"path", a}}), "Too many files are open.");
  // A closed one makes room again.
  call_json("close_file_handle", {{"handle", 3}});
  // Handle 3 was freed, yet the next handle is kMaxOpenHandles + 1: numbers keep counting and are
  // not reused.
  EXPECT_EQ(call_json("open_file_handle", {{"path", a}})["handle"],
            commands::file_handles::kMaxOpenHandles + 1);
}

TEST_F(FileHandles, SavesWhatThePageWroteIntoABufferAndFreesIt) {
  const std::string target = allowed_file("saved.pdf", "old content");
  const std::size_t before = open_descriptor_count();
  // Makes a 9-byte buffer, offered to the page with write access.
  const nlohmann::json answer = call_json("open_save_buffer", {{"length", 9}});
  ASSERT_EQ(answer, (nlohmann::json{{"handle", 1}}));
  EXPECT_EQ(page_.writable, std::vector<std::uint32_t>{1});
  EXPECT_EQ(page_writes(1, "%PDF-"), 5);
  // "%PDF-" at offset 0 and "done" at offset 5 together fill all 9 bytes.
  EXPECT_EQ(page_writes(1, "done", 5), 4);
  // The size is fixed: the page can neither grow nor shrink it.
  EXPECT_EQ(page_writes(1, "x", 9), -1);
  EXPECT_EQ(::ftruncate(page_.held.at(1).get(), 100), -1);

  // An extra page-side copy kept past the save, to show afterwards that the buffer no longer
  // accepts writes.
  UniqueFd kept_by_page(::fcntl(page_.held.at(1).get(), F_DUPFD_CLOEXEC, 0));
  EXPECT_EQ(std::get<nlohmann::json>(save_buffer(target, "1")), nlohmann::json(nullptr));
  EXPECT_EQ(read_file(target), "%PDF-done");
  // Only the target remains in the folder after the save, with no temporary file beside it.
  EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"saved.pdf"});
  EXPECT_EQ(page_.withdrawn, std::vector<std::uint32_t>{1});
  EXPECT_EQ(handles_.open_count(), 0u);
  // A copy the page failed to let go of can no longer change the buffer.
  EXPECT_EQ(::pwrite(kept_by_page.get(), "evil", 4, 0), -1);
  kept_by_page.reset();
  // Once the extra copy is gone, every descriptor the buffer used has been closed.
  EXPECT_EQ(open_descriptor_count(), before);
  // A buffer is consumed by its save, so the same handle cannot be saved twice.
  EXPECT_EQ(save_buffer_error(target, "1"), "Unknown save buffer.");
}

TEST_F(FileHandles, RefusedSavesFromBuffersFreeTheBufferAndKeepTheTarget) {
  const std::string target = allowed_file("kept.pdf", "old");
  const std::string never = dir_ / "never.pdf";
  const std::string read = allowed_file("read.pdf", "%PDF-r");
  // Naming this read handle as a save buffer must fail without closing it.
  call_json("open_file_handle", {{"path", read}});  // handle 1: a file to read, not a buffer
  // The first three cases get a fresh buffer and are refused on path, encoding or body; the rest
  // name handles that are not buffers: a read handle, a never-issued number, a negative, a
  // non-number, and 4294967298, which is wider than 32 bits.
  const struct {
    std::string path;
    std::string handle;
    Bytes body;
    std::string error;
    bool freed;  // whether a buffer was opened for the case and must be gone after it
  } cases[] = {
      {never, "", {}, quoted(never) + " was not opened or chosen by the user.", true},
      {"%C3%28", "", {}, "Missing file path.", true},  // not UTF-8
      {target, "", bytes_of("body"), "Expected file contents or a save buffer, not both.", true},
      {target, "1", {}, "Unknown save buffer.", false},
      {target, "99", {}, "Unknown save buffer.", false},
      {target, "-2", {}, "Unknown save buffer.", false},
      {target, "2x", {}, "Unknown save buffer.", false},
      {target, "4294967298", {}, "Unknown save buffer.", false},
  };
  for (const auto& c : cases) {
    std::string handle = c.handle;
    // An empty handle means the case opens its own 3-byte buffer and fills it, so the check below
    // proves a refused save frees it.
    if (handle.empty()) {
      handle = std::to_string(call_json("open_save_buffer", {{"length", 3}})["handle"].get<int>());
      page_writes(static_cast<std::uint32_t>(std::stoul(handle)), "new");
    }
    EXPECT_EQ(save_buffer_error(c.path, handle, c.body), c.error) << c.path << " " << handle;
    // The count stays at 1, the read handle, so every buffer opened for a case is gone after its
    // refusal.
    EXPECT_EQ(handles_.open_count(), 1u) << "only the read handle stays: " << handle;
  }
  EXPECT_EQ(read_file(target), "old");
  // The target keeps its old bytes and no temporary file is left in the folder.
  EXPECT_EQ(folder_entries(dir_.path()), (std::vector<std::string>{"kept.pdf", "read.pdf"}));
}

TEST_F(FileHandles, BuffersAreBoundedAndNotSentToANewPage) {
  // One byte over kMaxBufferBytes is refused before any buffer is made.
  EXPECT_EQ(error_of("open_save_buffer", {{"length", commands::file_handles::kMaxBufferBytes + 1}}),
            "The document is too large to save.");
  for (std::size_t i = 0; i < commands::file_handles::kMaxOpenBuffers; ++i) {
    call_json("open_save_buffer", {{"length", 1}});
  }
  EXPECT_EQ(error_of("open_save_buffer", {{"length", 1}}),
            "Too many documents are being saved at once.");
  // Closing one (a save given up before save_file) makes room.
  call_json("close_file_handle", {{"handle", 1}});
  // The counter kept going, so the new buffer is numbered kMaxOpenBuffers + 1.
  EXPECT_EQ(call_json("open_save_buffer", {{"length", 1}})["handle"],
            commands::file_handles::kMaxOpenBuffers + 1);

  const std::string a = allowed_file("a.pdf", "%PDF-a");
  const auto read = call_json("open_file_handle", {{"path", a}})["handle"].get<std::uint32_t>();
  page_.sent.clear();
  // Only read handles are offered again; the kMaxOpenBuffers buffers still open are not sent.
  handles_.send_all_again();
  EXPECT_EQ(page_.sent, std::vector<std::uint32_t>{read});
  // open_count is 1 while that many buffers are open, so it counts read handles only.
  EXPECT_EQ(handles_.open_count(), 1u);
}

TEST_F(FileHandles, AnEmptyBufferSavesAnEmptyFile) {
  const std::string target = allowed_file("empty.pdf", "old");
  // A zero-length buffer is allowed, and saving it truncates the target to empty.
  call_json("open_save_buffer", {{"length", 0}});
  save_buffer(target, "1");
  EXPECT_EQ(read_file(target), "");
}

}  // namespace
}  // namespace korvia::testing
