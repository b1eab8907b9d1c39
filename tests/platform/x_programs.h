// Starting the outside programs of the window tests (Xvfb, the kit's
// programs on its display): found on PATH, run with extra environment, an
// optional directory and one descriptor kept open (Xvfb's -displayfd).
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace xtest {

inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((d + "/" + name).c_str(), X_OK) == 0) return d + "/" + name;
  return "";
}

inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& dir, int out_fd, int keep_fd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(out_fd >= 0 ? out_fd : null, 1);
  dup2(out_fd >= 0 ? out_fd : null, 2);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != keep_fd) close(fd);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

// Starts Xvfb (its path) on a free display; the display's name (":N"), or
// "" when it did not start. *pid is Xvfb's process either way.
inline std::string StartXvfb(const std::string& xvfb, pid_t* pid) {
  // Xvfb picks a free display and writes its number once it listens.
  int ready[2];
  if (pipe(ready) != 0) return "";
  *pid = Spawn({xvfb, "-displayfd", std::to_string(ready[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"}, {},
               "", -1, ready[1]);
  close(ready[1]);
  std::string number;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  return number.empty() ? "" : ":" + number;
}

}  // namespace xtest
