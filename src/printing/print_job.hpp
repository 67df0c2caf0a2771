#pragma once
// The print job and the byte protocol between the host and the print worker, both directions.
//
// Host to worker: settings length (4 bytes LE, at most 16 MiB), the job as JSON, document length
// (8 bytes LE, at most 4 GiB), the document; afterwards any byte, or the end of input, cancels.
// Worker to host: one JSON event per line.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace korvia::printing {

inline constexpr std::uint32_t kMaxSettingsLength = 16u * 1024 * 1024;
inline constexpr std::uint64_t kMaxDocumentLength = 4ull * 1024 * 1024 * 1024;

struct Job {
  std::string renderer;               // path or name of the rendering library to load
  std::string device;                 // printer name as the dialog returned it
  std::vector<std::uint8_t> devmode;  // the dialog's settings as key-file text; may be empty
  std::vector<std::uint32_t> pages;   // 0-based, print order, duplicates allowed
  std::uint32_t copies = 1;           // 0 counts as 1
  bool collate = false;
  double margin_in = 0.2;
  std::string doc_name;
  std::optional<std::string> password;

  Job() = default;
  Job(const Job&) = default;
  Job(Job&&) = default;
  Job& operator=(const Job&) = default;
  Job& operator=(Job&&) = default;
  ~Job();  // overwrites the password
};

// A job that could not be received or understood; its text is the detail after "Bad print job: ".
class BadJob : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compact JSON (no spaces), keys in protocol order. A margin that is not finite is written as null.
std::string serialize_job(const Job& job);

// Parses the JSON text of a job. Throws BadJob with the parser's message.
Job parse_job(const std::string& text);

struct ProgressEvent {
  std::uint32_t done = 0;
  std::uint32_t total = 0;
};
struct DoneEvent {};
struct CancelledEvent {};
struct FailedEvent {
  std::string message;
};
using Event = std::variant<ProgressEvent, DoneEvent, CancelledEvent, FailedEvent>;

// One line of JSON without the line feed.
std::string serialize_event(const Event& event);
// Nothing when the line is not a valid event.
std::optional<Event> parse_event(const std::string& line);

// Overwrites memory that held a password.
void wipe(std::string& text);
void wipe(std::vector<std::uint8_t>& bytes);

// Worker side: reads items 1–4 from `fd`. Throws BadJob ("print settings too large", "print job
// cut short", the parser's message, "document too large" or the system's error text). The received
// settings bytes are zeroed whether or not they parse.
struct ReceivedJob {
  Job job;
  std::vector<std::uint8_t> document;
};
ReceivedJob read_job(int fd);

// A job the host refuses to send because it exceeds a limit of the protocol.
class JobRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Host side: items 1–4 onto `fd`. Nothing is written when a limit is exceeded: JobRefused with the
// text the run reports ("print settings too large", "The document is too large to print."). A
// failed write throws std::runtime_error with the system's error text. The serialized settings are
// zeroed before they are released.
void write_job(int fd, const Job& job, const std::vector<std::uint8_t>& document);

// Host side: splits the worker's output into events. Feed it what each read returned; it answers
// false once the text is not UTF-8, which ends the reading like the end of the output.
class EventReader {
 public:
  bool feed(const char* data, std::size_t size, std::vector<Event>& events);

 private:
  std::string pending_;
};

// Writes every byte, retrying on EINTR, without raising SIGPIPE for a closed pipe. Throws
// std::runtime_error with the system's error text.
void write_all(int fd, const void* data, std::size_t size);

}  // namespace korvia::printing
