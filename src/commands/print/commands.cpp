/*
 * Registers the print commands on the command table, each run on a worker. native_print_dialog
 * shows the dialog and stores the chosen job in PrintJobs as pending, answering the sheet count.
 * native_print_run then takes that job and prints the request body through the worker process, so
 * each run needs its own dialog call first. Cancel and the two system-print commands hand over to
 * print_jobs and system_print.
 */
#include "commands/print/commands.hpp"

#include "base/errors.hpp"
#include "commands/print/print_dialog.hpp"
#include "commands/print/print_jobs.hpp"
#include "commands/print/print_request.hpp"
#include "commands/print/system_print.hpp"
#include "printing/page_selection.hpp"
#include "printing/poppler_library.hpp"

namespace korvia::commands::print {
namespace {

// The document to print, as the writer made it. The worker keeps its own copy while it draws, so
// the bound is tighter than a save's.
constexpr std::uint64_t kMaxPrintBodyBytes = 1024ull * 1024 * 1024;

using channel::Answer;
using channel::ArgType;
using channel::BodyKind;
using channel::Call;
using channel::Headers;
using channel::Runs;

// Runs `work`, turning a plain failure into the command's error text.
template <typename Work>
Answer answer_or_error(Work work) {
  // HostError passes through unchanged so its text reaches the UI; any other std::exception is
  // rewrapped with its what() text, and anything else propagates as thrown.
  try {
    return work();
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    throw HostError(e.what());
  }
}

Answer print_dialog(PrintJobs& jobs, const Call& call) {
  // Both this check and the request parse happen outside answer_or_error, so their exceptions are
  // not rewrapped.
  if (!printing::poppler_available()) throw HostError("Poppler is not installed.");
  const PrintRequest request = parse_print_request(call.args.at("request"));
  return answer_or_error([&]() -> Answer {
    // A current page of 0 is raised to 1, so the dialog always offers a current page, and the last
    // confirmed settings seed it.
    std::optional<DialogChoice> choice =
        show_print_dialog({std::max<std::uint32_t>(request.current_page, 1), request.landscape,
                           jobs.remembered_printer()});
    // A closed dialog answers null and stores nothing, so any earlier pending job stays in place.
    if (!choice) return nlohmann::json(nullptr);
    // The settings are remembered as soon as the user confirms, even when the range then yields no
    // pages.
    jobs.remember_printer(choice->settings);

    std::vector<std::uint32_t> pages =
        printing::expand_print_range(choice->range, request.page_count);
    if (pages.empty()) throw HostError("There are no pages to print.");
    printing::Job job;
    job.renderer = printing::kPopplerLibrary;
    job.device = choice->device;
    job.devmode = std::move(choice->settings);
    job.pages = std::move(pages);
    job.copies = choice->copies;
    job.collate = choice->collate;
    job.margin_in = request.margin_in;
    job.doc_name = request.doc_name;
    job.password = request.password;
    // Pages times copies as total_sheets counts them, narrowed to 32 bits by saturate_u32.
    const std::uint32_t sheets =
        printing::saturate_u32(printing::total_sheets(job.pages.size(), job.copies));
    // Replaces any earlier pending job; print_run is what consumes it.
    jobs.set_pending(std::move(job));
    return nlohmann::json(sheets);
  });
}

bool is_json_body(const Headers& headers) {
  const auto type = headers.find("content-type");
  // rfind with position 0 is a prefix test, so "application/json; charset=utf-8" also counts as
  // JSON.
  return type != headers.end() && type->second.rfind("application/json", 0) == 0;
}

Answer print_run(PrintJobs& jobs, const PrintServices& services, const Call& call) {
  // The job is taken before the body check, so a refused call still consumes it and a retry needs
  // a new dialog.
  std::optional<printing::Job> job = jobs.take_pending();
  if (!job) throw HostError("Choose a printer first.");
  if (is_json_body(call.headers)) throw HostError("Expected the document bytes.");
  return answer_or_error([&]() -> Answer {
    const std::string outcome = run_worker(
        own_executable(), *job, call.body, jobs, [&](const printing::ProgressEvent& progress) {
          if (services.emit_progress) {
            services.emit_progress({{"done", progress.done}, {"total", progress.total}});
          }
        });
    // The outcome text is "done" or "cancelled"; failures arrive as exceptions.
    return nlohmann::json(outcome);
  });
}

}  // namespace

// The lambdas capture `jobs` by reference, so PrintJobs must outlive the table; `services` is
// copied into each lambda that uses it.
void register_commands(channel::CommandTable& table, PrintJobs& jobs, PrintServices services) {
  table.add({"native_print_available", Runs::OnWorker, BodyKind::Json, {}, [](const Call&) {
               return Answer(nlohmann::json(printing::poppler_available()));
             }});
  table.add({"native_print_dialog",
             Runs::OnWorker,
             BodyKind::Json,
             {{"request", ArgType::Object}},
             [&jobs](const Call& call) { return print_dialog(jobs, call); }});
  // The only command taking raw document bytes, bounded by kMaxPrintBodyBytes (1 GiB).
  table.add({"native_print_run",
             Runs::OnWorker,
             BodyKind::Bytes,
             {},
             [&jobs, services](const Call& call) { return print_run(jobs, services, call); },
             {},
             kMaxPrintBodyBytes});
  table.add({"native_print_cancel", Runs::OnWorker, BodyKind::Json, {}, [&jobs](const Call&) {
               cancel_print(jobs);
               return Answer(nlohmann::json(nullptr));
             }});
  table.add(
      {"print_system_dialog", Runs::OnWorker, BodyKind::Json, {}, [&jobs, services](const Call&) {
         return answer_or_error([&]() -> Answer {
           // Null when the system dialog is dismissed; otherwise the chosen paper size in inches.
           const std::optional<PaperSize> paper = choose_system_print(jobs, services.target);
           if (!paper) return nlohmann::json(nullptr);
           return nlohmann::json{{"widthIn", paper->width_in}, {"heightIn", paper->height_in}};
         });
       }});
  table.add(
      {"print_system_run", Runs::OnWorker, BodyKind::Json, {}, [&jobs, services](const Call&) {
         return answer_or_error([&]() -> Answer {
           run_system_print(jobs, services.target);
           return nlohmann::json(nullptr);
         });
       }});
}

}  // namespace korvia::commands::print
