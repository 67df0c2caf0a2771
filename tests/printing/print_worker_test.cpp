// The print worker as the host runs it: the real executable in its worker mode, on real pipes.

#include <gtest/gtest.h>

#include "print_fixtures.hpp"
#include "temp_dir.hpp"

namespace korvia::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Key-file text of GTK's file printer, writing to `target` on A4.
std::string print_to_file_settings(const std::filesystem::path& target, bool landscape = false) {
  // The page setup's own margins are zero, so the only margin the worker applies in these tests is
  // the job's marginIn. The landscape flag changes only the Orientation entry; Width and Height
  // stay 210 × 297 mm.
  return "[Print Settings]\noutput-uri=file://" + target.string() +
         "\noutput-file-format=pdf\n\n[Page Setup]\nName=iso_a4\nWidth=210\nHeight=297\n"
         "MarginTop=0\nMarginBottom=0\nMarginLeft=0\nMarginRight=0\nOrientation=" +
         (landscape ? "landscape" : "portrait") + "\n";
}

// Points the CUPS client at a socket path inside the temporary folder that nothing creates. A
// failure case therefore never reaches whatever print server the machine has, and an unknown
// printer name fails in the same way everywhere.
std::map<std::string, std::string> no_print_server(const TempDir& dir) {
  return {{"CUPS_SERVER", (dir / "no-server.sock").string()}};
}

// Holds what one worker run produced. Each line is one JSON object the worker wrote, and exit_code
// stays -1 until finish fills it. Both accessors read only the final line and give "" when there
// are no lines or the key is absent.
struct Outcome {
  std::vector<std::string> lines;
  int exit_code = -1;
  std::string last_message() const {
    return lines.empty() ? "" : parse_line(lines.back()).value("message", "");
  }
  std::string last_event() const {
    return lines.empty() ? "" : parse_line(lines.back()).value("event", "");
  }
};

// Sends `input`; the input stays open (as the host keeps it) unless `close_after` is set.
Outcome run_worker(const std::string& input, bool close_after,
                   const std::map<std::string, std::string>& env = {}) {
  // The extra environment is handed to the child process only; the test's own environment is left
  // as it is.
  WorkerProcess worker(env);
  worker.send(input);
  // Closing the input gives the worker end-of-stream. The bad-job rows need this, because a
  // truncated stream can only be seen as cut short once nothing more can arrive.
  if (close_after) worker.close_input();
  Outcome outcome;
  // A worker that waits for more input than it was given would hang here; every case below either
  // got all it needs or had its input closed.
  outcome.exit_code = worker.finish(outcome.lines);
  return outcome;
}

// One malformed-stream row. Its name becomes the test-name suffix, and detail is the text expected
// after the "Bad print job: " prefix.
struct BadJobCase {
  const char* name;
  std::string input;
  std::string detail;
  bool exact = true;  // false: the detail is part of the parser's message, whose wording is its own
};

std::vector<BadJobCase> bad_job_cases() {
  // A valid settings document, so that the rows built from it get past the settings and fail at a
  // later field. Each copy below breaks exactly one key.
  const std::string good = job_json("printer", {0}).dump();
  ordered_json no_device = job_json("printer", {0});
  no_device.erase("device");
  ordered_json bad_copies = job_json("printer", {0});
  bad_copies["copies"] = -1;
  ordered_json null_margin = job_json("printer", {0});
  null_margin["marginIn"] = nullptr;
  // The stream is a 4-byte little-endian settings length, the settings JSON, an 8-byte
  // little-endian document length, then the document. The rows cover these cases: 16777217 is one
  // byte over the 16 MiB the failure test shows is accepted; a 100-byte claim is followed by 11
  // bytes; 2 bytes arrive where 8 are needed; a 1000-byte claim is followed by 4 bytes; 4294967297
  // is 2^32 + 1.
  return {
      {"settings_too_large", le_bytes(16777217, 4), "print settings too large"},
      {"nothing_sent", "", "print job cut short"},
      {"cut_short_in_settings", le_bytes(100, 4) + "{\"renderer\"", "print job cut short"},
      {"cut_short_before_document_length", le_bytes(good.size(), 4) + good + "\x01\x02",
       "print job cut short"},
      {"cut_short_in_document", le_bytes(good.size(), 4) + good + le_bytes(1000, 8) + "%PDF",
       "print job cut short"},
      {"missing_key", job_stream(no_device.dump(), "%PDF"), "missing key \"device\""},
      {"mistyped_key", job_stream(bad_copies.dump(), "%PDF"),
       "\"copies\" must be an unsigned 32-bit integer"},
      {"margin_not_finite", job_stream(null_margin.dump(), "%PDF"),
       "\"marginIn\" must be a number"},
      {"document_too_large", le_bytes(good.size(), 4) + good + le_bytes(4294967297ull, 8),
       "document too large"},
      {"settings_not_json", job_stream("{\"renderer\" 1}", "%PDF"), "at line 1, column 13", false},
  };
}

class BadPrintJob : public ::testing::TestWithParam<BadJobCase> {};

// A malformed stream must produce exactly one line and exit code 2. The failure cases below, where
// the stream itself was well formed, use exit code 1 instead.
TEST_P(BadPrintJob, EndsWithTheDetailAndExitCode2) {
  const BadJobCase& c = GetParam();
  const Outcome outcome = run_worker(c.input, true);
  ASSERT_EQ(outcome.lines.size(), 1u);
  if (c.exact) {
    EXPECT_EQ(parse_line(outcome.lines[0]),
              json({{"event", "failed"}, {"message", "Bad print job: " + c.detail}}));
  } else {
    EXPECT_EQ(outcome.last_event(), "failed");
    const std::string message = outcome.last_message();
    // rfind with position 0 only looks for a match at the start, so this is a starts-with check.
    EXPECT_EQ(message.rfind("Bad print job: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.detail), std::string::npos) << message;
  }
  EXPECT_EQ(outcome.exit_code, 2);
}

// gtest appends each row's name to the test name, so every name has to be unique and may use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BadPrintJob, ::testing::ValuesIn(bad_job_cases()),
                         [](const auto& info) { return info.param.name; });

// The job and the document are built from the test's own TempDir. This lets a row put its output
// and its encrypted input inside a folder that is removed after the test.
struct FailureCase {
  const char* name;
  std::function<ordered_json(const TempDir&)> job;
  std::function<std::string(const TempDir&)> document;
  std::string message;            // a prefix for loader errors, whose text is the system's
  std::size_t settings_size = 0;  // when set, the settings are padded with spaces to this length
};

// qpdf sets "secret" as both the user password and the owner password, with a 256-bit key. The
// two-page source lets the right-password test pick index 1 and expect "Page 2".
std::string encrypted_pdf(const TempDir& dir) {
  write_file(dir / "plain.pdf", numbered_pdf(2));
  run_command("qpdf --encrypt secret secret 256 -- '" + (dir / "plain.pdf").string() + "' '" +
              (dir / "locked.pdf").string() + "'");
  return read_file(dir / "locked.pdf");
}

std::vector<FailureCase> failure_cases() {
  const auto three_pages = [](const TempDir&) { return numbered_pdf(3); };
  const auto to_file = [](const TempDir& dir, std::vector<std::uint32_t> pages) {
    ordered_json job = job_json("Print to File", std::move(pages));
    job["devmode"] = text_bytes(print_to_file_settings(dir / "out.pdf"));
    return job;
  };
  const auto no_renderer = [](const TempDir&) {
    ordered_json job = job_json("printer", {0});
    // A path that cannot exist, so loading the renderer fails. The expected message quotes this
    // exact path.
    job["renderer"] = "/nonexistent/libpoppler-glib.so.8";
    return job;
  };
  return {
      {"no_renderer", no_renderer, three_pages,
       "Poppler could not be loaded: /nonexistent/libpoppler-glib.so.8"},
      // The largest settings allowed are read in full: the job gets as far as the renderer.
      {"settings_of_exactly_16MiB", no_renderer, three_pages,
       "Poppler could not be loaded: ", 16777216},
      {"renderer_without_the_functions",
       [](const TempDir&) {
         ordered_json job = job_json("printer", {0});
         // This library loads but does not export what the worker looks up. The message is
         // therefore checked only up to the loader prefix.
         job["renderer"] = "libcups.so.2";
         return job;
       },
       three_pages, "Poppler could not be loaded: "},
      {"wrong_password",
       [](const TempDir&) {
         ordered_json job = job_json("printer", {0});
         job["password"] = "wrong";
         return job;
       },
       encrypted_pdf, "The document's password was not accepted."},
      {"password_missing", [](const TempDir&) { return job_json("printer", {0}); }, encrypted_pdf,
       "The document's password was not accepted."},
      {"not_a_pdf", [](const TempDir&) { return job_json("printer", {0}); },
       [](const TempDir&) { return std::string("this is not a PDF file"); },
       "The document could not be read for printing."},
      {"no_requested_page",
       [](const TempDir&) {
         // Both indices lie past the last index (2) of the three-page document. Every requested
         // page is dropped, and nothing is left to print.
         return job_json("printer", {99, 3});
       },
       three_pages, "There are no pages to print."},
      {"unknown_printer", [](const TempDir&) { return job_json("nope", {0}); }, three_pages,
       "The printer \u201cnope\u201d is not available."},
      {"file_in_missing_folder",
       [to_file](const TempDir& dir) {
         ordered_json job = to_file(dir, {0});
         // Keeps the file printer but points it into a folder that is never created, so the output
         // file cannot be opened.
         job["devmode"] = text_bytes(print_to_file_settings(dir.path() / "missing" / "out.pdf"));
         return job;
       },
       three_pages, "The printer did not accept the job."},
  };
}

class PrintWorkerFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PrintWorkerFailure, EndsWithTheMessageAndExitCode1) {
  const FailureCase& c = GetParam();
  TempDir dir;
  std::string settings = c.job(dir).dump();
  if (c.settings_size != 0) settings.resize(c.settings_size, ' ');  // whitespace may follow
  const Outcome outcome =
      run_worker(job_stream(settings, c.document(dir)), false, no_print_server(dir));
  ASSERT_EQ(outcome.lines.size(), 1u);
  EXPECT_EQ(outcome.last_event(), "failed");
  // Only a prefix is compared, because loader errors end in text that comes from the system.
  EXPECT_EQ(outcome.last_message().rfind(c.message, 0), 0u) << outcome.last_message();
  EXPECT_EQ(outcome.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, PrintWorkerFailure, ::testing::ValuesIn(failure_cases()),
                         [](const auto& info) { return info.param.name; });

// pages holds zero-based indices into the three-page document. sheets lists the text of each
// output page in order, so {2, 0} expects "Page 3" before "Page 1".
struct FileJobCase {
  const char* name;
  std::vector<std::uint32_t> pages;
  std::uint32_t copies;
  bool collate;
  std::vector<std::string> sheets;
};

class PrintToFile : public ::testing::TestWithParam<FileJobCase> {};

TEST_P(PrintToFile, WritesTheSheetsInOrderWithProgressForEach) {
  const FileJobCase& c = GetParam();
  TempDir dir;
  ordered_json job = job_json("Print to File", c.pages);
  // Dropping the key checks that a job without a password is still accepted.
  job.erase("password");  // optional key
  job["copies"] = c.copies;
  job["collate"] = c.collate;
  job["devmode"] = text_bytes(print_to_file_settings(dir / "out.pdf"));

  const Outcome outcome = run_worker(job_stream(job.dump(), numbered_pdf(3)), false);
  ASSERT_FALSE(outcome.lines.empty());
  const std::size_t total = c.sheets.size();
  // One progress line is expected per printed sheet, plus the final done line.
  ASSERT_EQ(outcome.lines.size(), total + 1);
  for (std::size_t i = 0; i < total; ++i) {
    // done counts from 1 up to total, and total is the same in every line. For six sheets that is
    // 1/6 up to 6/6.
    EXPECT_EQ(parse_line(outcome.lines[i]),
              json({{"event", "progress"}, {"done", i + 1}, {"total", total}}));
  }
  // Compared as raw text, so the final line must have this exact serialization, with no spaces.
  EXPECT_EQ(outcome.lines.back(), "{\"event\":\"done\"}");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(page_texts(dir / "out.pdf"), c.sheets);
}

// Traces: with collation, {2, 0} × 3 repeats the whole set (3,1,3,1,3,1); without it, each page is
// repeated (3,3,3,1,1,1). Zero copies prints once, a repeated index prints twice, and index 99 is
// skipped while the job still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Orders, PrintToFile,
    ::testing::Values(FileJobCase{"collated",
                                  {2, 0},
                                  3,
                                  true,
                                  {"Page 3", "Page 1", "Page 3", "Page 1", "Page 3", "Page 1"}},
                      FileJobCase{"uncollated",
                                  {2, 0},
                                  3,
                                  false,
                                  {"Page 3", "Page 3", "Page 3", "Page 1", "Page 1", "Page 1"}},
                      FileJobCase{"no_copies_is_one", {1, 1}, 0, false, {"Page 2", "Page 2"}},
                      FileJobCase{"missing_pages_dropped", {0, 99}, 1, false, {"Page 1"}}),
    [](const auto& info) { return info.param.name; });

TEST(PrintWorker, RightPasswordOpensAnEncryptedDocument) {
  TempDir dir;
  ordered_json job = job_json("Print to File", {1});
  job["password"] = "secret";
  job["devmode"] = text_bytes(print_to_file_settings(dir / "out.pdf"));
  const Outcome outcome = run_worker(job_stream(job.dump(), encrypted_pdf(dir)), false);
  EXPECT_EQ(outcome.last_event(), "done");
  EXPECT_EQ(page_texts(dir / "out.pdf"), std::vector<std::string>{"Page 2"});
}

TEST(PrintWorker, LandscapePageOnPortraitPaperIsTurnedClockwiseAndShrunk) {
  TempDir dir;
  ordered_json job = job_json("Print to File", {0});
  job["devmode"] = text_bytes(print_to_file_settings(dir / "out.pdf"));
  // 792 × 612 points at 72 points per inch is the 11 × 8.5 in page the comment below uses.
  const std::string landscape = make_pdf({{792, 612, "Wide", true}});
  ASSERT_EQ(run_worker(job_stream(job.dump(), landscape), false).last_event(), "done");

  // A4 is 8.27 × 11.69 in; the 0.2 in margin leaves 7.87 × 11.29 in. The 11 × 8.5 in page turned
  // upright is 8.5 × 11 in, shrunk by 7.87 / 8.5 to 7.87 × 10.18 in and centred, so it spans
  // 0.75 to 10.94 in from the top. Its black left half ends up on top: 7.87 × 5.09 in.
  EXPECT_TRUE(ink_box_is(dir / "out.pdf", {.left = 0.2,
                                           .top = 0.75,
                                           .right = 8.07,
                                           .bottom = 5.84,
                                           .page_width = 8.27,
                                           .page_height = 11.69}));
}

TEST(PrintWorker, LandscapePaperKeepsALandscapePageUpright) {
  TempDir dir;
  ordered_json job = job_json("Print to File", {0});
  // With no margin, the page's height can fill the whole 8.27 in of the paper, which the box below
  // expects.
  job["marginIn"] = 0;
  job["devmode"] = text_bytes(print_to_file_settings(dir / "out.pdf", true));
  const std::string landscape = make_pdf({{792, 612, "Wide", true}});
  ASSERT_EQ(run_worker(job_stream(job.dump(), landscape), false).last_event(), "done");

  // 11 × 8.5 in on 11.69 × 8.27 in: shrunk by 8.27 / 8.5 to 10.70 × 8.27 in, centred across
  // (0.49 in each side); the black half covers its left 5.35 in.
  EXPECT_TRUE(ink_box_is(dir / "out.pdf", {.left = 0.49,
                                           .top = 0,
                                           .right = 5.84,
                                           .bottom = 8.27,
                                           .page_width = 11.69,
                                           .page_height = 8.27}));
}

// A long job: cancelled as soon as the first sheet is reported.
void cancel_after_first_sheet(bool by_byte) {
  TempDir dir;
  ordered_json job = job_json("Print to File", {0, 1, 2});
  // Three pages × 100000 copies is 300000 sheets, far more than a test could wait for. A line
  // count below that bound therefore shows that the job stopped early.
  job["copies"] = 100000;
  job["devmode"] = text_bytes(print_to_file_settings(dir / "out.pdf"));
  WorkerProcess worker;
  worker.send(job_stream(job.dump(), numbered_pdf(3)));
  const auto first = worker.next_line();
  ASSERT_TRUE(first.has_value());
  // The first line must be the first progress report. Cancelling only after it arrives shows that
  // printing had started.
  EXPECT_EQ(parse_line(*first).value("done", 0), 1);
  if (by_byte) {
    worker.send("C");
  } else {
    worker.close_input();
  }
  std::vector<std::string> lines;
  // A cancelled job still exits with 0, and its last line reports the cancellation.
  EXPECT_EQ(worker.finish(lines), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "{\"event\":\"cancelled\"}");
  EXPECT_LT(lines.size(), 300000u);
  // Nothing is left behind: no output file, no temporary sibling.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(PrintWorker, CancelByteStopsBeforeTheNextSheet) { cancel_after_first_sheet(true); }

TEST(PrintWorker, ClosedInputCancelsLikeTheByte) { cancel_after_first_sheet(false); }

}  // namespace
}  // namespace korvia::testing
