#include "commands/print/commands.hpp"

#include "app/app_state.hpp"
#include "app/main_thread.hpp"
#include "app/main_window.hpp"
#include "commands/print/print_dialog.hpp"
#include "commands/print/print_jobs.hpp"
#include "commands/print/print_request.hpp"
#include "commands/print/system_print.hpp"
#include "printing/page_selection.hpp"
#include "printing/poppler_library.hpp"

namespace korvia::commands::print {
namespace {

// Runs `work`, turning a plain failure into the command's error text.
template <typename Work>
Answer answer_or_error(Work work) {
  try {
    return work();
  } catch (const HostError&) {
    throw;
  } catch (const std::exception& e) {
    throw HostError(e.what());
  }
}

Answer print_dialog(const CommandCall& call) {
  if (!printing::poppler_available()) throw HostError("Poppler is not installed.");
  const PrintRequest request = parse_print_request(call.args.at("request"));
  PrintJobs& jobs = call.state.print_jobs;
  return answer_or_error([&]() -> Answer {
    std::optional<DialogChoice> choice =
        show_print_dialog({request.current_page, request.landscape, jobs.remembered_printer()});
    if (!choice) return nlohmann::json(nullptr);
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
    const std::uint32_t sheets =
        printing::saturate_u32(printing::total_sheets(job.pages.size(), job.copies));
    jobs.set_pending(std::move(job));
    return nlohmann::json(sheets);
  });
}

bool is_json_body(const Headers& headers) {
  const auto type = headers.find("content-type");
  return type != headers.end() && type->second.rfind("application/json", 0) == 0;
}

Answer print_run(const CommandCall& call) {
  PrintJobs& jobs = call.state.print_jobs;
  std::optional<printing::Job> job = jobs.take_pending();
  if (!job) throw HostError("Choose a printer first.");
  if (is_json_body(call.headers)) throw HostError("Expected the document bytes.");
  MainWindow* window = call.window;
  return answer_or_error([&]() -> Answer {
    const std::string outcome = run_worker(
        own_executable(), *job, call.body, jobs, [window](const printing::ProgressEvent& progress) {
          if (window == nullptr) return;
          const nlohmann::json payload{{"done", progress.done}, {"total", progress.total}};
          post_to_main([window, payload] { window->emit_event("print-progress", payload); });
        });
    return nlohmann::json(outcome);
  });
}

}  // namespace

void register_print_commands(CommandTable& table) {
  table.add({"native_print_available", Mode::Async, BodyKind::Json, {}, [](const CommandCall&) {
               return Answer(nlohmann::json(printing::poppler_available()));
             }});
  table.add({"native_print_dialog",
             Mode::Async,
             BodyKind::Json,
             {{"request", ArgType::Object}},
             print_dialog});
  table.add({"native_print_run", Mode::Async, BodyKind::Bytes, {}, print_run});
  table.add({"native_print_cancel", Mode::Async, BodyKind::Json, {}, [](const CommandCall& call) {
               cancel_print(call.state.print_jobs);
               return Answer(nlohmann::json(nullptr));
             }});
  table.add({"print_system_dialog", Mode::Async, BodyKind::Json, {}, [](const CommandCall& call) {
               return answer_or_error([&]() -> Answer {
                 show_system_print_dialog(call.window);
                 return nlohmann::json(nullptr);
               });
             }});
}

}  // namespace korvia::commands::print
