/*
 * Builds the PageLink that carries descriptors to the web process extension as WebKit user
 * messages, loads that extension, and sends handles again after the web process restarts. send
 * adds the descriptor to a GUnixFDList on the caller's thread, then posts to the main thread,
 * where the view is looked up and the message goes out. The reply callback reports whether the
 * page took it. withdraw posts a close message the same way and ignores the answer. A RestartWatch
 * shared by two signal handlers notes a termination and, at the next committed load, asks
 * FileHandles to send everything again.
 */
#include "commands/file_handles/page_link.hpp"

#include <gio/gunixfdlist.h>

#include <memory>
#include <string>

#include "base/main_thread.hpp"
#include "extension/file_handle_messages.hpp"

namespace korvia::commands::file_handles {
namespace {

using Done = std::function<void(bool)>;

// Takes ownership of the Done that send_to_page put on the heap, so it is freed after it runs
// whether the reply came or an error did.
void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Done> done(static_cast<Done*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // An unhandled message (no extension loaded) comes back as an error.
  if (error != nullptr) g_error_free(error);
  const bool ok = reply != nullptr;
  if (reply != nullptr) g_object_unref(reply);
  (*done)(ok);
}

// The Done goes on the heap because the async callback receives only a pointer; on_reply deletes
// it.
void send_to_page(WebKitWebView* view, WebKitUserMessage* message, Done done) {
  webkit_web_view_send_message_to_page(view, message, nullptr, on_reply, new Done(std::move(done)));
}

// "(u)" packs the handle as one unsigned 32-bit value. Open messages carry the fd list; the close
// message passes null and has none.
WebKitUserMessage* handle_message(std::string_view name, std::uint32_t handle, GUnixFDList* fds) {
  GVariant* parameters = g_variant_new("(u)", handle);
  return fds != nullptr ? webkit_user_message_new_with_fd_list(name.data(), parameters, fds)
                        : webkit_user_message_new(name.data(), parameters);
}

}  // namespace

PageLink web_view_link(std::function<WebKitWebView*()> view) {
  // Shared so that send, withdraw and every task they post keep the same view getter alive after
  // this function returns.
  auto shared_view = std::make_shared<std::function<WebKitWebView*()>>(std::move(view));
  PageLink link;
  link.send = [shared_view](std::uint32_t handle, int fd, Access access, Done done) {
    // g_unix_fd_list_append duplicates `fd` here, before send returns, so the caller may close its
    // copy at once. The list is unreffed when the last lambda copy holding it goes away.
    std::shared_ptr<GUnixFDList> fds(g_unix_fd_list_new(), g_object_unref);
    if (g_unix_fd_list_append(fds.get(), fd, nullptr) < 0) {
      done(false);
      return;
    }
    // WebKit is only touched on the main thread; the view getter is also documented to be called
    // there.
    post_to_main([shared_view, handle, fds, access, done]() {
      WebKitWebView* web_view = (*shared_view)();
      if (web_view == nullptr) {
        done(false);
        return;
      }
      const std::string_view name =
          access == Access::Write ? extension::kOpenWritableMessage : extension::kOpenMessage;
      send_to_page(web_view, handle_message(name, handle, fds.get()), done);
    });
  };
  link.withdraw = [shared_view](std::uint32_t handle) {
    post_to_main([shared_view, handle] {
      WebKitWebView* web_view = (*shared_view)();
      if (web_view == nullptr) return;
      send_to_page(web_view, handle_message(extension::kCloseMessage, handle, nullptr),
                   [](bool) {});
    });
  };
  return link;
}

namespace {

// Shared by both signal handlers. Only the termination handler's destroy notify frees it.
struct RestartWatch {
  FileHandles* handles;
  bool restarted = false;
};

void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<RestartWatch*>(data)->restarted = true;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* watch = static_cast<RestartWatch*>(data);
  // Only the first commit after a termination resends. For example, a plain reload without a crash
  // finds `restarted` false and sends nothing.
  if (event != WEBKIT_LOAD_COMMITTED || !watch->restarted) return;
  watch->restarted = false;
  watch->handles->send_all_again();
}

}  // namespace

void load_web_extension(WebKitWebContext* context, const std::filesystem::path& folder) {
  struct Folder {
    std::string path;
  };
  // The sandboxed web process sees only the paths added before the context starts its first
  // process; without this it silently loads nothing. Inside the initialisation handler is already
  // too late.
  webkit_web_context_add_path_to_sandbox(context, folder.c_str(), TRUE);
  // The folder string is copied into a heap Folder, freed when the handler is disconnected.
  g_signal_connect_data(
      context, "initialize-web-process-extensions",
      G_CALLBACK(+[](WebKitWebContext* ctx, gpointer data) {
        const std::string& path = static_cast<Folder*>(data)->path;
        webkit_web_context_set_web_process_extensions_directory(ctx, path.c_str());
      }),
      new Folder{folder.string()},
      [](gpointer data, GClosure*) { delete static_cast<Folder*>(data); }, GConnectFlags{});
}

void resend_after_restart(WebKitWebView* view, FileHandles& handles) {
  auto* watch = new RestartWatch{&handles};
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(on_terminated), watch,
      [](gpointer data, GClosure*) { delete static_cast<RestartWatch*>(data); }, GConnectFlags{});
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
}

}  // namespace korvia::commands::file_handles
