/*
 * Runs one print job in its own process: it reads the job from `in_fd`, watches that same
 * descriptor for a cancel signal, opens the received PDF bytes with the loaded Poppler library,
 * and renders each sheet through cairo into a PDF stream. The stream goes to a PrintOutput, which
 * is either a CUPS job or a file. Worker::run loads Poppler, run_with opens the document and
 * filters the pages, and print_sheets drives the output. After each sheet a progress line goes to
 * `out_fd`, and the final outcome is written as the last line. Every exit path except a finished
 * job withdraws the output.
 */
#include "printing/print_worker.hpp"

#include <cairo-pdf.h>
#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "printing/page_selection.hpp"
#include "printing/placement.hpp"
#include "printing/poppler_library.hpp"
#include "printing/print_job.hpp"
#include "printing/print_output.hpp"
#include "printing/sheet_settings.hpp"

namespace korvia::printing {
namespace {

constexpr const char* kDefaultJobName = "Korvia Viewer";

// Each event is one JSON text followed by a newline, so the host can split the stream on newlines.
// A failed write is swallowed, so a host that has closed the pipe cannot stop the job.
void send_event(int fd, const Event& event) {
  const std::string line = serialize_event(event) + "\n";
  try {
    write_all(fd, line.data(), line.size());
  } catch (const std::exception&) {
    // The host is gone or stopped listening; the job goes on regardless.
  }
}

// One blocking read of a byte: a byte, the end of input and a read error all mean cancel.
std::shared_ptr<std::atomic<bool>> start_cancel_listener(int in_fd) {
  // The flag is shared so that the detached thread and the Worker can both hold it, whichever of
  // them ends first.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  std::thread([in_fd, cancelled] {
    char byte;
    // Only an interrupted read is retried; any other result, including a byte, end of input or an
    // error, ends the wait.
    while (::read(in_fd, &byte, 1) < 0 && errno == EINTR) {
    }
    cancelled->store(true);
  }).detach();
  return cancelled;
}

// Holding a GObject through a void pointer lets one deleter serve documents, pages and streams.
// unique_ptr calls the deleter only for a non-null pointer, so a failed lookup needs no special
// case.
struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using ObjectPtr = std::unique_ptr<void, GObjectUnref>;

struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// Known Poppler codes get a fixed message. Anything else includes its code: an error from another
// domain with code 5 reads "(error 5)", and a missing error reads "(error -1)".
std::string open_failure(const GError* error, GQuark poppler_domain) {
  // PopplerError: 0 invalid, 1 encrypted, 2 open file, 3 bad catalog, 4 damaged.
  if (error != nullptr && error->domain == poppler_domain) {
    switch (error->code) {
      case 1:
        return "The document's password was not accepted.";
      case 0:
      case 2:
      case 3:
      case 4:
        return "The document could not be read for printing.";
      default:
        break;
    }
  }
  const int code = error != nullptr ? error->code : -1;
  return "The document could not be opened for printing (error " + std::to_string(code) + ").";
}

// `failed` only ever goes from false to true. After that, every later cairo write is refused and
// `output` is never called again.
struct StreamTarget {
  PrintOutput* output = nullptr;
  bool failed = false;
};

// This is cairo's stream callback. Returning a write error puts the surface, and the context
// drawing on it, into an error status, which print_sheets checks after each sheet.
cairo_status_t write_to_output(void* closure, const unsigned char* data, unsigned int length) {
  auto* target = static_cast<StreamTarget*>(closure);
  if (target->failed || !target->output->write(data, length)) {
    target->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Draws `page` into the placement's box; coordinates of the cairo context are points on the paper.
void draw_page(const PopplerLibrary& poppler, void* page, double page_width, double page_height,
               const Placement& placement, const DeviceCaps& caps, cairo_t* cairo) {
  // Placement and caps are in device pixels, while the PDF surface works in points. For example, x
  // = 300 plus offset 0 at 600 dpi gives 300 × 72 / 600 = 36 points.
  const double to_points = 72.0 / caps.dpi_x;
  const double to_points_y = 72.0 / caps.dpi_y;
  const double x = (placement.x + caps.offset_x) * to_points;
  const double y = (placement.y + caps.offset_y) * to_points_y;
  const double width = placement.width * to_points;
  const double height = placement.height * to_points_y;

  // Saving and restoring confines the clip and the transform to this page, so the next sheet
  // starts from an untouched context.
  cairo_save(cairo);
  cairo_rectangle(cairo, x, y, width, height);
  cairo_clip(cairo);
  if (placement.rotate) {
    // For a rotated page, the origin moves to the box's top-right corner, and a quarter turn sends
    // the page's x axis down the box. That is why the page width is scaled to the box height: a
    // 600×800 page in a 400×300 box scales by 300/600 and 400/800, which is 0.5 both ways.
    cairo_translate(cairo, x + width, y);
    cairo_rotate(cairo, M_PI / 2);
    cairo_scale(cairo, height / page_width, width / page_height);
  } else {
    cairo_translate(cairo, x, y);
    cairo_scale(cairo, width / page_width, height / page_height);
  }
  poppler.page_render_for_printing(page, cairo);
  cairo_restore(cairo);
}

class Worker {
 public:
  // The Worker keeps references to the received job and its bytes, so `received` must outlive it.
  // In run_print_worker, the Worker is a temporary inside the same statement.
  Worker(ReceivedJob& received, int out_fd, std::shared_ptr<std::atomic<bool>> cancelled)
      : job_(received.job),
        document_(received.document),
        out_fd_(out_fd),
        cancelled_(std::move(cancelled)) {}

  Event run() {
    std::unique_ptr<PopplerLibrary> poppler;
    try {
      poppler = std::make_unique<PopplerLibrary>(job_.renderer);
    } catch (const std::exception& e) {
      return FailedEvent{std::string("Poppler could not be loaded: ") + e.what()};
    }
    return run_with(*poppler);
  }

 private:
  Event run_with(const PopplerLibrary& poppler) {
    // The stream reads the received bytes in place: the document is held in memory once.
    GBytes* raw_bytes = g_bytes_new_static(document_.data(), document_.size());
    ObjectPtr stream(g_memory_input_stream_new_from_bytes(raw_bytes));
    g_bytes_unref(raw_bytes);
    GError* error = nullptr;
    ObjectPtr document(poppler.document_new_from_stream(
        G_INPUT_STREAM(stream.get()), static_cast<goffset>(document_.size()),
        job_.password ? job_.password->c_str() : nullptr, nullptr, &error));
    if (!document) {
      std::string message = open_failure(error, poppler.error_quark());
      if (error != nullptr) g_error_free(error);
      return FailedEvent{message};
    }
    // An error can be set even when a document came back, so it is freed on this path too.
    if (error != nullptr) g_error_free(error);

    // A negative page count is treated as zero, which drops every requested page. Requested
    // indices at or past the count are skipped and duplicates are kept: with 3 pages, {0, 5, 2, 2}
    // becomes {0, 2, 2}.
    const int count = std::max(poppler.document_get_n_pages(document.get()), 0);
    std::vector<std::uint32_t> pages;
    for (std::uint32_t page : job_.pages) {
      if (page < static_cast<std::uint32_t>(count)) pages.push_back(page);
    }
    if (pages.empty()) return FailedEvent{"There are no pages to print."};
    return print_sheets(poppler, document.get(), pages);
  }

  Event print_sheets(const PopplerLibrary& poppler, void* document,
                     const std::vector<std::uint32_t>& pages) {
    const SheetSettings settings = parse_sheet_settings(job_.devmode);
    const std::string job_name = job_.doc_name.empty() ? kDefaultJobName : job_.doc_name;
    std::unique_ptr<PrintOutput> output;
    try {
      // A file URI in the dialog's settings selects file output. Otherwise the job goes to the
      // CUPS destination named in the job.
      output = settings.output_uri ? start_file_output(*settings.output_uri, settings)
                                   : start_cups_output(job_.device, job_name, settings);
    } catch (const PrintFailure& failure) {
      return FailedEvent{failure.what()};
    }

    const DeviceCaps caps = output->caps();
    // Sheet size in points from device pixels: 4961 pixels at 600 dpi gives 4961 / 600 × 72 ≈
    // 595.3 points.
    const double sheet_width = caps.physical_width / caps.dpi_x * 72;
    const double sheet_height = caps.physical_height / caps.dpi_y * 72;
    // `output` and `target` are declared before the surface, so they are destroyed after it.
    // Whatever the surface flushes while being destroyed on an early return still finds both
    // alive.
    StreamTarget target{output.get(), false};
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(
        cairo_pdf_surface_create_for_stream(write_to_output, &target, sheet_width, sheet_height));
    std::unique_ptr<cairo_t, CairoDestroy> cairo(cairo_create(surface.get()));
    // Once the job is withdrawn, whatever cairo still flushes must not reach the output.
    auto abandon = [&] {
      target.failed = true;
      output->abort();
    };
    auto stopped = [&] {
      return target.failed || cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS;
    };

    const std::uint64_t total = total_sheets(pages.size(), job_.copies);
    for (std::uint64_t sheet = 0; sheet < total; ++sheet) {
      const std::uint32_t index = sheet_page(pages, job_.copies, job_.collate, sheet);
      // Cancellation is checked once per sheet, so a cancel takes effect at the next sheet
      // boundary, not in the middle of a render.
      if (cancelled_->load()) {
        abandon();
        return CancelledEvent{};
      }
      ObjectPtr page(poppler.document_get_page(document, static_cast<int>(index)));
      if (!page) {
        abandon();
        return FailedEvent{"Page " + std::to_string(std::uint64_t{index} + 1) +
                           " could not be read."};
      }
      double width = 0;
      double height = 0;
      poppler.page_get_size(page.get(), &width, &height);
      const Placement placement = place_page(width, height, job_.margin_in, caps);
      // Sizes are clamped to at least 1 so that a page reporting zero size does not cause a
      // division by zero in draw_page's scale.
      draw_page(poppler, page.get(), std::fmax(width, 1), std::fmax(height, 1), placement, caps,
                cairo.get());
      page.reset();
      cairo_show_page(cairo.get());
      // A refused write shows up here as a failed target or a cairo error status. It is checked
      // after every sheet so that the job stops at the first sheet the printer did not take.
      if (stopped()) {
        abandon();
        return FailedEvent{"The printer stopped accepting pages."};
      }
      // The counts are clamped to 32 bits for the event, while the loop itself runs on 64-bit
      // totals.
      send_event(out_fd_, ProgressEvent{saturate_u32(sheet + 1), saturate_u32(total)});
    }
    // The context is released first, then finishing the surface flushes the rest of the PDF
    // through write_to_output. The status is read before the surface is destroyed.
    cairo.reset();
    cairo_surface_finish(surface.get());
    const bool streamed =
        !target.failed && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
    surface.reset();
    if (!streamed) {
      abandon();
      return FailedEvent{"The printer did not finish the job."};
    }
    // finish runs only when the whole stream was delivered. Otherwise the job is withdrawn
    // instead.
    if (!output->finish()) return FailedEvent{"The printer did not finish the job."};
    return DoneEvent{};
  }

  const Job& job_;
  std::vector<std::uint8_t>& document_;
  int out_fd_;
  std::shared_ptr<std::atomic<bool>> cancelled_;
};

}  // namespace

int run_print_worker(int in_fd, int out_fd) {
  // A host that went away must not kill the worker through its output pipe.
  ::signal(SIGPIPE, SIG_IGN);

  ReceivedJob received;
  try {
    received = read_job(in_fd);
  } catch (const BadJob& bad) {
    send_event(out_fd, FailedEvent{std::string("Bad print job: ") + bad.what()});
    return 2;
  } catch (const std::bad_alloc&) {
    send_event(out_fd, FailedEvent{"Bad print job: out of memory"});
    return 2;
  }
  // The listener starts only after the job has been read completely. The job and the cancel signal
  // share `in_fd`, so starting it earlier would let it consume job bytes.
  auto cancelled = start_cancel_listener(in_fd);

  Event outcome = Worker(received, out_fd, cancelled).run();
  send_event(out_fd, outcome);
  // Cancelled and done both count as success here. Only a failed outcome changes the exit code.
  return std::holds_alternative<FailedEvent>(outcome) ? 1 : 0;
}

}  // namespace korvia::printing
