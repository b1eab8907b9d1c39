// A machine without SDL2 (the package only recommends it): a window or a
// sound asked for says in one line what is missing and how to install it,
// once, and on a machine only after the owner has given the screen back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "../../platform/src/sdl_library.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace pc::internal {
class Frontend;
Frontend* StartWindowFrontend(bool whole_run);
}  // namespace pc::internal

namespace {

const std::string kHow = ": falta la biblioteca SDL2; inst\xC3\xA1lela con: apt-get install libsdl2-2.0-0\n";

// Runs `body` in a child whose SDL2 is a library that is not there; its
// standard error, and whether the body's own checks held.
std::string StderrWithoutSdl(const std::function<bool()>& body, bool* held) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    pc::internal::SdlLibraryName() = "libkit-test-no-such-sdl.so.0";
    _exit(body() ? 0 : 1);
  }
  close(fds[1]);
  std::string got;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  *held = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return got;
}

bool OpenSound() {
  pc::audio::Open(pc::audio::Sink::kSdl);
  return pc::audio::CurrentSink() == pc::audio::Sink::kNone;
}

TEST(SdlNote, SaysWhatIsMissingOnceAndAfterTheScreen) {
  const struct {
    const char* what;
    std::function<bool()> body;
    std::string said;
  } cases[] = {
      {"sound twice, no machine", [] { return OpenSound() && OpenSound(); }, "Sin sonido" + kHow},
      {"sound, then a window, no machine",
       [] { return OpenSound() && pc::internal::StartWindowFrontend(false) == nullptr; },
       "Sin sonido" + kHow + "Sin ventana" + kHow},
      {"window and sound on a machine: told when its owner leaves it",
       [] {
         pc::rig::StartHeadless();
         bool ok = pc::internal::StartWindowFrontend(true) == nullptr && OpenSound() &&
                   pc::internal::StartWindowFrontend(false) == nullptr;
         if (write(STDERR_FILENO, "--\n", 3) != 3) ok = false;
         pc::StopMachine();
         return ok;
       },
       "--\nSin ventana ni sonido" + kHow},
  };
  for (const auto& c : cases) {
    bool held = false;
    EXPECT_EQ(StderrWithoutSdl(c.body, &held), c.said) << c.what;
    EXPECT_TRUE(held) << c.what;
  }
}

}  // namespace
