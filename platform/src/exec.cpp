// DOS EXEC on Linux: finding the program, starting it without a shell, and
// waiting for it while the machine keeps going.
#include "pc/exec.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exec_internal.h"
#include "host/host.h"
#include "machine_state.h"
#include "pc/cp850.h"
#include "pc/dos.h"

extern char** environ;

namespace pc {
namespace internal {

std::vector<std::string> ChildEnvironment(int machine_fd) {
  std::vector<std::string> env;
  std::string prefix = std::string(kMachineVariable) + "=";
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
  if (machine_fd >= 0) env.push_back(prefix + std::to_string(machine_fd));
  return env;
}

pid_t Spawn(const SpawnPlan& plan, int* error) {
  std::vector<char*> argv, envp;
  for (const auto& a : plan.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : plan.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // A pipe that closes on a successful exec tells the parent whether it worked.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    *error = dos::kTooManyFiles;
    return -1;
  }
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    int err = 0;
    if (plan.inherit_fd >= 0 && fcntl(plan.inherit_fd, F_SETFD, 0) != 0) err = errno;
    if (err == 0 && !plan.directory.empty() && chdir(plan.directory.c_str()) != 0) err = errno;
    if (err == 0 && plan.stdout_fd >= 0 && dup2(plan.stdout_fd, STDOUT_FILENO) < 0) err = errno;
    if (err == 0 && plan.stderr_fd >= 0 && dup2(plan.stderr_fd, STDERR_FILENO) < 0) err = errno;
    if (err == 0) {
      execve(plan.path.c_str(), argv.data(), envp.data());
      err = errno;
    }
    (void)!write(report[1], &err, sizeof err);
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    *error = dos::kTooManyFiles;
    return -1;
  }
  int err = 0;
  ssize_t n;
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == sizeof err) {
    waitpid(pid, nullptr, 0);
    *error = err == ENOENT ? dos::kFileNotFound : err == ENOTDIR ? dos::kPathNotFound : dos::kAccessDenied;
    return -1;
  }
  *error = 0;
  return pid;
}

int PidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

}  // namespace internal

namespace exec {
namespace {

bool Executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// "ADV\TESTER.EXE" → "TESTER"; "vxk" → "VXK".
std::string BaseName(std::string_view dos_name) {
  size_t slash = dos_name.find_last_of("\\/:");
  std::string_view base = slash == std::string_view::npos ? dos_name : dos_name.substr(slash + 1);
  return std::string(base.substr(0, base.find('.')));
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

bool SameDirectory(const std::string& file, const std::string& dir) {
  size_t slash = file.rfind('/');
  std::string file_dir = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
  struct stat a {}, b {};
  return stat(file_dir.c_str(), &a) == 0 && stat(dir.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

Result Started(int error) {
  Result r;
  r.error = error;
  return r;
}

Result Ended(int status) {
  Result r;
  if (WIFEXITED(status)) {
    r.how = Ending::kExited;
    r.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.how = Ending::kSignalled;
    r.signal = WTERMSIG(status);
  }
  return r;
}

int Open(const char* path, int flags) { return open(path, flags | O_CLOEXEC, 0600); }

// Starts and waits. A kit program runs on this machine; anything else is
// given the terminal.
Result RunResolved(const std::string& path, bool kit_program, std::vector<std::string> argv,
                   const Options& options) {
  internal::SpawnPlan plan;
  plan.path = path;
  plan.argv = std::move(argv);
  if (!options.directory.empty()) {
    std::string dir;
    if (int e = dos::Resolve(options.directory, true, &dir); e != dos::kOk)
      return Started(e == dos::kFileNotFound ? dos::kPathNotFound : e);
    plan.directory = dir;
  }
  int machine_fd = kit_program && HaveMachine() ? internal::MachineFd() : -1;
  plan.env = internal::ChildEnvironment(machine_fd);
  plan.inherit_fd = machine_fd;
  int nul = -1;
  if (options.output_to_nul) {
    nul = Open("/dev/null", O_WRONLY);
    plan.stdout_fd = nul;
  }
  internal::Frontend* frontend =
      HaveMachine() && internal::IsOwner() ? internal::CurrentFrontend() : nullptr;
  bool give_terminal = !kit_program && frontend != nullptr;
  // What was drawn last (an error row) is on the terminal before the child
  // can draw over it.
  if (frontend != nullptr) frontend->Pump();
  if (give_terminal) frontend->Suspend();
  // The child owns the keyboard's signals while it runs, as system() does.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);

  // Whatever idleness was seen before belongs to an earlier program.
  if (machine_fd >= 0) internal::SignalEvent();
  int error = 0;
  pid_t pid = internal::Spawn(plan, &error);
  if (nul >= 0) close(nul);
  Result result;
  if (pid < 0) {
    result = Started(error);
  } else {
    int status = 0;
    if (kit_program && HaveMachine()) {
      int pidfd = internal::PidFd(pid);
      status = internal::WaitForChild(pid, pidfd);
      if (pidfd >= 0) close(pidfd);
    } else {
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    result = Ended(status);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (give_terminal) frontend->Resume();
  return result;
}

}  // namespace

std::string InstallDirectory() { return host::InstallDirectory(); }

std::string FindProgram(std::string_view program, bool* kit_program) {
  if (kit_program != nullptr) *kit_program = false;
  if (program.empty()) return {};
  // The current directory first, as DOS searched it: the name as given, then
  // a Linux program of the same name without its DOS extension.
  std::string path;
  // A kit program reached through the install directory itself is still ours.
  auto found = [&](std::string p) {
    if (!p.empty() && p[0] != '/') {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd) != nullptr) p = std::string(cwd) + "/" + p;
    }
    if (kit_program != nullptr) *kit_program = SameDirectory(p, InstallDirectory());
    return p;
  };
  if (dos::Resolve(program, true, &path) == dos::kOk && Executable(path)) return found(path);
  std::string base = BaseName(program);
  size_t slash = std::string_view(program).find_last_of("\\/:");
  std::string dir = slash == std::string_view::npos ? std::string() : std::string(program.substr(0, slash + 1));
  if (!base.empty() && base != program && dos::Resolve(dir + base, true, &path) == dos::kOk &&
      Executable(path))
    return found(path);
  // Then the kit's own programs, by their name without extension.
  if (base.empty() || base.find_first_of("/") != std::string::npos) return {};
  path = InstallDirectory() + "/" + Lower(base);
  if (Executable(path)) {
    if (kit_program != nullptr) *kit_program = true;
    return path;
  }
  return {};
}

Result Run(std::string_view program, std::string_view command_tail, const Options& options) {
  bool kit = false;
  std::string path;
  if (options.directory.empty()) {
    path = FindProgram(program, &kit);
  } else {
    // The child's directory is the current one when DOS looks for it.
    std::string dir;
    if (int e = dos::Resolve(options.directory, true, &dir); e != dos::kOk)
      return Started(e == dos::kFileNotFound ? dos::kPathNotFound : e);
    int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (here >= 0 && chdir(dir.c_str()) == 0) {
      path = FindProgram(program, &kit);
      (void)!fchdir(here);
    }
    if (here >= 0) close(here);
    if (path.empty()) path = FindProgram(program, &kit);  // then where this program is
  }
  if (path.empty()) return Started(dos::kFileNotFound);
  std::vector<std::string> argv{path};
  std::string word;
  // Words as a DOS program split its tail: spaces and control characters.
  for (char c : std::string(command_tail) + " ") {
    if (static_cast<uint8_t>(c) <= ' ') {
      if (!word.empty()) argv.push_back(cp850::ToUtf8(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  return RunResolved(path, kit, std::move(argv), options);
}

Result RunCommand(std::string_view command_line, const Options& options) {
  std::string shell = dos::GetEnv("COMSPEC");
  if (shell.empty()) shell = "/bin/sh";
  std::vector<std::string> argv{shell};
  if (!command_line.empty()) {
    argv.emplace_back("-c");
    argv.push_back(cp850::ToUtf8(command_line));
  }
  if (!Executable(shell)) return Started(dos::kFileNotFound);
  return RunResolved(shell, false, std::move(argv), options);
}

}  // namespace exec
}  // namespace pc
