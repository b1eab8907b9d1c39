// Build-time program: help_builder --out DIR [--commands TABLE]
//   [--require TOPIC,...] PAGE...
// Writes DIR/AYUDA.H00 and DIR/AYUDA.H01, or lists what it refuses and fails.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "builder.h"

namespace {

// Binary mode hands CR bytes through unchanged; SplitLines drops them itself.
bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text->assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

// Writes to path + ".new" and renames it over path, so a failed write leaves the earlier file in
// place; the inner block closes the stream before the rename.
bool WriteAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path temp = path.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace help::builder;
  std::string out_dir, commands_path;
  std::vector<std::string> required, sources;
  // An option takes the next argument; anything else, including an unknown option or an option
  // given last without its value, is taken as a page source.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out_dir = argv[++i];
    } else if (arg == "--commands" && i + 1 < argc) {
      commands_path = argv[++i];
    } else if (arg == "--require" && i + 1 < argc) {
      // Items are split on commas and empty ones skipped: "A,,B," gives A and B. Repeated
      // --require options add to the same list.
      std::string list = argv[++i];
      size_t at = 0;
      while (at <= list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        if (end > at) required.push_back(list.substr(at, end - at));
        at = end + 1;
      }
    } else {
      sources.push_back(arg);
    }
  }
  // Exit status 2 is for usage; refused input and write failures give 1.
  if (out_dir.empty()) {
    std::cerr << "usage: help_builder --out DIR [--commands TABLE] [--require T,...] PAGE...\n";
    return 2;
  }

  std::vector<std::string> errors;
  std::vector<SourcePage> pages;
  for (const std::string& path : sources) {
    std::string text;
    if (!ReadText(path, &text)) {
      errors.push_back(path + ": cannot be read");
      continue;
    }
    SourcePage page;
    // Only pages that parsed cleanly are kept, but their messages still stop the build.
    if (ParsePageSource(path, text, &page, &errors)) pages.push_back(std::move(page));
  }
  std::vector<Command> commands;
  if (!commands_path.empty()) {
    std::string text;
    if (!ReadText(commands_path, &text)) {
      errors.push_back(commands_path + ": cannot be read");
    } else {
      // Commands that passed are kept even when others were refused; the messages then stop the
      // build.
      ParseCommandTable(commands_path, text, &commands, &errors);
    }
  }
  // Generated pages follow the written ones, and CommandPages skips topics those already hold.
  for (SourcePage& p : CommandPages(commands, pages)) pages.push_back(std::move(p));

  HelpFiles files;
  // BuildHelpFiles runs only when every source was read and parsed without a message.
  if (errors.empty()) BuildHelpFiles(pages, required, &files, &errors);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::cerr << "help_builder: " << e << "\n";
    return 1;
  }
  const std::filesystem::path dir(out_dir);
  // The pages file is written before the index.
  if (!WriteAtomically(dir / "AYUDA.H01", files.pages) ||
      !WriteAtomically(dir / "AYUDA.H00", files.index)) {
    std::cerr << "help_builder: cannot write into " << out_dir << "\n";
    return 1;
  }
  std::cout << "help_builder: " << pages.size() << " pages, " << files.index.size() / 17
            << " topics, " << files.pages.size() << " bytes of text\n";
  return 0;
}
