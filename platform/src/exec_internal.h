// Starting a Linux program without a shell, for EXEC and the rig.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace pc::internal {

struct SpawnPlan {
  std::string path;
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::string directory;  // Linux path; empty: this process's
  int stdout_fd = -1;     // -1: inherited
  int stderr_fd = -1;
  int inherit_fd = -1;    // a close-on-exec descriptor the child keeps
};

// The child's pid, or -1 with a DOS error (2 not found, 5 refused ...).
pid_t Spawn(const SpawnPlan& plan, int* error);
// This process's environment without the machine's variable, and with it
// naming `machine_fd` when that is not -1.
std::vector<std::string> ChildEnvironment(int machine_fd);
int PidFd(pid_t pid);

}  // namespace pc::internal
