#include <gio/gio.h>
#include <unistd.h>

#include <string_view>

#include "app/application.hpp"
#include "base/glib_ptr.hpp"
#include "printing/print_worker.hpp"
#include "window/bench_log.hpp"
#include "window/render_node.hpp"
#include "window/script_engine.hpp"

extern "C" const char korvia_ui_bundle_start[];
extern "C" const char korvia_ui_bundle_end[];

namespace {

// The UI build is linked into the executable; registering it makes it visible to the korvia://
// scheme handler through g_resources_lookup_data.
bool register_ui_bundle() {
  korvia::GBytesPtr data(g_bytes_new_static(
      korvia_ui_bundle_start, static_cast<gsize>(korvia_ui_bundle_end - korvia_ui_bundle_start)));
  GError* raw_error = nullptr;
  GResource* resource = g_resource_new_from_data(data.get(), &raw_error);
  korvia::GErrorPtr error(raw_error);
  if (resource == nullptr) {
    g_printerr("error while building Korvia Viewer: %s\n", error ? error->message : "no UI bundle");
    return false;
  }
  g_resources_register(resource);
  g_resource_unref(resource);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The print worker needs neither the UI bundle nor GTK.
  if (argc > 1 && std::string_view(argv[1]) == "--print-worker") {
    return korvia::printing::run_print_worker(STDIN_FILENO, STDOUT_FILENO);
  }
  korvia::window::bench_mark("main");
  // Without a GPU, GTK's GL renderer runs on a software rasteriser whose set-up and frames cost far
  // more than drawing the window with cairo (a launched file's page reached the screen ~0.45 s
  // sooner). GTK reads the choice once, when the window gets its renderer; a user's own is kept.
  // The web view reads the same answer (see MainWindow), so the folder is read once.
  const bool gpu = korvia::window::has_render_node();
  if (!gpu) {
    korvia::window::prefer_software_drawing();
    korvia::window::keep_frame_buffers();
  }
  korvia::window::limit_script_optimisation();
  if (!register_ui_bundle()) return 1;
  return korvia::run_process(argc, argv, gpu);
}
