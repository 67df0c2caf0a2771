/*
 * Runs a print job in a child copy of this executable started with --print-worker. One thread
 * writes the job and the document to the child's stdin while the caller reads progress and outcome
 * events from its stdout and then reaps it. PrintJobs keeps four slots, each behind its own mutex:
 * the job the dialog chose and not yet run, the worker now running, the remembered printer
 * settings and pending system-print settings. cancel_print shares the worker's input and its lock
 * with the writer to send a cancel byte, then kills the child if it has not exited in time.
 * WorkerProcess reaps its child once, through a pidfd when there is one and by polling otherwise.
 */
#include "commands/print/print_jobs.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "base/os_error.hpp"

// Passed to posix_spawn so the worker inherits this process's environment.
extern char** environ;

namespace korvia::commands::print {
namespace {

using printing::Event;

// Answers -1 when the syscall number is unknown at build time or the call fails; wait() then polls
// instead.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// `code` is what WorkerProcess computed: the exit status, or 128 plus the signal. Example: a child
// killed by SIGKILL (9) shows 0x89.
std::string unexpected_stop(int code) {
  char text[96];
  std::snprintf(text, sizeof text, "The print worker stopped unexpectedly (code 0x%x).",
                static_cast<unsigned>(code));
  return text;
}

// `input` and `process` are shared with the writer thread and, through RunningWorker, with
// cancel_print.
struct Spawned {
  std::shared_ptr<WorkerInput> input = std::make_shared<WorkerInput>();
  UniqueFd output;
  std::shared_ptr<WorkerProcess> process;
};

Spawned spawn_worker(const std::string& executable) {
  auto failed = [](int err) {
    return std::runtime_error("The print worker could not be started: " + os_error_text(err));
  };
  int in_pipe[2];
  // O_CLOEXEC keeps every pipe end out of the child except where dup2 places them on stdin and
  // stdout.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) throw failed(errno);
  UniqueFd in_read(in_pipe[0]);
  UniqueFd in_write(in_pipe[1]);
  int out_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw failed(errno);
  UniqueFd out_read(out_pipe[0]);
  UniqueFd out_write(out_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  // stderr is discarded; the worker reports only through its stdout events.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = executable;
  std::string flag = "--print-worker";
  char* argv[] = {program.data(), flag.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn reports failure through its return value, not errno, so rc is what becomes the
  // error text.
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // On failure the UniqueFds close all four pipe ends.
  if (rc != 0) throw failed(rc);

  // The parent keeps only the write end of stdin and the read end of stdout; the child's ends
  // close when in_read and out_write leave scope, which lets the read loop see end of file once
  // the child exits.
  Spawned spawned;
  spawned.input->fd = std::move(in_write);
  spawned.output = std::move(out_read);
  spawned.process = std::make_shared<WorkerProcess>(pid);
  return spawned;
}

}  // namespace

WorkerProcess::WorkerProcess(pid_t pid) : pid_(pid), pidfd_(open_pidfd(pid)) {}

WorkerProcess::~WorkerProcess() {
  std::lock_guard lock(mutex_);
  if (!reaped_) {
    // Nobody waits any more: end it rather than leave a zombie.
    ::kill(pid_, SIGKILL);
    // Waits for the killed child so it does not remain a zombie.
    reap_locked(0);
  }
}

// Waits for the child with the given options, retrying on EINTR; answers false only when WNOHANG
// found it still running, and after one successful reap always answers true without waiting again.
bool WorkerProcess::reap_locked(int options) {
  if (reaped_) return true;
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, options)) < 0 && errno == EINTR) {
  }
  if (got < 0) throw std::runtime_error(os_error_text(errno));
  if (got == 0) return false;
  reaped_ = true;
  // Example: exit(3) gives 3, and termination by signal 15 gives 143.
  code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

// The pidfd becomes readable once the child ends, so the blocking waitpid after it returns at
// once.
int WorkerProcess::wait() {
  if (pidfd_.valid()) {
    // Wait without holding the lock, so that a cancel can still kill meanwhile.
    pollfd ended{pidfd_.get(), POLLIN, 0};
    while (::poll(&ended, 1, -1) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    reap_locked(0);
    return code_;
  }
  // Without a pidfd, a non-blocking reap every 50 ms, with the lock released between tries so
  // kill() can still take it.
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (reap_locked(WNOHANG)) return code_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A waitpid error counts as exited, so cancel_print's watcher stops instead of looping.
bool WorkerProcess::exited() {
  std::lock_guard lock(mutex_);
  try {
    return reap_locked(WNOHANG);
  } catch (const std::exception&) {
    return true;
  }
}

// Once reaped the pid may belong to another process, so the signal is sent only before reaping,
// under the same lock as reap_locked.
void WorkerProcess::kill() {
  std::lock_guard lock(mutex_);
  if (!reaped_) ::kill(pid_, SIGKILL);
}

void PrintJobs::set_pending(printing::Job job) {
  std::lock_guard lock(pending_mutex_);
  pending_ = std::move(job);
}

// Moving out of an optional leaves it engaged, so the reset is what empties the slot.
std::optional<printing::Job> PrintJobs::take_pending() {
  std::lock_guard lock(pending_mutex_);
  std::optional<printing::Job> taken = std::move(pending_);
  pending_.reset();
  return taken;
}

void PrintJobs::discard_pending() {
  std::lock_guard lock(pending_mutex_);
  pending_.reset();
}

void PrintJobs::set_running(RunningWorker worker) {
  std::lock_guard lock(running_mutex_);
  running_ = std::move(worker);
}

// Same move-then-reset as take_pending, so a second taker gets nothing.
std::optional<RunningWorker> PrintJobs::take_running() {
  std::lock_guard lock(running_mutex_);
  std::optional<RunningWorker> taken = std::move(running_);
  running_.reset();
  return taken;
}

// Clears the slot only if it still holds this process, so a finishing run never wipes a newer
// worker set meanwhile.
void PrintJobs::finish_running(const std::shared_ptr<WorkerProcess>& process) {
  std::lock_guard lock(running_mutex_);
  if (running_ && running_->process == process) running_.reset();
}

void PrintJobs::remember_printer(std::vector<std::uint8_t> settings) {
  std::lock_guard lock(remembered_mutex_);
  remembered_ = std::move(settings);
}

std::vector<std::uint8_t> PrintJobs::remembered_printer() {
  std::lock_guard lock(remembered_mutex_);
  return remembered_;
}

void PrintJobs::set_pending_system_print(std::vector<std::uint8_t> settings) {
  std::lock_guard lock(system_mutex_);
  system_pending_ = std::move(settings);
}

std::optional<std::vector<std::uint8_t>> PrintJobs::take_pending_system_print() {
  std::lock_guard lock(system_mutex_);
  std::optional<std::vector<std::uint8_t>> taken = std::move(system_pending_);
  system_pending_.reset();
  return taken;
}

// Blocks until the worker ends and answers "done" or "cancelled"; every other end throws
// std::runtime_error.
std::string run_worker(const std::string& executable, const printing::Job& job,
                       const std::vector<std::uint8_t>& document, PrintJobs& jobs,
                       const std::function<void(const printing::ProgressEvent&)>& on_progress) {
  Spawned spawned = spawn_worker(executable);
  // Registered as running before anything is written, so a cancel arriving from now on reaches
  // this worker.
  jobs.set_running({spawned.input, spawned.process});

  // The writer keeps the input's lock for its whole run, so a cancel's byte follows the job.
  std::string refused;
  std::thread writer([&refused, &job, &document, input = spawned.input] {
    std::lock_guard lock(input->mutex);
    // Writes nothing when the input is already closed.
    if (!input->fd.valid()) return;
    try {
      printing::write_job(input->fd.get(), job, document);
    } catch (const printing::JobRefused& refusal) {
      // Nothing was sent; closing the input lets the worker end instead of waiting.
      refused = refusal.what();
      input->fd.reset();
    } catch (const std::exception&) {
      // The worker stopped reading; its own last line says why.
    }
  });

  // The last non-progress event read is the one that decides the answer.
  std::optional<Event> outcome;
  printing::EventReader reader;
  std::vector<Event> events;
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(spawned.output.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // Ends of file and read errors both stop the loop; EINTR only retries.
    if (got <= 0) break;
    events.clear();
    const bool readable = reader.feed(chunk, static_cast<std::size_t>(got), events);
    for (const Event& event : events) {
      if (const auto* progress = std::get_if<printing::ProgressEvent>(&event)) {
        on_progress(*progress);
      } else {
        outcome = event;
      }
    }
    if (!readable) break;
  }
  // The read end is closed before joining, so a worker still writing events fails on its pipe
  // rather than waiting on a reader that is gone.
  spawned.output.reset();

  // Joined before the wait and before returning, so `refused` is final and the thread's references
  // to job and document never outlive them.
  writer.join();
  std::optional<std::string> wait_error;
  int code = 0;
  try {
    code = spawned.process->wait();
  } catch (const std::exception& e) {
    wait_error = e.what();
  }
  // The running slot is released before any answer or throw.
  jobs.finish_running(spawned.process);

  // A refused job outranks whatever the worker reported.
  if (!refused.empty()) throw std::runtime_error(refused);
  if (outcome) {
    if (std::holds_alternative<printing::DoneEvent>(*outcome)) return "done";
    if (std::holds_alternative<printing::CancelledEvent>(*outcome)) return "cancelled";
    // Any other event is taken as a FailedEvent, and its message becomes the error.
    throw std::runtime_error(std::get<printing::FailedEvent>(*outcome).message);
  }
  // With no outcome event, a wait error is reported first, otherwise the exit code.
  if (wait_error) throw std::runtime_error(*wait_error);
  throw std::runtime_error(unexpected_stop(code));
}

void cancel_print(PrintJobs& jobs, std::chrono::milliseconds limit) {
  // Also drops a job chosen in the dialog but not yet run.
  jobs.discard_pending();
  // Taking the worker means a second cancel finds nothing, and run_worker's finish_running later
  // finds the slot empty.
  std::optional<RunningWorker> running = jobs.take_running();
  if (!running) return;
  {
    // The writer holds this lock for its whole run, so the 'C' byte lands after the complete job,
    // never inside it.
    std::lock_guard lock(running->input->mutex);
    if (running->input->fd.valid()) {
      try {
        const char cancel = 'C';
        printing::write_all(running->input->fd.get(), &cancel, 1);
      } catch (const std::exception&) {
        // The worker is already gone or no longer reading.
      }
    }
  }
  // The detached watcher holds its own reference to the process, so it may outlive run_worker; it
  // checks every 250 ms and kills the child once `limit` has passed.
  std::thread([process = running->process, limit] {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!process->exited()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        process->kill();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  }).detach();
}

std::string own_executable() {
  std::error_code error;
  // The /proc/self/exe link names this running binary, which the worker is started from.
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error(os_error_text(error.value()));
  return path.string();
}

}  // namespace korvia::commands::print
