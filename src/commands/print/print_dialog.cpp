/*
 * Shows GTK's Unix print dialog on the default main context and hands its result back to a waiting
 * caller. show_print_dialog builds a DialogRun holding a promise and a shared DialogAnswer. On the
 * main thread it shows the dialog and drives the loop itself; from any other thread it queues the
 * show and blocks on the future. The signal connection owns the run: on_response fills the answer
 * and sets the promise, and a run dropped unanswered breaks it. Settings travel between calls as
 * key-file text, written by to_key_file_text and read back by read_print_setup.
 */
#include "commands/print/print_dialog.hpp"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>

namespace korvia::commands::print {
namespace {

// What the waiting caller reads back.
struct DialogAnswer {
  // Copied in before the dialog is shown; read_choice takes the current page from it.
  DialogRequest request;
  // Set only when OK was pressed with a named printer.
  std::optional<DialogChoice> choice;
  // Non-empty only when OK was pressed with no printer name; show_print_dialog throws it.
  std::string error;
};

// Owned by the main-loop callback and then by the dialog's response handler. When either is
// dropped before answering (the loop ended), the broken promise tells the caller.
struct DialogRun {
  // Shared with the waiting caller, which still reads it after the run itself has been deleted.
  std::shared_ptr<DialogAnswer> answer;
  // Set once, by on_response; deleting the run without setting it breaks the promise, and the
  // caller's future then throws.
  std::promise<void> done;
};

// Lets KeyFilePtr free the key file on every return path.
struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

// Writes the settings and, when given, the page setup into one key file, whose text
// read_print_setup can parse back.
std::vector<std::uint8_t> to_key_file_text(GtkPrintSettings* settings, GtkPageSetup* setup) {
  KeyFilePtr file(g_key_file_new());
  gtk_print_settings_to_key_file(settings, file.get(), nullptr);
  if (setup != nullptr) gtk_page_setup_to_key_file(setup, file.get(), nullptr);
  gsize length = 0;
  // g_key_file_to_data allocates its buffer, so the bytes are copied and the buffer freed.
  char* data = g_key_file_to_data(file.get(), &length, nullptr);
  std::vector<std::uint8_t> bytes(data, data + length);
  g_free(data);
  return bytes;
}

// GTK turns a range typed backwards ("3-1") into its first page, so the ranges are read from the
// dialog's own field; the parsed settings serve only when the field cannot be found.
printing::PrintRanges typed_ranges(GtkPrintUnixDialog* dialog, GtkPrintSettings* settings) {
  GObject* entry = gtk_widget_get_template_child(GTK_WIDGET(dialog), GTK_TYPE_PRINT_UNIX_DIALOG,
                                                 "page_range_entry");
  if (entry != nullptr && GTK_IS_EDITABLE(entry)) {
    return printing::parse_typed_ranges(gtk_editable_get_text(GTK_EDITABLE(entry)));
  }
  printing::PrintRanges ranges;
  int count = 0;
  GtkPageRange* parsed = gtk_print_settings_get_page_ranges(settings, &count);
  // GTK's page indices are 0-based and inclusive; each becomes 1-based, a negative start becomes
  // page 1 and a negative end means the largest 32-bit page, i.e. to the end. Example: start 2,
  // end 4 becomes pages 3 to 5. At most kMaxPageRanges pairs are kept.
  for (int i = 0; i < count && ranges.pairs.size() < printing::kMaxPageRanges; ++i) {
    const auto page = [](int index) { return static_cast<std::uint32_t>(std::max(index, 0) + 1); };
    ranges.pairs.push_back(
        {page(parsed[i].start), parsed[i].end < 0 ? 4294967295u : page(parsed[i].end)});
  }
  // The array GTK returned belongs to the caller and is freed here.
  g_free(parsed);
  return ranges;
}

void read_choice(GtkPrintUnixDialog* dialog, DialogAnswer& run) {
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog);
  const char* name = printer != nullptr ? gtk_printer_get_name(printer) : nullptr;
  // OK with no printer name records an error instead of a choice.
  if (name == nullptr || *name == '\0') {
    run.error = "No printer was selected.";
    return;
  }
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(dialog);
  // The printer name is written into the settings so the remembered text names the printer
  // actually used.
  gtk_print_settings_set_printer(settings, name);
  // Only the file printer writes to a URI; a remembered one must not redirect a real printer.
  if (!gtk_printer_is_virtual(printer)) gtk_print_settings_set(settings, "output-uri", nullptr);

  DialogChoice choice;
  choice.device = name;
  // Every other print-pages mode prints all pages.
  switch (gtk_print_settings_get_print_pages(settings)) {
    case GTK_PRINT_PAGES_RANGES:
      choice.range = typed_ranges(dialog, settings);
      break;
    case GTK_PRINT_PAGES_CURRENT:
      // The current page comes from the request, not from the dialog, so it stays 1-based as the
      // request gave it.
      choice.range = printing::PrintCurrentPage{run.request.current_page};
      break;
    default:
      choice.range = printing::PrintAll{};
      break;
  }
  // A copy count below 1 is raised to 1.
  choice.copies =
      static_cast<std::uint32_t>(std::max(gtk_print_settings_get_n_copies(settings), 1));
  choice.collate = gtk_print_settings_get_collate(settings);
  choice.paper = {gtk_page_setup_get_paper_width(setup, GTK_UNIT_INCH),
                  gtk_page_setup_get_paper_height(setup, GTK_UNIT_INCH)};
  choice.settings = to_key_file_text(settings, setup);
  // gtk_print_unix_dialog_get_settings hands back a new reference, released once the key-file text
  // is made; the page setup is not owned here, so it is not released.
  g_object_unref(settings);
  run.choice = std::move(choice);
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
  auto* run = static_cast<DialogRun*>(data);
  // Only OK reads a choice; any other response leaves both choice and error empty, which the
  // caller treats as a closed dialog.
  if (response == GTK_RESPONSE_OK) read_choice(GTK_PRINT_UNIX_DIALOG(dialog), *run->answer);
  // The promise is set before the window is destroyed, so the caller is woken before the run is
  // released.
  run->done.set_value();
  gtk_window_destroy(GTK_WINDOW(dialog));
}

// Destroy-notify of the signal connection, which owns the DialogRun from show() onward; deleting
// it unanswered breaks the promise.
void drop_run(gpointer data, GClosure*) { delete static_cast<DialogRun*>(data); }

void show(std::unique_ptr<DialogRun> owned) {
  const DialogAnswer& run = *owned->answer;
  GtkWindow* parent = nullptr;
  // The dialog is parented to the default application's active window when there is one, and has
  // no parent otherwise.
  if (GApplication* app = g_application_get_default(); app != nullptr && GTK_IS_APPLICATION(app)) {
    parent = gtk_application_get_active_window(GTK_APPLICATION(app));
  }
  GtkWidget* widget = gtk_print_unix_dialog_new(nullptr, parent);
  auto* dialog = GTK_PRINT_UNIX_DIALOG(widget);
  // Copies, collation and PDF output are declared as handled by the application rather than by
  // GTK.
  gtk_print_unix_dialog_set_manual_capabilities(
      dialog,
      static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
                                        GTK_PRINT_CAPABILITY_GENERATE_PDF));
  gtk_print_unix_dialog_set_embed_page_setup(dialog, TRUE);
  gtk_print_unix_dialog_set_support_selection(dialog, FALSE);

  // Settings that do not parse are ignored: the printer's defaults apply.
  PrintSetup start = read_print_setup(run.request.remembered).value_or(PrintSetup{});
  // A parsed setup always has both parts, but the empty PrintSetup{} fallback has neither, so both
  // are created here.
  if (!start.settings) start.settings.reset(gtk_print_settings_new());
  if (!start.page_setup) start.page_setup.reset(gtk_page_setup_new());
  GtkPrintSettings* settings = start.settings.get();
  GtkPageSetup* setup = start.page_setup.get();
  // Every dialog starts on all pages and one copy, turned the way the document is.
  gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
  gtk_print_settings_set_n_copies(settings, 1);
  // Orientation is forced only when the request gives one, and on both settings and page setup so
  // the two agree.
  if (run.request.landscape) {
    const GtkPageOrientation orientation =
        *run.request.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
    gtk_print_settings_set_orientation(settings, orientation);
    gtk_page_setup_set_orientation(setup, orientation);
  }
  gtk_print_unix_dialog_set_settings(dialog, settings);
  gtk_print_unix_dialog_set_page_setup(dialog, setup);
  // The dialog counts pages from 0; a request page of 0 sets no current page.
  if (run.request.current_page > 0) {
    gtk_print_unix_dialog_set_current_page(dialog, static_cast<int>(run.request.current_page - 1));
  }

  gtk_window_set_modal(GTK_WINDOW(widget), TRUE);
  // Ownership of the run passes to the signal connection here; from now on only on_response and
  // drop_run touch it.
  g_signal_connect_data(widget, "response", G_CALLBACK(on_response), owned.release(), drop_run,
                        GConnectFlags{});
  gtk_window_present(GTK_WINDOW(widget));
}

// Carries the run through g_main_context_invoke_full's untyped pointer; if the callback never
// runs, drop_invocation deletes it and the run with it, which breaks the promise.
struct Invocation {
  std::unique_ptr<DialogRun> run;
};

// Runs once on the main context; G_SOURCE_REMOVE keeps it from being called again.
gboolean show_on_main(gpointer data) {
  show(std::move(static_cast<Invocation*>(data)->run));
  return G_SOURCE_REMOVE;
}

void drop_invocation(gpointer data) { delete static_cast<Invocation*>(data); }

}  // namespace

std::optional<PrintSetup> read_print_setup(const std::vector<std::uint8_t>& text) {
  KeyFilePtr file(g_key_file_new());
  // The text is parsed with its explicit length, so it needs no terminating NUL.
  if (!g_key_file_load_from_data(file.get(), reinterpret_cast<const char*>(text.data()),
                                 text.size(), G_KEY_FILE_NONE, nullptr)) {
    return std::nullopt;
  }
  PrintSetup setup;
  setup.settings.reset(gtk_print_settings_new_from_key_file(file.get(), nullptr, nullptr));
  setup.page_setup.reset(gtk_page_setup_new_from_key_file(file.get(), nullptr, nullptr));
  if (!setup.settings) setup.settings.reset(gtk_print_settings_new());
  if (!setup.page_setup) setup.page_setup.reset(gtk_page_setup_new());
  return setup;
}

std::optional<DialogChoice> show_print_dialog(const DialogRequest& request) {
  auto answer = std::make_shared<DialogAnswer>();
  answer->request = request;
  auto run = std::make_unique<DialogRun>();
  run->answer = answer;
  std::future<void> finished = run->done.get_future();
  GMainContext* main_context = g_main_context_default();
  // Blocking on the thread that owns the default context would stall the dialog, so this thread
  // drives the loop until the response handler sets the promise.
  if (g_main_context_is_owner(main_context)) {
    show(std::move(run));
    while (finished.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      g_main_context_iteration(main_context, TRUE);
    }
  } else {
    // From any other thread the main context shows the dialog while this thread blocks in get()
    // below.
    g_main_context_invoke_full(main_context, G_PRIORITY_DEFAULT, show_on_main,
                               new Invocation{std::move(run)}, drop_invocation);
  }
  try {
    // A broken promise, meaning the run was deleted without an answer, arrives as future_error and
    // becomes the closed-channel error.
    finished.get();
  } catch (const std::future_error&) {
    throw std::runtime_error("receiving on a closed channel");
  }
  // The error is checked before the choice, so OK without a printer throws rather than answering
  // nothing.
  if (!answer->error.empty()) throw std::runtime_error(answer->error);
  return std::move(answer->choice);
}

}  // namespace korvia::commands::print
