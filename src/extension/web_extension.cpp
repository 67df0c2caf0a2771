// The web process side of bulk file reads. The host sends each allowed file's descriptor in a
// user message; this keeps it under the host's handle and gives the page's main world
// `readInto(handle, offset, target)`, which reads straight into a Uint8Array the page owns, and
// `writeFrom(handle, offset, source)`, which writes a Uint8Array of the page into a save buffer.
// Where the engine offers it, the page also gets `releaseMemory()`, which asks WebKit to give back
// what it can once the web process is idle.

#include <gio/gunixfdlist.h>
#include <webkit/webkit-web-process-extension.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/glib_ptr.hpp"
#include "extension/file_handle_messages.hpp"
#include "extension/handle_table.hpp"
#include "extension/memory_release.hpp"

namespace korvia::extension {
namespace {

// One table per web process: the process serves our one page.
HandleTable& table() {
  static HandleTable handles;
  return handles;
}

// The handle and array of the latest readInto, kept referenced until reading pauses. The binding
// gives the callback a fresh wrapper object for every argument unless one for that script value is
// still alive, and the wrappers of a call cost nearly a tenth of a 256 KiB read from the page
// cache; a reader calls with the same handle and the same array again and again. Keeping a
// wrapper also keeps its array from being collected, hence the short lease. The data pointer is
// still asked for on every call: only the wrappers are kept.
class RecentArguments {
 public:
  void keep(JSCValue* handle, JSCValue* target) {
    used_ = true;
    if (handle_.get() != handle) handle_ = retain(handle);
    if (target_.get() != target) target_ = retain(target);
    if (timer_ == 0) timer_ = g_timeout_add_seconds(1, &RecentArguments::on_tick, this);
  }

  void drop() {
    handle_.reset();
    target_.reset();
    if (timer_ != 0) g_source_remove(timer_);
    timer_ = 0;
  }

 private:
  static gboolean on_tick(gpointer self) {
    auto& recent = *static_cast<RecentArguments*>(self);
    if (std::exchange(recent.used_, false)) return G_SOURCE_CONTINUE;
    recent.timer_ = 0;
    recent.drop();
    return G_SOURCE_REMOVE;
  }

  GObjectPtr<JSCValue> handle_;
  GObjectPtr<JSCValue> target_;
  bool used_ = false;
  guint timer_ = 0;
};

RecentArguments& recent_arguments() {
  static RecentArguments recent;
  return recent;
}

ReleaseRequests& releases() {
  static ReleaseRequests requests(find_memory_release());
  return requests;
}

void reply_empty(WebKitUserMessage* message) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(webkit_user_message_get_name(message), nullptr));
}

std::uint32_t handle_parameter(WebKitUserMessage* message, bool& ok) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  ok = parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(u)"));
  guint32 handle = 0;
  if (ok) g_variant_get(parameters, "(u)", &handle);
  return handle;
}

gboolean on_user_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  const std::string_view name = webkit_user_message_get_name(message);
  if (name != kOpenMessage && name != kOpenWritableMessage && name != kCloseMessage) return FALSE;
  bool ok = false;
  const std::uint32_t handle = handle_parameter(message, ok);
  if (!ok) return FALSE;
  if (name == kCloseMessage) {
    table().close(handle);
    if (table().size() == 0) recent_arguments().drop();
    reply_empty(message);
    return TRUE;
  }
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1) return FALSE;
  // g_unix_fd_list_get answers a duplicate the caller owns; the message keeps its own.
  UniqueFd fd(g_unix_fd_list_get(fds, 0, nullptr));
  if (!fd.valid()) return FALSE;
  table().add(handle, std::move(fd), name == kOpenWritableMessage ? Mode::Write : Mode::Read);
  reply_empty(message);
  return TRUE;
}

// The byte array a call reads into or writes from, once its handle and offset are checked; throws
// to the page and answers nothing on a bad argument. `what` names the function in messages.
struct Arguments {
  std::uint32_t handle = 0;
  std::uint64_t offset = 0;
  std::uint8_t* data = nullptr;
  gsize length = 0;
};

bool checked_arguments(const char* what, JSCValue* handle_value, JSCValue* offset_value,
                       JSCValue* array, const char* array_role, Arguments& out) {
  JSCContext* context = jsc_context_get_current();
  const auto fail = [&](const std::string& text) {
    jsc_context_throw(context, (std::string(what) + ": " + text).c_str());
    return false;
  };
  std::uint64_t handle = 0;
  if (!jsc_value_is_number(handle_value) ||
      !integral_in_range(jsc_value_to_double(handle_value),
                         std::numeric_limits<std::uint32_t>::max(), handle)) {
    return fail("the handle must be a file handle number");
  }
  // Offsets past 2^53 cannot be told apart as script numbers.
  if (!jsc_value_is_number(offset_value) ||
      !integral_in_range(jsc_value_to_double(offset_value), std::uint64_t{1} << 53, out.offset)) {
    return fail("the offset must be a non-negative integer");
  }
  if (!jsc_value_is_typed_array(array) ||
      jsc_value_typed_array_get_type(array) != JSC_TYPED_ARRAY_UINT8) {
    return fail(std::string("the ") + array_role + " must be a Uint8Array");
  }
  out.handle = static_cast<std::uint32_t>(handle);
  out.data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(array, &out.length));
  return true;
}

double answer(const ReadResult& result) {
  if (const auto* error = std::get_if<std::string>(&result)) {
    jsc_context_throw(jsc_context_get_current(), error->c_str());
    return 0;
  }
  return static_cast<double>(std::get<std::size_t>(result));
}

double read_into(JSCValue* handle, JSCValue* offset, JSCValue* target, gpointer) {
  Arguments a;
  if (!checked_arguments(kReadIntoName, handle, offset, target, "target", a)) return 0;
  recent_arguments().keep(handle, target);
  if (a.length == 0) return 0;
  return answer(table().read_into(a.handle, a.offset, a.data, a.length));
}

double write_from(JSCValue* handle, JSCValue* offset, JSCValue* source, gpointer) {
  Arguments a;
  if (!checked_arguments(kWriteFromName, handle, offset, source, "source", a)) return 0;
  return answer(table().write_from(a.handle, a.offset, a.data, a.length));
}

// Takes no arguments, so that a call meant for something else fails loudly instead of releasing.
gboolean release_memory(GPtrArray* arguments, gpointer) {
  if (arguments != nullptr && arguments->len != 0) {
    jsc_context_throw(jsc_context_get_current(),
                      (std::string(kReleaseMemoryName) + ": takes no arguments").c_str());
    return FALSE;
  }
  return releases().request() ? TRUE : FALSE;
}

bool is_ui_document(WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  return uri != nullptr && std::string_view(uri).substr(0, kUiPrefix.size()) == kUiPrefix;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  recent_arguments().drop();
  releases().cancel();
  if (!is_ui_document(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  const auto install = [context](const char* name, JSCValue* function) {
    const GObjectPtr<JSCValue> owned(function);
    jsc_context_set_value(context, name, owned.get());
  };
  const auto install_transfer = [context, &install](const char* name, GCallback callback) {
    install(name, jsc_value_new_function(context, name, callback, nullptr, nullptr, G_TYPE_DOUBLE,
                                         3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  };
  install_transfer(kReadIntoName, G_CALLBACK(read_into));
  install_transfer(kWriteFromName, G_CALLBACK(write_from));
  if (releases().available()) {
    install(kReleaseMemoryName,
            jsc_value_new_function_variadic(context, kReleaseMemoryName, G_CALLBACK(release_memory),
                                            nullptr, nullptr, G_TYPE_BOOLEAN));
  }
  g_object_unref(context);
}

void on_page_created(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
}

}  // namespace
}  // namespace korvia::extension

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
  using namespace korvia::extension;
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
