// A project in a fresh directory for compiling processes and macros: the
// kit's own ADV\VXR.CON, a small vocabulary, and a run state as the driver
// sets it up, so one source can be compiled and its files read back.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands.h"
#include "context.h"
#include "encode.h"
#include "test_dir.h"
#include "word_record.h"

namespace vxk_test {

// "9B 00 0A" -> bytes.
inline std::string Hex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

inline std::string ShowHex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : bytes) {
    if (!s.empty()) s += ' ';
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

inline std::string ShippedTablePath() { return std::string(KIT_BIN_DIR) + "/ADV/VXR.CON"; }

struct Outcome {
  bool failed = false;
  std::string message;
  uint16_t line = 0;
};

class CompileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory("ADV");
    std::string table = ReadRaw(ShippedTablePath());
    ASSERT_FALSE(table.empty()) << "the build makes " << ShippedTablePath();
    UseTable(table);
    ctx_.verbs.Add("coger", 20);
    ctx_.verbs.Add("tomar", 20);
    ctx_.verbs.Add("mirar", 30);
    ctx_.verbs.Add("bucle", 40);  // a verb that is also used as a label
    ctx_.verbs.Seal();
    ctx_.nouns.Add("llave", 5);
    ctx_.nouns.Add("puert", 6);
    ctx_.nouns.Add("mirar", 7);
    ctx_.nouns.Seal();
    ctx_.third.Add("con", 2);
    ctx_.third.Seal();
    ctx_.globals.Add("objetos", 12);
    ctx_.globals.Add("x", 0xFFFF);
  }
  void UseTable(const std::string& vxr_con) {
    auto t = std::make_shared<vxk::CommandTable>();
    t->Parse(vxr_con);
    ctx_.commands = t;
  }

  // Compiles `source` as the listed file `name`, as the driver does.
  Outcome Compile(const std::string& name, const std::string& source) {
    vxk::SourceReader reader;
    reader.OpenBytes(source);
    ctx_.file_name = name;
    ctx_.outputs = vxk::OutputsFor(name);
    ctx_.source = &reader;
    Outcome o;
    try {
      if (ctx_.outputs.kind == vxk::FileKind::kMacro) vxk::CompileMacro(ctx_);
      else vxk::CompileProcess(ctx_);
    } catch (const vxk::CompileError& e) {
      o.failed = true;
      o.message = e.message;
      o.line = e.line;
      EXPECT_EQ(e.file, name);
      ctx_.out.Abandon();
      ctx_.texts.Abandon();
    }
    ctx_.source = nullptr;
    CommitOutputs();
    return o;
  }

  // One folded instruction line (the space behind it is added here) in a
  // fresh output file, as line 1; its bytes, or the error.
  Outcome Encode(const std::string& line, vxk::Dialect dialect, std::string* bytes) {
    vxk::SourceReader reader;
    reader.OpenBytes(line + "\n");
    std::string l;
    reader.ReadPhysicalLine(&l);
    ctx_.source = &reader;
    ctx_.file_name = "T.VXR";
    ctx_.out.Create("T.OUT");
    Outcome o;
    try {
      vxk::CompileInstruction(ctx_, labels_, line + " ", dialect);
      ctx_.out.Finish();
    } catch (const vxk::CompileError& e) {
      o.failed = true;
      o.message = e.message;
      o.line = e.line;
      ctx_.out.Abandon();
    }
    ctx_.source = nullptr;
    CommitOutputs();
    *bytes = ReadRaw("T.OUT");
    return o;
  }

  // The outputs replace the old files as at the end of a run.
  void CommitOutputs() {
    std::string failed;
    EXPECT_EQ(ctx_.staged.Commit(&failed), 0) << failed;
  }

  vxk::Context ctx_;
  vxk::LabelTable labels_;
};

}  // namespace vxk_test
