// The help builder: readable page sources and the command table in, the
// index AYUDA.H00 and the pages AYUDA.H01 out. Every page it writes keeps the
// page rules the viewer relies on; a source that breaks one is refused.
//
// A page source (UTF-8, one page per file):
//   @ TOPIC [ALIAS ...]      first line: the topic and any further topics
//   text lines ...           the page as shown; |text| is a link, || shows |
// Topics are upper-cased (a-z) and hold 1 to 8 characters. Trailing empty
// lines are dropped. Each line is written with CR LF and the page gets one
// further byte (Ctrl-Z), which the viewer never shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace help::builder {

struct SourcePage {
  std::string origin;               // file name, for messages
  std::vector<std::string> topics;  // CP850, upper case; the first is the page's own
  std::vector<std::string> lines;   // CP850
  std::vector<int> line_numbers;    // in the source, for messages
};

struct Command {
  int code = 0;
  std::string name;       // folded form, CP850
  std::string signature;  // as in the table, "-" for an unused position
  std::string meaning;    // CP850
};

// Parses one page source; appends messages for what it refuses.
bool ParsePageSource(const std::string& origin, const std::string& utf8, SourcePage* page,
                     std::vector<std::string>* errors);

// Parses the command table's readable source (code, name, signature,
// meaning separated by TABs; lines starting with '#' are comments).
bool ParseCommandTable(const std::string& origin, const std::string& utf8,
                       std::vector<Command>* commands, std::vector<std::string>* errors);

// The pages made from the command table: one per command (its name upper-cased
// and cut to 8 characters as Ctrl+F1 in the editor reaches it), the command
// lists and "COMANDOS". Commands whose topic a written page already has are
// left to that page.
std::vector<SourcePage> CommandPages(const std::vector<Command>& commands,
                                     const std::vector<SourcePage>& written);

struct HelpFiles {
  std::vector<uint8_t> index;  // AYUDA.H00
  std::vector<uint8_t> pages;  // AYUDA.H01
};

// Lays out all pages and checks them: page rules (1500 bytes, 30 links,
// w 74, L 23, closed links), topics given twice, links that lead to no page,
// and the topics in `required`. False with messages when anything is refused.
bool BuildHelpFiles(const std::vector<SourcePage>& pages, const std::vector<std::string>& required,
                    HelpFiles* files, std::vector<std::string>* errors);

}  // namespace help::builder
