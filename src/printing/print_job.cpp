/*
 * Encodes and decodes the print job and the host–worker protocol. Jobs travel as ordered JSON, and
 * parsing checks every key's type, throwing BadJob on the first mismatch. read_job and write_job
 * frame the settings and the document with little-endian lengths. The settings text and passwords
 * are zeroed on every exit path. write_all keeps a closed pipe from killing the process, and
 * events go back one JSON line each, split by EventReader.
 */
#include "printing/print_job.hpp"

#include <errno.h>
#include <glib.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/os_error.hpp"

namespace korvia::printing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Absence of a key is always a BadJob that names the key.
const json& require(const json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) throw BadJob(std::string("missing key \"") + key + "\"");
  return *found;
}

[[noreturn]] void wrong_type(const char* key, const char* expected) {
  throw BadJob(std::string("\"") + key + "\" must be " + expected);
}

std::string string_of(const json& object, const char* key) {
  const json& value = require(object, key);
  if (!value.is_string()) wrong_type(key, "a string");
  return value.get<std::string>();
}

// Negative numbers, fractions and values above 4294967295 are all rejected.
std::uint32_t u32_of(const json& value, const char* key) {
  if (!value.is_number_unsigned() ||
      value.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    wrong_type(key, "an unsigned 32-bit integer");
  }
  return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the useful part.
std::string parser_message(const json::exception& error) {
  std::string text = error.what();
  // Text that does not start with the "[json.exception" prefix is returned whole.
  if (const auto end = text.find("] "); text.rfind("[json.exception", 0) == 0 && end != text.npos) {
    text.erase(0, end + 2);
  }
  return text;
}

// Reads exactly `size` bytes. False when the input ended first.
bool read_exact(int fd, void* data, std::size_t size) {
  auto* out = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, out, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Read errors other than an interrupted call become BadJob with the system's text.
      throw BadJob(os_error_text(errno));
    }
    // A read of 0 means the input ended before `size` bytes arrived.
    if (got == 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

template <typename Int>
Int little_endian(const std::uint8_t* bytes) {
  Int value = 0;
  // The highest-index byte is taken first and shifted up, so bytes[0] ends as the lowest byte:
  // {0x10, 0, 0, 0} reads as 16.
  for (std::size_t i = sizeof(Int); i-- > 0;) value = static_cast<Int>((value << 8) | bytes[i]);
  return value;
}

template <typename Int>
void put_little_endian(Int value, std::uint8_t* bytes) {
  // This is the reverse of little_endian: the lowest byte goes into bytes[0].
  for (std::size_t i = 0; i < sizeof(Int); ++i) {
    bytes[i] = static_cast<std::uint8_t>(value & 0xff);
    value = static_cast<Int>(value >> 8);
  }
}

// Blocks SIGPIPE for the calling thread while alive; a SIGPIPE raised meanwhile is swallowed.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipe_only;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // It records whether a SIGPIPE was already pending, so the destructor does not consume a
    // signal that was raised before the guard existed.
    already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    // The mask is per thread. A SIGPIPE from a write to a closed pipe then stays pending instead
    // of being delivered.
    pthread_sigmask(SIG_BLOCK, &pipe_only, &old_);
  }
  ~SigpipeGuard() {
    if (broke_ && !already_pending_) {
      sigset_t pipe_only;
      sigemptyset(&pipe_only);
      sigaddset(&pipe_only, SIGPIPE);
      const timespec none{0, 0};
      // A zero timeout collects the pending SIGPIPE without waiting, so unblocking below does not
      // deliver it. The call is retried if interrupted.
      while (sigtimedwait(&pipe_only, nullptr, &none) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  void broke() { broke_ = true; }

 private:
  sigset_t old_{};
  bool already_pending_ = false;
  bool broke_ = false;
};

}  // namespace

Job::~Job() {
  // The password is zeroed before the string releases its memory.
  if (password) wipe(*password);
}

void wipe(std::string& text) {
  // explicit_bzero is not removed by the optimiser even though the bytes are dead afterwards. It
  // clears only `size` bytes.
  if (!text.empty()) explicit_bzero(text.data(), text.size());
}

void wipe(std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) explicit_bzero(bytes.data(), bytes.size());
}

std::string serialize_job(const Job& job) {
  ordered_json object;
  object["renderer"] = job.renderer;
  object["device"] = job.device;
  object["devmode"] = job.devmode;
  object["pages"] = job.pages;
  object["copies"] = job.copies;
  object["collate"] = job.collate;
  // JSON has no NaN or infinity, so such a margin is written as null.
  object["marginIn"] = std::isfinite(job.margin_in) ? ordered_json(job.margin_in) : ordered_json();
  object["docName"] = job.doc_name;
  // ordered_json keeps insertion order, which gives the protocol's key order.
  object["password"] = job.password ? ordered_json(*job.password) : ordered_json();
  std::string text = object.dump();
  if (job.password) {
    // The DOM held its own copy of the password.
    auto& held = object["password"].get_ref<std::string&>();
    wipe(held);
  }
  return text;
}

Job parse_job(const std::string& text) {
  json object;
  try {
    object = json::parse(text);
  } catch (const json::exception& error) {
    throw BadJob(parser_message(error));
  }
  // Declared right after parsing, this guard wipes the DOM's password on every later exit,
  // including each BadJob thrown below.
  struct WipePassword {
    json& object;
    ~WipePassword() {
      auto found = object.find("password");
      if (found != object.end() && found->is_string()) wipe(found->get_ref<std::string&>());
    }
  } wipe_password{object};

  if (!object.is_object()) throw BadJob("the print job must be a JSON object");
  Job job;
  job.renderer = string_of(object, "renderer");
  job.device = string_of(object, "device");

  const json& devmode = require(object, "devmode");
  if (!devmode.is_array()) wrong_type("devmode", "an array of bytes");
  job.devmode.reserve(devmode.size());
  // Every element must be an unsigned integer from 0 to 255, so -1, 256 and 1.5 are all refused.
  for (const json& byte : devmode) {
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255) {
      wrong_type("devmode", "an array of bytes");
    }
    job.devmode.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
  }

  const json& pages = require(object, "pages");
  if (!pages.is_array()) wrong_type("pages", "an array of unsigned 32-bit integers");
  job.pages.reserve(pages.size());
  for (const json& page : pages) job.pages.push_back(u32_of(page, "pages"));

  job.copies = u32_of(require(object, "copies"), "copies");
  const json& collate = require(object, "collate");
  if (!collate.is_boolean()) wrong_type("collate", "true or false");
  job.collate = collate.get<bool>();
  const json& margin = require(object, "marginIn");
  if (!margin.is_number()) wrong_type("marginIn", "a number");
  job.margin_in = margin.get<double>();
  job.doc_name = string_of(object, "docName");

  // A missing key and null both mean no password.
  if (auto found = object.find("password"); found != object.end() && !found->is_null()) {
    if (!found->is_string()) wrong_type("password", "a string or null");
    job.password = found->get<std::string>();
  }
  return job;
}

std::string serialize_event(const Event& event) {
  ordered_json object;
  if (const auto* progress = std::get_if<ProgressEvent>(&event)) {
    object["event"] = "progress";
    object["done"] = progress->done;
    object["total"] = progress->total;
  } else if (std::holds_alternative<DoneEvent>(event)) {
    object["event"] = "done";
  } else if (std::holds_alternative<CancelledEvent>(event)) {
    object["event"] = "cancelled";
  } else {
    object["event"] = "failed";
    object["message"] = std::get<FailedEvent>(event).message;
  }
  return object.dump();
}

std::optional<Event> parse_event(const std::string& line) {
  // Exceptions are off here, so invalid JSON yields a discarded value that fails the object test
  // and gives nothing.
  const json object = json::parse(line, nullptr, false);
  if (!object.is_object()) return std::nullopt;
  auto kind = object.find("event");
  if (kind == object.end() || !kind->is_string()) return std::nullopt;
  const std::string& name = kind->get_ref<const std::string&>();
  auto u32 = [&](const char* key) -> std::optional<std::uint32_t> {
    auto found = object.find(key);
    // This uses the same bounds as u32_of, but answers nothing instead of throwing.
    if (found == object.end() || !found->is_number_unsigned() ||
        found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
  };
  if (name == "progress") {
    const auto done = u32("done");
    const auto total = u32("total");
    if (!done || !total) return std::nullopt;
    return ProgressEvent{*done, *total};
  }
  if (name == "done") return DoneEvent{};
  if (name == "cancelled") return CancelledEvent{};
  if (name == "failed") {
    auto message = object.find("message");
    if (message == object.end() || !message->is_string()) return std::nullopt;
    return FailedEvent{message->get<std::string>()};
  }
  // Unknown event names are ignored.
  return std::nullopt;
}

ReceivedJob read_job(int fd) {
  std::uint8_t length_bytes[8];
  // The 8-byte buffer is reused later for the 64-bit document length, so only 4 bytes are read
  // now.
  if (!read_exact(fd, length_bytes, 4)) throw BadJob("print job cut short");
  const auto settings_length = little_endian<std::uint32_t>(length_bytes);
  // The limit is checked before anything is allocated.
  if (settings_length > kMaxSettingsLength) throw BadJob("print settings too large");

  std::string settings(settings_length, '\0');
  struct WipeSettings {
    std::string& text;
    ~WipeSettings() { wipe(text); }
  } wipe_settings{settings};
  if (!read_exact(fd, settings.data(), settings.size())) throw BadJob("print job cut short");

  ReceivedJob received{parse_job(settings), {}};
  // The settings are zeroed as soon as they are parsed, before the possibly long document read.
  wipe(settings);

  if (!read_exact(fd, length_bytes, 8)) throw BadJob("print job cut short");
  const auto document_length = little_endian<std::uint64_t>(length_bytes);
  if (document_length > kMaxDocumentLength) throw BadJob("document too large");

  // Reserve at most 64 MiB up front; a length that lies costs no more than that.
  constexpr std::uint64_t kReserveLimit = 64ull * 1024 * 1024;
  std::vector<std::uint8_t>& document = received.document;
  // For example, a header claiming 4 GiB followed by a short stream costs at most 64 MiB reserved,
  // plus one chunk, before "cut short" is thrown.
  document.reserve(static_cast<std::size_t>(std::min(document_length, kReserveLimit)));
  constexpr std::size_t kChunk = 1024 * 1024;
  std::uint64_t remaining = document_length;
  while (remaining > 0) {
    // The buffer grows by at most 1 MiB per step, so memory follows the bytes actually received.
    const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kChunk));
    const std::size_t at = document.size();
    document.resize(at + step);
    if (!read_exact(fd, document.data() + at, step)) throw BadJob("print job cut short");
    remaining -= step;
  }
  return received;
}

void write_all(int fd, const void* data, std::size_t size) {
  SigpipeGuard guard;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      // Marking the break lets the guard consume the SIGPIPE this write raised.
      if (err == EPIPE) guard.broke();
      throw std::runtime_error(os_error_text(err));
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

void write_job(int fd, const Job& job, const std::vector<std::uint8_t>& document) {
  std::string settings = serialize_job(job);
  struct WipeSettings {
    std::string& text;
    ~WipeSettings() { wipe(text); }
  } wipe_settings{settings};
  // Both limits are checked before the first byte is written, so a refused job leaves the stream
  // untouched.
  if (settings.size() > kMaxSettingsLength) throw JobRefused("print settings too large");
  if (document.size() > kMaxDocumentLength) {
    throw JobRefused("The document is too large to print.");
  }
  std::uint8_t length_bytes[8];
  // The cast is exact because the size was just checked against 16 MiB.
  put_little_endian(static_cast<std::uint32_t>(settings.size()), length_bytes);
  write_all(fd, length_bytes, 4);
  write_all(fd, settings.data(), settings.size());
  put_little_endian(static_cast<std::uint64_t>(document.size()), length_bytes);
  write_all(fd, length_bytes, 8);
  write_all(fd, document.data(), document.size());
}

bool EventReader::feed(const char* data, std::size_t size, std::vector<Event>& events) {
  pending_.append(data, size);
  std::size_t start = 0;
  // Only complete lines are handled, and a trailing partial line waits in pending_. Feeding
  // {"event":"done"}\n{"ev yields one event and keeps {"ev.
  for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    const char* line = pending_.data() + start;
    const std::size_t length = end - start;
    // Valid UTF-8 lines that are not events are skipped silently. Only bad encoding stops the
    // reading.
    if (!g_utf8_validate(line, static_cast<gssize>(length), nullptr)) return false;
    if (auto event = parse_event(std::string(line, length))) events.push_back(std::move(*event));
  }
  // The lines already handled are dropped from the buffer.
  pending_.erase(0, start);
  return true;
}

}  // namespace korvia::printing
