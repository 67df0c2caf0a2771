#pragma once
// The host's print state: the job waiting for its document after a confirmed dialog, the worker
// that is running, and the printer settings the next dialog starts from. Each part has its own
// lock; no two are held at once.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.hpp"
#include "printing/print_job.hpp"

namespace korvia::commands::print {

// The worker's standard input. Its lock keeps the job's bytes and a cancel byte from interleaving.
struct WorkerInput {
  std::mutex mutex;
  UniqueFd fd;
};

// The worker process, waited for and killed under one lock so that a kill never reaches a process
// id that was already reaped and reused.
class WorkerProcess {
 public:
  explicit WorkerProcess(pid_t pid);
  WorkerProcess(const WorkerProcess&) = delete;
  WorkerProcess& operator=(const WorkerProcess&) = delete;
  ~WorkerProcess();

  // Blocks until the process has ended; its exit code, or 128 + the signal that ended it. Throws
  // std::runtime_error with the system's text when waiting fails.
  int wait();
  // True once the process has ended (reaping it if so).
  bool exited();
  void kill();

 private:
  bool reap_locked(int options);

  std::mutex mutex_;
  pid_t pid_;
  UniqueFd pidfd_;
  bool reaped_ = false;
  int code_ = 0;
};

struct RunningWorker {
  std::shared_ptr<WorkerInput> input;
  std::shared_ptr<WorkerProcess> process;
};

class PrintJobs {
 public:
  void set_pending(printing::Job job);
  std::optional<printing::Job> take_pending();
  void discard_pending();

  void set_running(RunningWorker worker);
  std::optional<RunningWorker> take_running();
  // Forgets the running worker only if it is still `process` (a later run may have replaced it).
  void finish_running(const std::shared_ptr<WorkerProcess>& process);

  void remember_printer(std::vector<std::uint8_t> settings);
  std::vector<std::uint8_t> remembered_printer();

  // The web view's print chosen in the dialog and not yet started: its settings and page setup
  // as key-file text. Setting replaces an older one.
  void set_pending_system_print(std::vector<std::uint8_t> settings);
  std::optional<std::vector<std::uint8_t>> take_pending_system_print();

 private:
  std::mutex pending_mutex_;
  std::optional<printing::Job> pending_;
  std::mutex running_mutex_;
  std::optional<RunningWorker> running_;
  std::mutex remembered_mutex_;
  std::vector<std::uint8_t> remembered_;
  std::mutex system_mutex_;
  std::optional<std::vector<std::uint8_t>> system_pending_;
};

// Runs one job in a worker started from `executable` with "--print-worker", reports each progress
// line, and answers "done" or "cancelled". Throws std::runtime_error with the text the UI shows:
// the worker's failure message, "The print worker could not be started: {detail}", "The print
// worker stopped unexpectedly (code 0x…)." or the writer's refusal of an oversized job.
std::string run_worker(const std::string& executable, const printing::Job& job,
                       const std::vector<std::uint8_t>& document, PrintJobs& jobs,
                       const std::function<void(const printing::ProgressEvent&)>& on_progress);

// Discards the pending job and stops the running worker: the cancel byte, then a kill if the
// worker has not ended `limit` after the cancel. Returns at once.
void cancel_print(PrintJobs& jobs, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The program's own executable, for starting the worker. Throws std::runtime_error.
std::string own_executable();

}  // namespace korvia::commands::print
