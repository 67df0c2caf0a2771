// Printing to a real print system: a private cupsd with a queue of the cups-pdf driver, which
// writes every job it receives as a PDF file that the tests read back.

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <thread>

#include "print_fixtures.hpp"
#include "temp_dir.hpp"

namespace korvia::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

// Fixed install paths of the cups daemon, the cups-pdf backend and its PPD. The suite is skipped
// when any of them is absent.
constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsPdfBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kCupsPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd";

// Polls `ready` every 100 ms for at most `limit`.
template <typename Ready>
bool wait_until(Ready ready, std::chrono::seconds limit = std::chrono::seconds(120)) {
  // The condition is checked once more after the deadline, so it still counts if it became true
  // during the last sleep.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ready();
}

// One cupsd for the whole suite, on its own socket with its own configuration, and one queue.
class PrivateCups {
 public:
  // The queue name carries the process ID, so parallel runs use different queues and different
  // cups-pdf config files.
  PrivateCups() : queue_("korvia_test_" + std::to_string(::getpid())) {
    // The temporary root is opened for reading and traversal by group and others, and each
    // subfolder below is made writable by all. This lets processes running as other users reach
    // these folders and write into them.
    fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    for (const char* sub : {"conf", "cache", "state", "log", "spool", "spool/tmp", "out"}) {
      fs::create_directories(dir_ / sub);
      fs::permissions(dir_ / sub, fs::perms::all);
    }
    socket_ = (dir_ / "cups.sock").string();
    // cupsd listens only on the private socket, with browsing and the web interface off and a
    // default policy that denies nothing.
    write_file(dir_ / "conf/cupsd.conf",
               "Listen " + socket_ +
                   "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                   "</Policy>\n");
    const fs::path& d = dir_.path();
    // Every server root, cache, state, spool, temp and log path points into the temporary tree.
    write_file(dir_ / "conf/cups-files.conf",
               "ServerRoot " + (d / "conf").string() + "\nCacheDir " + (d / "cache").string() +
                   "\nStateDir " + (d / "state").string() + "\nRequestRoot " +
                   (d / "spool").string() + "\nTempDir " + (d / "spool/tmp").string() +
                   "\nAccessLog " + (d / "log/access_log").string() + "\nErrorLog " +
                   (d / "log/error_log").string() + "\nPageLog " + (d / "log/page_log").string() +
                   "\nSystemGroup root\n");
    // cups-pdf reads its settings only from /etc/cups, but per queue: this file serves this queue
    // alone and goes with the fixture.
    conf_ = fs::path("/etc/cups") / ("cups-pdf-" + queue_ + ".conf");
    // Out and AnonDirName both point at the out folder, so jobs from any user land where
    // wait_for_output looks.
    std::ofstream(conf_) << "Out " << (d / "out").string() << "\nAnonDirName "
                         << (d / "out").string() << "\n";
  }

  // Stops and reaps the daemon, removes the per-queue file from /etc/cups, and unsets CUPS_SERVER
  // so later code uses the default server again.
  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove(conf_, ignored);
    ::unsetenv("CUPS_SERVER");
  }

  // Empty on success, else why the print system is not running.
  std::string start() {
    // Opening the per-queue file for append fails early when /etc/cups is not writable.
    if (!std::ofstream(conf_, std::ios::app)) return "cannot write " + conf_.string();
    ::setenv("CUPS_SERVER", socket_.c_str(), 1);
    const std::string conf = (dir_ / "conf").string();
    std::string exe = kCupsd;
    // -f keeps cupsd in the foreground, so pid_ is the daemon itself and the destructor can signal
    // and reap it. -c and -s name the two config files.
    std::string f = "-f", c = "-c", s = "-s";
    std::string cupsd_conf = conf + "/cupsd.conf", files_conf = conf + "/cups-files.conf";
    char* argv[] = {exe.data(), f.data(),          c.data(), cupsd_conf.data(),
                    s.data(),   files_conf.data(), nullptr};
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv, environ) != 0) {
      pid_ = -1;
      return "cupsd could not be started";
    }
    // The daemon counts as ready once lpstat -r reports the scheduler running. If that takes more
    // than 30 seconds, the error log explains the failure.
    if (!wait_until(
            [] { return run_command("lpstat -r 2>&1").find("is running") != std::string::npos; },
            std::chrono::seconds(30))) {
      return "cupsd did not answer: " + read_file(dir_ / "log/error_log");
    }
    // -E enables the queue and lets it accept jobs, the device URI selects the cups-pdf backend,
    // and A4 is the default media. echo rc=$? appends lpadmin's exit status, so success can be
    // read from the text.
    const std::string added =
        run_command("lpadmin -p " + queue_ + " -E -v cups-pdf:/" + queue_ + " -P " +
                    kCupsPdfDriver + " -o media-default=iso_a4_210x297mm 2>&1; echo rc=$?");
    if (added.find("rc=0") == std::string::npos) return "lpadmin failed: " + added;
    return "";
  }

  const std::string& queue() const { return queue_; }
  fs::path out() const { return dir_ / "out"; }

  // Every job of the queue, finished or not.
  std::vector<std::pair<std::string, ipp_jstate_t>> jobs() const {
    cups_job_t* list = nullptr;
    // Passing 0 for myjobs lists every user's jobs, and CUPS_WHICHJOBS_ALL includes completed
    // ones.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue_.c_str(), 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::pair<std::string, ipp_jstate_t>> result;
    for (int i = 0; i < count; ++i) result.emplace_back(list[i].title, list[i].state);
    // Titles and states are copied into the result before the list is freed.
    cupsFreeJobs(count, list);
    return result;
  }

  // Waits until every job has ended, then answers the one PDF file the queue wrote.
  std::optional<fs::path> wait_for_output() const {
    // Jobs count as ended once every state is stopped or later in the IPP order (stopped,
    // canceled, aborted, completed). An empty list means no job has arrived yet.
    const bool ended = wait_until([&] {
      const auto all = jobs();
      if (all.empty()) return false;
      for (const auto& [title, state] : all) {
        if (state < IPP_JSTATE_STOPPED) return false;
      }
      return true;
    });
    if (!ended) return std::nullopt;
    // The first .pdf found in out is returned. clear() empties that folder before each test, so it
    // holds only the current test's files.
    for (const auto& entry : fs::directory_iterator(out())) {
      if (entry.path().extension() == ".pdf") return entry.path();
    }
    return std::nullopt;
  }

  // Forgets finished jobs and their files, so that the next test sees only its own.
  void clear() {
    // cancel -a -x cancels every job on the queue and purges finished ones, so jobs() starts from
    // none.
    run_command("cancel -a -x " + queue_ + " 2>/dev/null");
    for (const auto& entry : fs::directory_iterator(out())) fs::remove_all(entry.path());
  }

 private:
  TempDir dir_;
  std::string queue_;
  std::string socket_;
  fs::path conf_;
  pid_t pid_ = -1;
};

// One daemon is shared by the whole suite. SetUpTestSuite starts it or records why it could not,
// and SetUp skips each test when the tools are missing, fails it when startup failed, and clears
// the queue otherwise.
class CupsPrinting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(kCupsd) || !fs::exists(kCupsPdfBackend) || !fs::exists(kCupsPdfDriver)) {
      missing_ = "cupsd or the cups-pdf driver is not installed (tools/install-deps.sh)";
      return;
    }
    cups_ = new PrivateCups();
    failure_ = cups_->start();
  }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    if (!missing_.empty()) GTEST_SKIP() << missing_;
    ASSERT_EQ(failure_, "");
    cups_->clear();
  }

  struct Printed {
    std::vector<std::string> lines;
    int exit_code = -1;
    std::optional<fs::path> file;
  };

  // Runs the print worker on the job JSON and the document, collecting its lines and exit code. It
  // waits for the printed file only when the last line is a done event.
  static Printed print(const ordered_json& job, const std::string& document) {
    WorkerProcess worker;
    worker.send(job_stream(job.dump(), document));
    Printed printed;
    printed.exit_code = worker.finish(printed.lines);
    if (!printed.lines.empty() && parse_line(printed.lines.back())["event"] == "done") {
      printed.file = cups_->wait_for_output();
    }
    return printed;
  }

  // Created in SetUpTestSuite and deleted in TearDownTestSuite, and stays null when the tools are
  // missing.
  static inline PrivateCups* cups_ = nullptr;
  static inline std::string missing_;
  static inline std::string failure_;
};

TEST_F(CupsPrinting, CollatedCopiesArriveAsWholeSetsWithProgressForEverySheet) {
  ordered_json job = job_json(cups_->queue(), {2, 0});
  job["copies"] = 3;
  job["collate"] = true;
  const Printed printed = print(job, numbered_pdf(3));
  // Two pages times three copies make six sheets, each reported by a progress event, and a final
  // line follows, seven lines in all.
  ASSERT_EQ(printed.lines.size(), 7u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(parse_line(printed.lines[i]),
              json({{"event", "progress"}, {"done", i + 1}, {"total", 6}}));
  }
  EXPECT_EQ(printed.exit_code, 0);
  ASSERT_TRUE(printed.file.has_value());
  // The queue's pipeline turns text into outlines, so pages are told apart by their bars.
  EXPECT_EQ(page_bar_counts(*printed.file), (std::vector<int>{3, 1, 3, 1, 3, 1}));
}

TEST_F(CupsPrinting, UncollatedCopiesArrivePageByPage) {
  ordered_json job = job_json(cups_->queue(), {2, 0});
  job["copies"] = 3;
  job["collate"] = false;
  const Printed printed = print(job, numbered_pdf(3));
  ASSERT_TRUE(printed.file.has_value());
  // Uncollated output brings each page's three copies together.
  EXPECT_EQ(page_bar_counts(*printed.file), (std::vector<int>{3, 3, 3, 1, 1, 1}));
}

TEST_F(CupsPrinting, LandscapePageArrivesTurnedAndShrunkOnThePrintersA4) {
  // The single page is 792 by 612, wider than it is tall.
  const Printed printed =
      print(job_json(cups_->queue(), {0}), make_pdf({{792, 612, "Wide", true}}));
  ASSERT_TRUE(printed.file.has_value());
  // The queue's paper is A4 with no unprintable edge; see the file printer's test for the numbers.
  EXPECT_TRUE(ink_box_is(*printed.file, {.left = 0.2,
                                         .top = 0.75,
                                         .right = 8.07,
                                         .bottom = 5.84,
                                         .page_width = 8.27,
                                         .page_height = 11.69}));
}

// An empty docName must not leave the queue's job title empty; the program's name appears there
// instead.
TEST_F(CupsPrinting, EmptyDocumentNameNamesTheProgramInTheQueue) {
  ordered_json job = job_json(cups_->queue(), {0});
  job["docName"] = "";
  ASSERT_TRUE(print(job, numbered_pdf(1)).file.has_value());
  const auto jobs = cups_->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, "Korvia Viewer");
}

TEST_F(CupsPrinting, UnknownPrinterIsNotAvailable) {
  // A queue that does not exist yields a single failed event whose message quotes the queue name,
  // with exit code 1 and no wait for output.
  const Printed printed = print(job_json("no_such_queue", {0}), numbered_pdf(1));
  ASSERT_EQ(printed.lines.size(), 1u);
  EXPECT_EQ(parse_line(printed.lines[0]),
            json({{"event", "failed"},
                  {"message", "The printer \u201cno_such_queue\u201d is not available."}}));
  EXPECT_EQ(printed.exit_code, 1);
}

TEST_F(CupsPrinting, CancelWithdrawsTheJobFromTheQueue) {
  ordered_json job = job_json(cups_->queue(), {0, 1, 2});
  // This many copies keep the job running long enough for the cancel to arrive while it is still
  // in progress.
  job["copies"] = 100000;
  WorkerProcess worker;
  worker.send(job_stream(job.dump(), numbered_pdf(3)));
  // Waiting for the first output line makes sure the job has started before C is sent on the
  // worker's input.
  ASSERT_TRUE(worker.next_line().has_value());
  worker.send("C");
  std::vector<std::string> lines;
  // Cancelling is a normal end, with exit code 0 and a cancelled event as the last line.
  EXPECT_EQ(worker.finish(lines), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "{\"event\":\"cancelled\"}");
  // The queue shows the job as cancelled (or aborted), never as printed.
  EXPECT_TRUE(wait_until([&] {
    const auto jobs = cups_->jobs();
    return jobs.size() == 1 &&
           (jobs[0].second == IPP_JSTATE_CANCELED || jobs[0].second == IPP_JSTATE_ABORTED);
  }));
}

}  // namespace
}  // namespace korvia::testing
