#include "tests/support/LockSimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "tests/support/ProgramFolder.h"

namespace orvo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Generating a large sample lock takes a moment, more so under the
// sanitizers; a simulator that has not spoken by then is stuck.
constexpr auto kStartTimeout = std::chrono::seconds(15);
constexpr auto kStopTimeout = std::chrono::seconds(5);

// The simulator's error output goes to an unlinked temporary file, so it can
// write as much as it likes without ever blocking, and the helper can quote
// it when the start fails.
int OpenErrorFile() {
  std::string name = (fs::temp_directory_path() / "orvo-locksim-err-XXXXXX").string();
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("LockSimProcess: cannot create a temporary file");
  unlink(name.c_str());
  return fd;
}

std::string ReadWhole(int fd) {
  std::string text;
  char buf[4096];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = pread(fd, buf, sizeof buf, offset);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    offset += n;
  }
  return text;
}

std::string Describe(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("was killed by ") + strsignal(WTERMSIG(status));
  return "ended";
}

}  // namespace

LockSimProcess::LockSimProcess(std::vector<std::string> args) {
  const std::string program = (BuildProgramDir() / "orvo-locksim").string();
  if (access(program.c_str(), X_OK) != 0)
    throw std::runtime_error("LockSimProcess: " + program + " is not built");

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("LockSimProcess: pipe failed");
  // Opened before fork so the child inherits it; closed by Stop().
  errorFd_ = OpenErrorFile();

  pid_ = fork();
  if (pid_ < 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("LockSimProcess: fork failed");
  }
  if (pid_ == 0) {
    // Child: only async-signal-safe calls from here to exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive a crashed test
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2, SIGPIPE}) signal(s, SIG_DFL);
    dup2(out[1], STDOUT_FILENO);
    dup2(errorFd_, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  stdoutFd_ = out[0];

  // Wait for the first line: the pseudo-terminal's path.
  std::string line;
  const auto deadline = Clock::now() + kStartTimeout;
  bool gotLine = false;
  bool outputClosed = false;
  while (!gotLine) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{stdoutFd_, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char c;
    const ssize_t n = read(stdoutFd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // the simulator closed its output: it is ending
      outputClosed = true;
      break;
    }
    if (c == '\n')
      gotLine = true;
    else
      line.push_back(c);
  }

  if (!gotLine || line.empty()) {
    // Keep the error output for the message rather than passing it on.
    const int errorFd = errorFd_;
    errorFd_ = -1;
    const auto exitDeadline = Clock::now() + std::chrono::seconds(2);
    while (outputClosed && !Reap(false) && Clock::now() < exitDeadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool ended = Reap(false) && waitStatus_ != -1;
    Stop();
    std::string what = "LockSimProcess: orvo-locksim ";
    what += ended ? Describe(waitStatus_) : "did not print its pseudo-terminal in time";
    const std::string said = ReadWhole(errorFd);
    close(errorFd);
    if (!said.empty()) what += ": " + said;
    throw std::runtime_error(what);
  }
  ptyPath_ = line;
}

LockSimProcess::~LockSimProcess() { Stop(); }

const std::string& LockSimProcess::PtyPath() const { return ptyPath_; }

bool LockSimProcess::Reap(bool wait) const {
  if (reaped_) return true;
  if (pid_ <= 0) return true;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  if (r == pid_) {
    reaped_ = true;
    waitStatus_ = status;
  } else if (r < 0 && errno == ECHILD) {
    reaped_ = true;
  }
  return reaped_;
}

void LockSimProcess::Stop() {
  if (pid_ > 0 && !Reap(false)) {
    kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + kStopTimeout;
    while (!Reap(false) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!Reap(false)) {
      kill(pid_, SIGKILL);
      Reap(true);
    }
  }
  if (stdoutFd_ >= 0) {
    close(stdoutFd_);
    stdoutFd_ = -1;
  }
  if (errorFd_ >= 0) {
    const std::string said = ErrorOutput();
    if (!said.empty()) std::fprintf(stderr, "[orvo-locksim] %s", said.c_str());
    close(errorFd_);
    errorFd_ = -1;
  }
}

std::string LockSimProcess::ErrorOutput() const { return errorFd_ >= 0 ? ReadWhole(errorFd_) : ""; }

void LockSimProcess::Signal(int signo) const {
  if (!Running()) throw std::runtime_error("LockSimProcess: the simulator is not running");
  kill(pid_, signo);
}

void LockSimProcess::SwitchOff() { Signal(SIGUSR1); }
void LockSimProcess::SwitchOn() { Signal(SIGUSR2); }

void LockSimProcess::AddRecords(const std::string& stateFile, const std::string& recordLog) {
  const std::string path = stateFile + ".new";
  {
    // Written beside and renamed, so the simulator never reads half of it.
    std::ofstream out(path + ".part", std::ios::binary);
    out << recordLog;
    if (!out.flush()) throw std::runtime_error("LockSimProcess: cannot write " + path);
  }
  std::filesystem::rename(path + ".part", path);
  Signal(SIGHUP);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("LockSimProcess: the simulator did not take " + path);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool LockSimProcess::Running() const { return pid_ > 0 && !Reap(false); }

}  // namespace orvo::test
