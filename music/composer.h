// PAUTAS, the composer: one page's pattern as a grid of nine channels,
// edited from a piano laid over the keyboard, with dialogs for files,
// instruments and playback through the players.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "song.h"
#include "toolkit/screen.h"

namespace pautas {

constexpr int kGridTop = 4;      // screen row of the first grid line
constexpr int kGridLines = 20;
constexpr int kStatusRow = 25;
constexpr int kFieldColumn = 7;  // column of channel 1's note name
constexpr int kFieldWidth = 8;

constexpr uint8_t kAttrTitle = 0x1F;
constexpr uint8_t kAttrGrid = 0x70;
constexpr uint8_t kAttrCursor = 0x1E;
constexpr uint8_t kAttrBlock = 0x30;
constexpr uint8_t kAttrBlockCursor = 0x43;
constexpr uint8_t kAttrStatus = 0x1E;

struct Editor {
  music::Song song;
  int cursor_row = 1;
  int cursor_channel = 1;
  int first_row = 1;
  int block_channel = 0;
  int block_start = 0;  // 0: no block
  int block_end = 0;    // 0: end not marked yet
  int block_pattern = 0;
  bool fm_present = false;
  bool mouse = false;
  uint8_t instrument_count = 0;
  // Changes to what a project file keeps since it was last saved or loaded.
  bool unsaved = false;
  // Names of the bank's instruments, read from its head (index 1..255).
  std::array<std::string, 256> instrument_names;
  tk::SavedScreen saved;
  bool quit = false;
};

// A key as the BIOS gives it: scan << 8 | character (character 0: extended).
using Key = uint16_t;

// The note and octave offset of a piano key; false for other characters.
bool PianoKey(uint8_t character, uint8_t* note, int* offset);

// The bank's head is a text listing, one "  n name" line per instrument,
// ended by Ctrl-Z; lines of another form name nothing.
void ParseInstrumentNames(const std::vector<uint8_t>& bank, std::array<std::string, 256>* names);

// Start-up before the loop; the bank must exist (run-time error 2 if not).
void StartComposer(Editor& ed);
// Handles one key of the key table; dialogs and playback included.
void HandleKey(Editor& ed, Key key);
// A left click at 0-based cell x, y: the key it stands for, or 0 when the
// click acted by itself (or did nothing).
Key HandleClick(Editor& ed, int x, int y, bool* wait_release);
// Rows 1-2 (title and menu bar), drawn once at start.
void DrawTitleAndMenu();
// Rows 3-25.
void DrawEditor(const Editor& ed);
// The whole composer: start-up, the loop, the exit; returns the exit code.
int RunComposer();

// ---- dialogs and playback (composer_dialogs.cpp) ----
void HelpDialog(Editor& ed);
void SaveProjectDialog(Editor& ed);
void LoadProjectDialog(Editor& ed);
enum class Export { kSbm, kSnd };
void SaveExportDialog(Editor& ed, Export kind);
void InstrumentDialog(Editor& ed);
// True when the author chose to leave.
bool ExitDialog(Editor& ed);
// What leaving to DOS does once decided: the text screen cleared, notes off.
void LeaveScreen(Editor& ed);
void PlaySbm(Editor& ed, music::PlayMode mode);
void PlaySnd(Editor& ed);
// The melody rendered through the FM chip to a WAV file in the project.
void ExportWavDialog(Editor& ed);
// Puts the song's instruments back into the chip after a player used it;
// false when the bank could not be read (the author has been told).
bool RestoreInstruments(Editor& ed);

// How a player is started: by default through EXEC with its output to NUL.
// Tests put their own here.
using PlayerStarter = std::function<void(std::string_view program, std::string_view tail)>;
void SetPlayerStarter(PlayerStarter starter);

// The file dialogs' steps, shared with the WAV export: the frame and the
// name (false, dialog closed, when nothing was typed); the overwrite and
// create checks (false, dialog closed, when the file is not to be written).
bool AskFileName(Editor& ed, std::string_view title, std::string_view extension, std::string* name);
bool CheckWritable(Editor& ed, const std::string& name);
void CloseFileDialog(Editor& ed);

// The WAV export's file name ("TEMA" -> "TEMA.WAV") and its bytes: 16-bit
// mono at the chip's rate, the SBM's channels each played once, then a
// second of release. Empty when no channel has an instrument. A DOS error
// when the bank cannot be read.
std::string WavName(std::string_view typed);
int RenderWav(const std::vector<uint8_t>& sbm, std::vector<uint8_t>* wav,
              const std::function<void(int percent)>& progress);

}  // namespace pautas
