#pragma once
// Keys and signatures made by Debian's minisign, an implementation independent of ours.

#include <glib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace korvia::testing {

inline std::string base64_of(const std::string& bytes) {
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

// Runs a program with the given arguments and returns whether it exited with status 0.
inline bool run_program(const std::vector<std::string>& args) {
  std::vector<gchar*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  gint status = -1;
  GError* error = nullptr;
  const bool spawned =
      g_spawn_sync(nullptr, argv.data(), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                            G_SPAWN_STDERR_TO_DEV_NULL),
                   nullptr, nullptr, nullptr, nullptr, &status, &error);
  if (error != nullptr) g_error_free(error);
  return spawned && g_spawn_check_wait_status(status, nullptr);
}

// A minisign key pair in its own folder.
class MinisignKey {
 public:
  explicit MinisignKey(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    generated_ = run_program({"minisign", "-G", "-W", "-p", (dir_ / "key.pub").string(), "-s",
                              (dir_ / "key.sec").string()});
  }
  bool generated() const { return generated_; }
  // The public-key file, as minisign writes it.
  std::string public_key_file() const { return read_file(dir_ / "key.pub"); }

  // Signs `file` and returns the signature file's text; empty when minisign failed.
  std::string sign(const std::filesystem::path& file, bool legacy = false,
                   const std::string& trusted_comment = "release test") const {
    const auto signature = file.string() + (legacy ? ".legacy.minisig" : ".minisig");
    std::vector<std::string> args = {"minisign", "-S",           "-s", (dir_ / "key.sec").string(),
                                     "-m",       file.string(),  "-x", signature,
                                     "-t",       trusted_comment};
    if (legacy) args.push_back("-l");
    if (!run_program(args)) return {};
    return read_file(signature);
  }

 private:
  std::filesystem::path dir_;
  bool generated_ = false;
};

}  // namespace korvia::testing
