#pragma once
// Helpers of the printing tests: small PDFs drawn with cairo, the print worker as a real child
// process on real pipes, and poppler's command-line readers for what arrives.

#include <cairo-pdf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace korvia::testing {

struct FixturePage {
  double width = 612;  // points
  double height = 792;
  std::string text;
  bool left_half_black = false;  // a mark that shows where the page's left side ended up
  int bars = 0;  // black bars down the left side, to tell pages apart after text is lost
};

inline cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int n) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
  return CAIRO_STATUS_SUCCESS;
}

inline std::string make_pdf(const std::vector<FixturePage>& pages) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_string, &bytes,
                                                                 pages[0].width, pages[0].height);
  cairo_t* cr = cairo_create(surface);
  for (const FixturePage& page : pages) {
    cairo_pdf_surface_set_size(surface, page.width, page.height);
    if (page.left_half_black) {
      cairo_rectangle(cr, 0, 0, page.width / 2, page.height);
      cairo_fill(cr);
    }
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    for (int bar = 0; bar < page.bars; ++bar) {
      cairo_rectangle(cr, 72, 200 + bar * 40, 144, 20);
      cairo_fill(cr);
    }
    // The text is light so that only the bars and the mark count as ink: white inside the black
    // half, light grey elsewhere.
    const double grey = page.left_half_black ? 1 : 0.75;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, page.left_half_black ? 10 : page.width / 2 + 10, 100);
    cairo_show_text(cr, page.text.c_str());
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return bytes;
}

// Pages "Page 1" … "Page n", US Letter upright.
inline std::string numbered_pdf(int count) {
  std::vector<FixturePage> pages;
  for (int i = 1; i <= count; ++i) {
    pages.push_back({612, 792, "Page " + std::to_string(i), false, i});
  }
  return make_pdf(pages);
}

// The job as the host writes it, with every key; tests change or drop keys.
inline nlohmann::ordered_json job_json(const std::string& device,
                                       std::vector<std::uint32_t> pages) {
  nlohmann::ordered_json job;
  job["renderer"] = "libpoppler-glib.so.8";
  job["device"] = device;
  job["devmode"] = nlohmann::json::array();
  job["pages"] = pages;
  job["copies"] = 1;
  job["collate"] = false;
  job["marginIn"] = 0.2;
  job["docName"] = "test job";
  job["password"] = nullptr;
  return job;
}

inline std::vector<std::uint8_t> text_bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

inline std::string le_bytes(std::uint64_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return bytes;
}

// Items 1–4 of the job stream.
inline std::string job_stream(const std::string& settings, const std::string& document) {
  return le_bytes(settings.size(), 4) + settings + le_bytes(document.size(), 8) + document;
}

class WorkerProcess {
 public:
  explicit WorkerProcess(const std::map<std::string, std::string>& env = {}) {
    int in_pipe[2];
    int out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text(*entry);
      const auto eq = text.find('=');
      if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
    }
    for (const auto& [key, value] : env) merged[key] = value;
    std::vector<std::string> env_text;
    for (const auto& [key, value] : merged) env_text.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : env_text) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::string exe = KORVIA_VIEWER_EXE;
    std::string flag = "--print-worker";
    char* argv[] = {exe.data(), flag.data(), nullptr};
    const int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    if (rc != 0) throw std::runtime_error("could not start the worker");
  }
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  ~WorkerProcess() {
    close_input();
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // False when the worker stopped reading (it may reject the job before taking all of it).
  bool send(const std::string& bytes) {
    sigset_t pipe_only, old;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
    std::size_t at = 0;
    bool ok = true;
    while (at < bytes.size()) {
      const ssize_t n = ::write(in_, bytes.data() + at, bytes.size() - at);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      at += static_cast<std::size_t>(n);
    }
    if (!ok) {
      const timespec none{0, 0};
      sigtimedwait(&pipe_only, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return ok;
  }

  void close_input() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // The next output line, or nothing at the end of the output (or after a minute of silence).
  std::optional<std::string> next_line() {
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd waiting{out_, POLLIN, 0};
      if (::poll(&waiting, 1, 60000) <= 0) return std::nullopt;
      char chunk[8192];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Every remaining line, then the exit code.
  int finish(std::vector<std::string>& lines) {
    while (auto line = next_line()) lines.push_back(*line);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

inline nlohmann::json parse_line(const std::string& line) { return nlohmann::json::parse(line); }

inline std::string run_command(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
  ::pclose(pipe);
  return output;
}

// The text of each page of a PDF file, as poppler's pdftotext reads it, trimmed.
inline std::vector<std::string> page_texts(const std::filesystem::path& pdf) {
  const std::string text = run_command("pdftotext -q '" + pdf.string() + "' -");
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1) {
    std::string page = text.substr(start, end - start);
    const auto first = page.find_first_not_of(" \n\r\t");
    const auto last = page.find_last_not_of(" \n\r\t");
    pages.push_back(first == std::string::npos ? "" : page.substr(first, last - first + 1));
  }
  return pages;
}

inline int pdf_page_count(const std::filesystem::path& pdf) {
  const std::string info = run_command("pdfinfo '" + pdf.string() + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::stoi(info.substr(at + 6));
}

// Reads a binary PGM ("P5 w h 255" and the pixels) from pdftoppm.
struct Gray {
  int width = 0, height = 0;
  std::string pixels;
  bool dark(int x, int y) const {
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 64;
  }
};

inline std::optional<Gray> render_page(const std::filesystem::path& pdf, int page, int dpi) {
  const std::string image =
      run_command("pdftoppm -q -gray -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
                  " -l " + std::to_string(page) + " '" + pdf.string() + "'");
  Gray gray;
  int max = 0, consumed = 0;
  if (std::sscanf(image.c_str(), "P5 %d %d %d%n", &gray.width, &gray.height, &max, &consumed) !=
      3) {
    return std::nullopt;
  }
  const std::size_t offset = static_cast<std::size_t>(consumed) + 1;
  const std::size_t count = static_cast<std::size_t>(gray.width) * gray.height;
  if (image.size() < offset + count) return std::nullopt;
  gray.pixels = image.substr(offset, count);
  return gray;
}

// The number of bars on each page (the page number of a numbered_pdf page), by counting the runs
// of rows that hold ink.
inline std::vector<int> page_bar_counts(const std::filesystem::path& pdf) {
  std::vector<int> counts;
  const int pages = pdf_page_count(pdf);
  for (int page = 1; page <= pages; ++page) {
    const auto gray = render_page(pdf, page, 50);
    if (!gray) return {};
    int runs = 0;
    bool inside = false;
    for (int y = 0; y < gray->height; ++y) {
      bool ink = false;
      for (int x = 0; x < gray->width && !ink; ++x) ink = gray->dark(x, y);
      if (ink && !inside) ++runs;
      inside = ink;
    }
    counts.push_back(runs);
  }
  return counts;
}

// Bounding box, in inches from the page's top-left corner, of the dark pixels of page 1 rendered at
// 50 dpi, and the page's size in inches.
struct InkBox {
  double left = 0, top = 0, right = 0, bottom = 0;
  double page_width = 0, page_height = 0;
};

inline std::optional<InkBox> ink_box(const std::filesystem::path& pdf) {
  constexpr int dpi = 50;
  const auto gray = render_page(pdf, 1, dpi);
  if (!gray) return std::nullopt;
  int left = gray->width, top = gray->height, right = -1, bottom = -1;
  for (int y = 0; y < gray->height; ++y) {
    for (int x = 0; x < gray->width; ++x) {
      if (gray->dark(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  if (right < 0) return std::nullopt;
  const auto inches = [](int pixels) { return static_cast<double>(pixels) / dpi; };
  return InkBox{inches(left),       inches(top),         inches(right + 1),
                inches(bottom + 1), inches(gray->width), inches(gray->height)};
}

// Whether page 1 of `pdf` has its ink where `want` says, each edge and the paper within 0.05 in
// (a pixel at 50 dpi and rounding).
inline ::testing::AssertionResult ink_box_is(const std::filesystem::path& pdf, const InkBox& want) {
  const auto ink = ink_box(pdf);
  if (!ink) return ::testing::AssertionFailure() << "no ink on page 1 of " << pdf;
  const double got[] = {ink->left,   ink->top,        ink->right,
                        ink->bottom, ink->page_width, ink->page_height};
  const double wanted[] = {want.left,   want.top,        want.right,
                           want.bottom, want.page_width, want.page_height};
  for (std::size_t i = 0; i < std::size(got); ++i) {
    if (std::abs(got[i] - wanted[i]) > 0.05) {
      return ::testing::AssertionFailure()
             << "ink left/top/right/bottom " << ink->left << " " << ink->top << " " << ink->right
             << " " << ink->bottom << " on " << ink->page_width << " x " << ink->page_height
             << " in; wanted " << want.left << " " << want.top << " " << want.right << " "
             << want.bottom << " on " << want.page_width << " x " << want.page_height;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace korvia::testing
