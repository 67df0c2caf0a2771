/*
 * Handles saving files. save_dialog and accept_chosen_target turn a dialog choice into a .pdf path
 * and add it to OpenedFiles. save_file writes a request's bytes only to a path found there that
 * still leads to its resolved file, and save_target_key gives each target file its own key. The
 * bytes come either from the body or from a save buffer named by the `handle` header, never from
 * both.
 */
#include "commands/save/save_file.hpp"

#include <sys/stat.h>

#include "base/path_rules.hpp"
#include "commands/dialogs/native_dialogs.hpp"
#include "commands/open_file/designated_file.hpp"
#include "commands/save/file_replace.hpp"
#include "commands/save/save_name.hpp"
#include "commands/save/save_path_header.hpp"

namespace korvia::commands::save {
namespace {

bool is_existing_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A request whose body the UI layer sent as a JSON argument object instead of raw bytes.
bool body_is_json(const channel::Headers& headers) {
  const auto type = headers.find("content-type");
  return type != headers.end() && type->second.find("json") != std::string::npos;
}

}  // namespace

std::optional<std::string> accept_chosen_target(open_file::OpenedFiles& opened,
                                                const std::optional<std::string>& chosen,
                                                const ConfirmReplace& confirm_replace) {
  if (!chosen) return std::nullopt;
  std::string path = with_pdf_extension(*chosen);
  if (!is_valid_utf8(path)) return std::nullopt;
  struct stat info {};
  const bool exists = ::lstat(path.c_str(), &info) == 0;
  // Confirmation is asked only when with_pdf_extension changed the name, because the dialog did
  // not see that added name. lstat counts a symbolic link as existing even when it leads nowhere.
  if (path != *chosen && exists && !confirm_replace(path)) return std::nullopt;
  // Inserting the path here is what later lets save_file write to it.
  opened.insert(path);
  return path;
}

std::optional<std::string> save_dialog(open_file::OpenedFiles& opened,
                                       const std::string& default_name,
                                       const std::optional<std::string>& default_dir) {
  std::optional<std::string> start_folder;
  if (default_dir && is_existing_folder(*default_dir)) start_folder = default_dir;
  return accept_chosen_target(opened, dialogs::pick_file_to_save(default_name, start_folder),
                              dialogs::confirm_replace);
}

std::string save_target_key(const open_file::OpenedFiles& opened, const channel::Headers& headers) {
  const auto header = headers.find("path");
  const std::optional<std::string> path =
      header == headers.end() ? std::nullopt : decode_path_header(header->second);
  if (!path) return {};
  const std::optional<open_file::Designation> designation = opened.find(*path);
  // Names opened under different paths share one key through their resolved path. An unknown path
  // is keyed by its own text, and a missing or undecodable header gives an empty key.
  return "file:" + (designation ? designation->resolved.string() : *path);
}

void save_file(const open_file::OpenedFiles& opened, const channel::Headers& headers,
               const Bytes& body, const TakeBuffer& take_buffer) {
  // Taken before anything is checked, so the buffer goes however the request ends.
  std::optional<MappedBuffer> buffer;
  if (const auto named = headers.find("handle"); named != headers.end()) {
    const std::optional<std::uint32_t> handle = parse_buffer_handle(named->second);
    // A bad handle, or no take_buffer, throws before anything is taken. A HostError from
    // take_buffer itself passes through unchanged.
    if (!handle || !take_buffer) throw HostError("Unknown save buffer.");
    buffer.emplace(take_buffer(*handle));
    if (!body.empty()) throw HostError("Expected file contents or a save buffer, not both.");
  }
  const auto header = headers.find("path");
  const std::optional<std::string> path =
      header == headers.end() ? std::nullopt : decode_path_header(header->second);
  if (!path) throw HostError("Missing file path.");
  if (body_is_json(headers)) throw HostError("Expected file contents.");

  const std::optional<open_file::Designation> designation = opened.find(*path);
  // The designation is checked again at save time, so a path that no longer leads to its resolved
  // file is refused with the same message as one never opened.
  if (!designation || !open_file::still_leads_to(*designation)) {
    throw HostError("\u201c" + *path + "\u201d was not opened or chosen by the user.");
  }
  replace_file(designation->resolved, display_name(*path),
               buffer ? buffer->bytes() : std::span<const std::uint8_t>(body));
}

}  // namespace korvia::commands::save
