// The host's side of a native print: the worker started, fed and watched, cancel and watchdog.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>
#include <thread>

#include "commands/print/print_jobs.hpp"
#include "print_fixtures.hpp"
#include "printing/poppler_library.hpp"
#include "temp_dir.hpp"

namespace korvia::commands::print {
namespace {

using korvia::testing::TempDir;
using printing::Job;
using printing::ProgressEvent;

// Builds a job for the poppler renderer on the "Print to File" device, whose devmode carries
// key-file settings that send the output to out.pdf inside the temp dir, so each test can read
// back what was printed; pages are zero-based indices and copies are collated.
Job file_job(const TempDir& dir, std::vector<std::uint32_t> pages, std::uint32_t copies) {
  Job job;
  job.renderer = printing::kPopplerLibrary;
  job.device = "Print to File";
  const std::string settings = "[Print Settings]\noutput-uri=file://" + (dir / "out.pdf").string() +
                               "\n[Page Setup]\nWidth=210\nHeight=297\n";
  job.devmode.assign(settings.begin(), settings.end());
  job.pages = std::move(pages);
  job.copies = copies;
  job.collate = true;
  job.margin_in = 0.2;
  job.doc_name = "host test";
  return job;
}

// The document as the worker receives it: numbered_pdf pages reading "Page 1" to "Page n", which
// page_texts can later tell apart.
std::vector<std::uint8_t> pdf_bytes(int pages) {
  const std::string pdf = korvia::testing::numbered_pdf(pages);
  return {pdf.begin(), pdf.end()};
}

// A stand-in worker: a shell script that does `body`.
std::string fake_worker(const TempDir& dir, const std::string& body) {
  // The script stands in for the worker executable and gets mode 0755 so run_worker can start it;
  // its body decides how it exits or behaves.
  const auto path = dir / "fake-worker";
  korvia::testing::write_file(path, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path.string();
}

// Pages {1, 0} with two collated copies make four sheets, so progress runs 1/4 to 4/4 and the file
// holds Page 2, Page 1, Page 2, Page 1; afterwards no worker is left registered as running.
TEST(NativePrintRun, PrintsAndForwardsEveryProgressLine) {
  TempDir dir;
  PrintJobs jobs;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
  const std::string outcome = run_worker(
      KORVIA_VIEWER_EXE, file_job(dir, {1, 0}, 2), pdf_bytes(2), jobs,
      [&](const ProgressEvent& event) { progress.emplace_back(event.done, event.total); });
  EXPECT_EQ(outcome, "done");
  EXPECT_EQ(progress,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
  EXPECT_EQ(korvia::testing::page_texts(dir / "out.pdf"),
            (std::vector<std::string>{"Page 2", "Page 1", "Page 2", "Page 1"}));
  EXPECT_FALSE(jobs.take_running().has_value());
}

// Index 7 is outside a two-page document, and the worker's own message comes back as the exception
// text.
TEST(NativePrintRun, WorkerFailureBecomesTheError) {
  TempDir dir;
  PrintJobs jobs;
  try {
    run_worker(KORVIA_VIEWER_EXE, file_job(dir, {7}, 1), pdf_bytes(2), jobs, [](auto&) {});
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "There are no pages to print.");
  }
}

// The script prints nothing and exits with 26, which the message shows in hex as 0x1a.
TEST(NativePrintRun, WorkerThatDiesSilentlyReportsItsExitCodeInHex) {
  TempDir dir;
  PrintJobs jobs;
  try {
    run_worker(fake_worker(dir, "exit 26"), file_job(dir, {0}, 1), pdf_bytes(1), jobs,
               [](auto&) {});
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The print worker stopped unexpectedly (code 0x1a).");
  }
}

TEST(NativePrintRun, MissingExecutableCannotBeStarted) {
  TempDir dir;
  PrintJobs jobs;
  try {
    run_worker((dir / "missing").string(), file_job(dir, {0}, 1), pdf_bytes(1), jobs, [](auto&) {});
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    // Only the prefix is checked, since the test does not fix what follows it.
    EXPECT_EQ(std::string(e.what()).rfind("The print worker could not be started: ", 0), 0u)
        << e.what();
  }
}

TEST(NativePrintRun, OversizedSettingsAreRefusedWithoutLeavingTheWorkerWaiting) {
  TempDir dir;
  PrintJobs jobs;
  Job job = file_job(dir, {0}, 1);
  // The document name alone is kMaxSettingsLength characters, so with the other fields the written
  // settings exceed the limit and run_worker throws.
  job.doc_name.assign(printing::kMaxSettingsLength, 'x');
  try {
    run_worker(KORVIA_VIEWER_EXE, job, pdf_bytes(1), jobs, [](auto&) {});
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "print settings too large");
  }
}

TEST(NativePrintRun, CancelDuringTheRunEndsItAsCancelled) {
  TempDir dir;
  PrintJobs jobs;
  std::promise<void> first_sheet;
  bool signalled = false;
  // A hundred thousand copies keep the worker busy long enough for the cancel to land mid-run; the
  // flag sets the promise only once, because a second set_value would throw.
  auto run = std::async(std::launch::async, [&] {
    return run_worker(KORVIA_VIEWER_EXE, file_job(dir, {0, 1}, 100000), pdf_bytes(2), jobs,
                      [&](const ProgressEvent&) {
                        if (!signalled) first_sheet.set_value();
                        signalled = true;
                      });
  });
  first_sheet.get_future().wait();
  cancel_print(jobs);
  EXPECT_EQ(run.get(), "cancelled");
  // A cancelled run leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf"));
}

TEST(NativePrintRun, WorkerIgnoringTheCancelIsKilledAfterTheLimit) {
  TempDir dir;
  PrintJobs jobs;
  // The script ignores SIGTERM and then sleeps for a minute, far past the 500 ms limit given to
  // cancel_print.
  const std::string stubborn = fake_worker(dir, "trap '' TERM\nexec sleep 60");
  auto run = std::async(std::launch::async, [&] {
    return run_worker(stubborn, file_job(dir, {0}, 1), pdf_bytes(1), jobs, [](auto&) {});
  });
  // The run registers its worker before writing; wait for that, then cancel.
  std::optional<RunningWorker> running;
  while (!(running = jobs.take_running())) std::this_thread::yield();
  // take_running removed the record, so it is put back before cancel_print, which would otherwise
  // find no worker to stop.
  jobs.set_running(*running);
  cancel_print(jobs, std::chrono::milliseconds(500));
  try {
    run.get();
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    // 0x89 is 137, that is 128 plus signal 9.
    EXPECT_STREQ(e.what(), "The print worker stopped unexpectedly (code 0x89).");  // SIGKILL
  }
}

// Cancelling with nothing running must not throw, and a queued job is dropped.
TEST(NativePrintCancel, DiscardsThePendingJobAndIsHarmlessWhenIdle) {
  PrintJobs jobs;
  cancel_print(jobs);
  jobs.set_pending(Job{});
  cancel_print(jobs);
  EXPECT_FALSE(jobs.take_pending().has_value());
}

}  // namespace
}  // namespace korvia::commands::print
