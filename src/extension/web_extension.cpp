// The web process side of bulk file reads. The host sends each allowed file's descriptor in a
// user message; this keeps it under the host's handle and gives the page's main world
// `readInto(handle, offset, target)`, which reads straight into a Uint8Array the page owns.

#include <gio/gunixfdlist.h>
#include <webkit/webkit-web-process-extension.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "extension/file_handle_messages.hpp"
#include "extension/handle_table.hpp"

namespace korvia::extension {
namespace {

// One table per web process: the process serves our one page.
HandleTable& table() {
  static HandleTable handles;
  return handles;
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
  if (name != kOpenMessage && name != kCloseMessage) return FALSE;
  bool ok = false;
  const std::uint32_t handle = handle_parameter(message, ok);
  if (!ok) return FALSE;
  if (name == kCloseMessage) {
    table().close(handle);
    reply_empty(message);
    return TRUE;
  }
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1) return FALSE;
  // g_unix_fd_list_get answers a duplicate the caller owns; the message keeps its own.
  UniqueFd fd(g_unix_fd_list_get(fds, 0, nullptr));
  if (!fd.valid()) return FALSE;
  table().add(handle, std::move(fd));
  reply_empty(message);
  return TRUE;
}

double read_into(JSCValue* handle_value, JSCValue* offset_value, JSCValue* target, gpointer) {
  JSCContext* context = jsc_context_get_current();
  std::uint64_t handle = 0;
  std::uint64_t offset = 0;
  if (!jsc_value_is_number(handle_value) ||
      !integral_in_range(jsc_value_to_double(handle_value),
                         std::numeric_limits<std::uint32_t>::max(), handle)) {
    jsc_context_throw(context, "readInto: the handle must be a file handle number");
    return 0;
  }
  // Offsets past 2^53 cannot be told apart as script numbers.
  if (!jsc_value_is_number(offset_value) ||
      !integral_in_range(jsc_value_to_double(offset_value), std::uint64_t{1} << 53, offset)) {
    jsc_context_throw(context, "readInto: the offset must be a non-negative integer");
    return 0;
  }
  if (!jsc_value_is_typed_array(target) ||
      jsc_value_typed_array_get_type(target) != JSC_TYPED_ARRAY_UINT8) {
    jsc_context_throw(context, "readInto: the target must be a Uint8Array");
    return 0;
  }
  gsize length = 0;
  auto* data = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(target, &length));
  if (length == 0) return 0;
  const ReadResult result =
      table().read_into(static_cast<std::uint32_t>(handle), offset, data, length);
  if (const auto* error = std::get_if<std::string>(&result)) {
    jsc_context_throw(context, error->c_str());
    return 0;
  }
  return static_cast<double>(std::get<std::size_t>(result));
}

bool is_ui_document(WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  return uri != nullptr && std::string_view(uri).substr(0, kUiPrefix.size()) == kUiPrefix;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame) || !is_ui_document(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function =
      jsc_value_new_function(context, kReadIntoName, G_CALLBACK(read_into), nullptr, nullptr,
                             G_TYPE_DOUBLE, 3, JSC_TYPE_VALUE, JSC_TYPE_VALUE, JSC_TYPE_VALUE);
  jsc_context_set_value(context, kReadIntoName, function);
  g_object_unref(function);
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
