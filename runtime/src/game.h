// A game in play: the state an adventure changes, the processes that change
// it, the turn loop, the player's input and walkthroughs. The execution model
// is written down in runtime/README.md and the help page "Cómo se ejecuta una
// aventura".
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "adventure.h"
#include "chance.h"
#include "parser.h"
#include "graphics.h"
#include "screen.h"
#include "sysmess.h"

namespace rt {

// System flags: 0-63 belong to the runtime.
enum SystemFlag : uint8_t {
  kFlagDark = 0,       // 1 while the player's location is dark
  kFlagCarried = 1,    // objects carried in the hands
  kFlagScore = 30,
  kFlagMaxScore = 31,  // what pscore counts as 100%
  kFlagVerb = 33,
  kFlagNoun = 34,
  kFlagPrep = 35,
  kFlagNoun2 = 36,
  kFlagLocation = 37,  // the player's location
  kFlagTurns = 38,     // 16 bits: 38 low, 39 high
  kFlagKey = 40,       // code of the last key read
  kFlagObject = 41,    // object referred to by the order (whato), 255 none
  // Adjectives of the noun and the second noun, 255 none; set only in an
  // adventure with adjectives, so an older one keeps these flags to itself.
  kFlagAdjective = 42,
  kFlagAdjective2 = 43,
  kFlagMacro = 255,    // the value of the running macro call
};

constexpr int kStacks = 4;
constexpr int kStackDepth = 32;
constexpr int kQueueLength = 32;
constexpr int kCallDepth = 64;
// Instructions run without the player being asked anything before the run
// counts as stuck (a loop that never ends, a macro that never returns).
constexpr uint64_t kStuckInstructions = 50'000'000;
// The copy of the game's text that `transcr 1` starts, in the project.
constexpr char kTranscriptFile[] = "TRANSCR.TXT";

struct State {
  std::array<uint8_t, 256> flags{};
  std::vector<uint8_t> object_location, object_weight;
  std::vector<uint16_t> object_attributes;
  std::vector<uint8_t> location_lit;
  std::vector<std::array<Exit, kExits>> exits;
  std::array<std::vector<uint8_t>, kStacks> stacks, queues;
  std::array<std::bitset<256>, kStacks> sets;
  uint16_t indicators = 0;
  uint8_t max_objects = 255, max_weight = 255;
};

// Media and device state that commands set and conditions read; nothing is
// drawn or played by this runtime.
struct Media {
  uint16_t picture = 0, music = 0, sound = 0, anim = 0, tempo = 0;
  bool picture_shown = false, music_playing = false, loop_music = false, sounds_on = true;
  uint8_t font = 0, video_mode = 0, volume = 99, border = 0;
  std::array<uint16_t, kStacks> icons{};
  std::array<bool, kStacks> icon_loaded{};
  bool cursor = true, mouse = false, trace = false, transcript_on = false;
  // Media that could not be had, in Spanish, for the diagnostics; the game goes on.
  std::vector<std::string> notes;
};

// The sound's clock follows the machine's ticks (virtual under the rig), so
// what is heard keeps its timing in a WAV.
void UseMachineClockForSound();

enum class Stop { kNone, kEnd, kRestart, kExit, kError };

// Where orders come from besides the keyboard.
struct Walkthrough {
  struct Line {
    int number;
    char kind;  // 'o' order, '?' must contain, '!' must not contain
    std::string text;
  };
  std::vector<Line> lines;
  size_t next = 0;
  std::string file;
};
// Reads a walkthrough file; "" or the message.
// `shown` names the file in reports (the name as on disk, from the project).
std::string LoadWalkthrough(const std::string& dos_name, Walkthrough* out, const std::string& shown = "");
std::string ParseWalkthrough(const std::vector<uint8_t>& bytes, const std::string& name, Walkthrough* out);

class Game {
 public:
  Game(const Database* db, const std::string& save_dir);
  // Plays until the adventure ends; answers the exit status (0, or 1 after a
  // run-time error or a missed expectation).
  int Play();
  // A walkthrough's chance starts from kWalkthroughSeed unless SetSeed chose.
  void UseWalkthrough(Walkthrough* w, bool keep_playing) {
    walk_ = w;
    keep_playing_ = keep_playing;
    if (!seed_chosen_) Seed(kWalkthroughSeed);
  }
  // Fixes the seed of the game's chance (/SEMILLA); see chance.h.
  void SetSeed(uint32_t seed) {
    seed_chosen_ = true;
    Seed(seed);
  }
  uint32_t seed() const { return seed_; }
  // Without a machine (a script): key waits answer at once and the walkthrough
  // is the only source of orders.
  void SetHeadless(bool on) { headless_ = on; }
  // Plain-text play (implies headless): orders and key waits are lines of
  // standard input, the text goes out as it is written, at each wait.
  void SetPlainText(bool on) {
    plain_ = on;
    if (on) headless_ = true;
  }
  // Writes what the game wrote since the last time (plain-text play).
  void PlainFlush();
  // Diagnostics mode: a status row after every order (see src/diag.cpp);
  // without a screen each row is kept in status_log() instead.
  void SetDiagnostics(bool on) { diagnostics_ = on; }
  std::string StatusRow() const;
  const std::vector<std::string>& status_log() const { return status_log_; }
  // Step-by-step mode: the game halts before instructions (see src/stepper.cpp).
  void SetStepper(bool on) { stepper_ = on; }

  // For tests and the benchmark: run one process as the turn loop would.
  void Reset();
  void RunProcess(int n);
  State& state() { return st_; }
  Screen& screen() { return screen_; }
  Media& media() { return media_; }
  Stop stop() const { return stop_; }
  const std::string& error() const { return error_; }
  const std::string& failure() const { return failure_; }
  uint64_t executed() const { return executed_; }
  Parser& parser() { return parser_; }
  void SetStuckLimit(uint64_t instructions) { stuck_limit_ = instructions; }
  // A saved game: the bytes of the current state, and a check-then-restore.
  std::vector<uint8_t> Serialize() const;
  bool Deserialize(const std::vector<uint8_t>& bytes);

 private:
  struct Frame;
  void Seed(uint32_t seed) {
    seed_ = seed;
    chance_.seed(seed);
  }
  bool RunEntries(int n);
  bool Exec(const Process& p, uint32_t pc, int depth);
  bool Fail(const Process& p, const Instr& in, const std::string& why);

  // Objects, locations and words.
  uint8_t Loc() const { return st_.flags[kFlagLocation]; }
  bool Present(int obj) const;
  bool Dark() const;
  int Carried() const;
  int WeightOf(int obj, int depth = 0) const;
  int CarriedWeight() const;
  int ObjectOfNoun(uint8_t noun, bool prefer_present) const;
  // The order's words into flags 33-36 (and 42-43 with adjectives).
  void SetOrderFlags(const Order& o);
  uint8_t AdjectiveOf(int object) const;  // from O.DEF, kNoAdjective for none
  void Sync();
  std::string WordFor(const std::vector<Word>& list, uint8_t code) const;

  // Output.
  std::string SysText(int n) const;
  // `object` and `object2` are what the message speaks of (-1 none).
  void Sys(int n, int object = -1, int object2 = -1);
  void SysWith(int n, const std::string& fill, const Subject& subject = {});
  Subject SubjectOf(int object) const;
  static std::string JoinList(const std::vector<std::string>& items);
  void Msg(const std::vector<std::string>& table, int n, const std::string& what);
  void Print(std::string_view text) { screen_.Write(text); }
  void PrintNumber(int v) { screen_.Write(std::to_string(v)); }
  void Describe(int loc);
  void ListObjects(int where, bool lead);
  void Inventory();
  void Exits();

  // Player actions shared by get/autog etc.: answer whether it worked.
  bool DoGet(int obj);
  bool DoDrop(int obj);
  bool DoWear(int obj);
  bool DoRemove(int obj);

  // Input.
  uint16_t WaitKey(int timeout_ticks = 0);
  uint16_t PlainKey();
  bool PlainLine(std::string* line);
  void PlainMediaLine(uint16_t code, int n);
  // Headless, without a machine or inside a walkthrough's lines, key waits
  // and pauses return at once: nobody could have answered them.
  bool ScriptedWaits() const;
  std::string ReadLine(bool is_order);
  bool AskYes(int sysmess);
  void ReadOrderLine();
  bool NextOrder();
  void CheckExpectations();
  void FlushTranscript();
  void SaveGame();
  // media.cpp
  void PictureCommand(int n);
  void DisplayCommand(bool on, int x, int y);
  void FontCommand(int n);
  void ModeCommand(int m);
  void AnimCommand(int n);
  void LoadIconCommand(int slot, int n);
  void DrawIconCommand(int slot, int x, int y);
  void MediaNote(std::string why);
  void PresentGraphics();
  // music.cpp
  void MusicCommand(int n);
  void StopMusic();
  bool MusicPlaying();
  void LoopMusic(bool on);
  void WaitMusic();
  // `border`: the screen's border colour (ink numbers on the text screen,
  // palette colours in mode 13h); only where a player looks.
  void BorderCommand(int colour);
  void FlashCommand(int times);
  // `tempo`: percent of the song's written speed (0: as written).
  void TempoCommand(int percent);
  // `volume`: 0-99, the song's loudness as a share of 99.
  void VolumeCommand(int percent);
  // sound.cpp
  void SoundCommand(int n);
  void StopSound();
  // svga.cpp: the graphics screen in the mode `mode` chose; false (noted
  // once, naming `what` would have shown) where nothing can show it.
  bool EnterGraphics(const std::string& what);
  void EnterGraphicsCells();
  bool CanShowGraphics() const;
  void LoadGame();
  void DrawStatus();
  // trace.cpp
  void ShowFlag(uint8_t flag);
  std::string ShownFlagsText() const;
  void AddHistory(std::string line);
  // Replaces the line that was the `added`-th given to AddHistory, if kept.
  void SetHistory(size_t added, std::string line);
  // An order as the trace lists it: what was typed, then the status row.
  std::string OrderTraceLine() const;
  void MediaRan(uint16_t code, int a, int b = 0, int c = 0);
  void ShowRuntimeHelp();
  void ShowTraceHistory();
  bool TestModeKey(uint16_t key);
  uint16_t ReadStepKey();
  void TextOverGraphics(bool on);
  // stepper.cpp
  // kOff: `trace 0` turned stepping off, so not even `stop` halts.
  enum class StepMode { kStep, kOver, kEntry, kRun, kOff };
  enum class StepPanel { kFlags, kObjects, kStacks };
  bool StepAt(const Process& p, const Instr& in, bool entry_start);
  std::string InstrText(const Process& p, const Instr& in) const;
  void DrawStepPanel(const Process& p, const Instr& in);
  void DrawFlagsPanel();
  void DrawObjectsPanel();
  void DrawStacksPanel();
  std::string WhereText(uint8_t where) const;
  void TracePanelPage(int delta);
  void Trace(uint8_t on);

  const Database* db_;
  std::string save_dir_;
  // Neither Reset nor a saved game touches it: a game started again or
  // loaded draws on from where the run is.
  uint32_t seed_ = FreshSeed();
  bool seed_chosen_ = false;
  std::mt19937 chance_{seed_};
  State st_;
  State ram_save_;
  bool have_ram_save_ = false;
  Media media_;
  Screen screen_;
  Graphics gfx_;
  std::optional<SvgaChoice> svga_;  // SVGA.CFG, read at the first `mode` asking for it
  bool graphics_refused_ = false;
  std::array<Icon, kStacks> icon_data_;
  Parser parser_;
  Walkthrough* walk_ = nullptr;
  bool keep_playing_ = false;
  bool headless_ = false;
  bool plain_ = false;
  size_t plain_out_ = 0;        // transcript written to standard output so far
  std::string plain_pending_;   // a line typed at a key wait, kept for the order
  bool plain_ended_ = false;    // standard input ended
  int plain_picture_ = -1;      // the picture last said, so a redraw is not said again
  Stop stop_ = Stop::kNone;
  std::string error_, failure_;
  uint64_t executed_ = 0, budget_start_ = 0;
  uint64_t stuck_limit_ = kStuckInstructions;
  int input_window_ = 0;
  int prompt_ = 2;
  uint8_t timeout_seconds_ = 0, timeout_options_ = 0;
  bool timed_out_ = false;
  uint32_t timer_end_ = 0;
  bool timer_running_ = false;
  std::array<std::pair<int, int>, kStacks> saved_at_{};
  int speed_ms_ = 0;
  bool doall_ = false;
  std::string line_;          // the player's last line, as typed
  bool line_read_ = false;    // input ran in this turn
  size_t mark_ = 0;           // transcript position of the last order
  std::string last_order_;
  std::string typed_;  // typed before a timeout, offered again
  size_t transcript_from_ = 0;  // where the copy of TRANSCR started
  uint16_t last_key_ = 0;
  int depth_ = 0;
  bool diagnostics_ = false;
  bool have_order_ = false;
  Order order_;
  int answered_entry_ = -1;  // entry of the response table that ended with done
  std::vector<std::string> status_log_;
  std::vector<uint8_t> shown_flags_;  // by showflag, newest last
  std::vector<std::string> history_;  // orders and media lines (F2)
  size_t history_added_ = 0;          // lines ever added; the oldest go first
  std::vector<std::string> step_media_;  // media lines since the last halt
  int order_media_ = 0;  // media lines since the last order
  std::string last_media_;
  int loaded_picture_ = 0;  // the number of the picture last read, for its line
  int text_over_ = 0;  // panels and pages over mode 13h now open
  uint8_t dac_[256][3] = {};  // the palette under them
  bool stepper_ = false;
  StepMode step_mode_ = StepMode::kStep;
  int step_depth_ = 0;  // step over: halt again at this depth or less
  int flag_page_ = 0;
  StepPanel step_panel_ = StepPanel::kFlags;
  bool halted_ = false;
  int object_page_ = 0, stack_page_ = 0;
  std::array<uint8_t, 256> step_flags_{};  // as at the last halt, to mark changes
  std::vector<uint8_t> step_objects_;      // likewise the objects' places
};

}  // namespace rt
