// A scratch project for the compiler's fuzz targets: a directory of its own
// with ADV, a small vocabulary and constants, a compiled macro larger than
// the output buffer, and a run state ready to compile a source from memory.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "commands.h"
#include "context.h"
#include "dbfiles.h"

namespace vxk_fuzz {

// The kit's command table, made from data/commands.tsv as the build does.
inline std::string KitTable() {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/data/commands.tsv", std::ios::binary);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string code, name, signature;
    std::getline(ss, code, '\t');
    std::getline(ss, name, '\t');
    std::getline(ss, signature, '\t');
    out += name + "\r\n" + signature + "\r\n";
  }
  return out;
}

// The compiler names its files relative to the current directory; the
// project's directory is made current only while a source compiles, so the
// fuzzer's own relative paths (corpus, crash files) keep working.
class Project {
 public:
  Project() {
    char tmpl[] = "/tmp/vxk-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir_ = tmpl;
    home_ = std::filesystem::current_path();
    Enter();
    std::filesystem::create_directory("ADV");
    // A compiled macro bigger than the 65,024-byte output buffer.
    std::string big(vxk::kBlockBytes + 4321, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    std::ofstream("GRAN.MCP", std::ios::binary) << big;
    ctx.verbs.Add("coger", 20);
    ctx.verbs.Add("mirar", 30);
    ctx.verbs.Seal();
    ctx.nouns.Add("llave", 5);
    ctx.nouns.Seal();
    ctx.third.Seal();
    ctx.globals.Add("objetos", 12);
    Leave();
  }
  void Enter() {
    if (chdir(dir_.c_str()) != 0) abort();
  }
  void Leave() {
    if (chdir(home_.c_str()) != 0) abort();
  }
  void UseTable(std::string_view text) {
    auto t = std::make_shared<vxk::CommandTable>();
    t->Parse(text);
    ctx.commands = t;
  }
  // Compiles one source as the driver would; errors end it as they end a run.
  void Compile(const std::string& name, std::string_view source) {
    vxk::SourceReader reader;
    reader.OpenBytes(source);
    // The first read may already be the told error of a UTF-8 character
    // outside code page 850; the driver makes it the run's error record.
    bool empty = true;
    try {
      empty = reader.AtEnd();
    } catch (const vxk::IoError&) {
    }
    if (empty) return;
    Enter();
    ctx.file_name = name;
    ctx.outputs = vxk::OutputsFor(name);
    ctx.source = &reader;
    try {
      if (ctx.outputs.kind == vxk::FileKind::kMacro) vxk::CompileMacro(ctx);
      else vxk::CompileProcess(ctx);
    } catch (const vxk::CompileError&) {
      Stop();
    } catch (const vxk::IoError&) {
      Stop();
    }
    ctx.source = nullptr;
    // The outputs replace their files as at the end of a run.
    std::string failed;
    ctx.staged.Commit(&failed);
    Leave();
  }

  vxk::Context ctx;

 private:
  // The outputs as far as they were written; an output that cannot be
  // written leaves them all old.
  void Stop() {
    try {
      ctx.out.Abandon();
      ctx.texts.Abandon();
    } catch (const vxk::IoError&) {
      ctx.out.Discard();
      ctx.texts.Discard();
      ctx.staged.DropSource();
    }
  }

  std::string dir_;
  std::filesystem::path home_;
};

}  // namespace vxk_fuzz
