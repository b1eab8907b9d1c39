// Starting other programs through the machine's EXEC.
#include "environment/actions.h"
#include "pc/exec.h"
#include "toolkit/dialog.h"

namespace vxr {
namespace {

ProgramRun Exec(std::string_view program, std::string_view command_line,
                std::string_view directory) {
  pc::exec::Options options;
  options.directory = std::string(directory);
  pc::exec::Result r;
  if (program == kCommandInterpreter) {
    // The interpreter of this system takes the command without DOS's "/c".
    std::string_view command = command_line;
    if (command.substr(0, 3) == "/c ") command.remove_prefix(3);
    r = pc::exec::RunCommand(command, options);
  } else {
    r = pc::exec::Run(program, command_line, options);
  }
  ProgramRun run;
  run.started = r.how != pc::exec::Ending::kNotStarted;
  run.error = r.error;
  // The DOS exit status: the code, with the termination kind above it.
  if (r.how == pc::exec::Ending::kExited) run.exit_status = r.exit_code;
  else if (r.how == pc::exec::Ending::kSignalled) run.exit_status = 0x100 | r.signal;
  return run;
}

ProgramStarter g_starter = Exec;

}  // namespace

ProgramRun StartProgram(std::string_view program, std::string_view command_line,
                        std::string_view directory) {
  return g_starter(program, command_line, directory);
}

void SetProgramStarter(ProgramStarter starter) { g_starter = starter ? starter : Exec; }

bool TellIfNotStarted(std::string_view program, const ProgramRun& run) {
  if (run.started) return true;
  std::string name(program);
  tk::ShowBaseScreen();
  tk::MessageBox(run.error == 2 || run.error == 3 ? "NO SE ENCUENTRA " + name : "NO SE PUEDE EJECUTAR " + name);
  return false;
}

}  // namespace vxr
