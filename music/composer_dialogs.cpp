// The composer's dialogs (help, files, instrument, exit) and playback
// through the players. Every save replaces its file only once the new one
// is complete, and no failure ends the program with the song unsaved.
#include <algorithm>

#include "composer.h"
#include "fm_access.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "toolkit/dialog.h"
#include "toolkit/text.h"

namespace pautas {
namespace con = pc::console;

namespace {

// The composer's modal boxes and the hand-off to the external players. A dialog starts with
// OpenDialog, which hides the mouse and saves the whole screen into ed.saved, and ends with
// CloseDialog, called directly, through Fail or inside MayWrite, which restores that screen.
// ed.saved is a single slot shared by the dialogs and the playback functions, so one of them must
// finish before the next saves the screen. Playback writes the song to a temporary file under ADV,
// runs the player through the replaceable starter, deletes the file and puts the screen back.
constexpr std::string_view kTempSbm = "ADV\\STEMP.SBM";
constexpr std::string_view kTempSnd = "ADV\\STEMP.SND";
constexpr std::string_view kCannotCreate = " Imposible crear fichero. Pulse una tecla.";
constexpr std::string_view kCannotWrite = " Imposible grabar fichero. Pulse una tecla.";
constexpr std::string_view kCannotOpen = " Imposible abrir fichero. Pulse una tecla.";
constexpr std::string_view kCannotRead = " Imposible leer fichero. Pulse una tecla.";
constexpr std::string_view kCannotReadBank = " Imposible leer el banco de instrumentos. Pulse una tecla.";
constexpr std::string_view kNamePrompt = " Teclee el nombre del fichero [";

// Runs the player with its output sent to NUL. A player that starts and ends with code 0 shows
// nothing. One that cannot start, or that ends on a signal or with a nonzero code, gets a message
// on row 25. A signalled player shows its signal number in place of the exit code.
void DefaultStarter(std::string_view program, std::string_view tail) {
  pc::exec::Result r = pc::exec::Run(program, tail, {.output_to_nul = true, .directory = {}});
  // A player that cannot start or that fails is told, not passed over.
  std::string text;
  if (r.how == pc::exec::Ending::kNotStarted) {
    text = " No se puede ejecutar " + std::string(program) + ". Pulse una tecla.";
  } else if (r.how == pc::exec::Ending::kSignalled || r.exit_code != 0) {
    text = " " + std::string(program) + " ha terminado con error " +
           std::to_string(r.how == pc::exec::Ending::kSignalled ? r.signal : r.exit_code) + ". Pulse una tecla.";
  } else {
    return;
  }
  // The window is reset first because GotoXY counts from the current window, and a caller may have
  // narrowed it.
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x4E);
  con::GotoXY(1, 25);
  con::Write(text);
  con::ClrEol();
  pc::ReadKey();
}

// A function-local static, so the default starter is in place on first use whatever order the
// files are initialised in.
PlayerStarter& Starter() {
  static PlayerStarter starter = DefaultStarter;
  return starter;
}

// The frame covers rows 11-18. The title is centred on column 41: "Grabar" (6 characters) starts
// at 41-3=38, and its padded form spans columns 38-45. The window is then narrowed to the frame's
// inside, so window row 1 is screen row 12.
void OpenDialog(Editor& ed, std::string_view title) {
  if (ed.mouse) pc::MouseHide();
  tk::SaveScreen(ed.saved);
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x1F);
  tk::DrawFrame(1, 11, 80, 8, tk::CurrentFrameStyle);
  con::GotoXY(41 - static_cast<int>(title.size()) / 2, 11);
  con::Write(" " + std::string(title) + " ");
  con::Window(2, 12, 79, 17);
  con::ClrScr();
}

// The full window is restored before the screen so that later drawing uses whole-screen
// coordinates. The attribute goes back to the grid's 0x70.
void CloseDialog(Editor& ed) {
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x70);
  tk::RestoreScreen(ed.saved);
  if (ed.mouse) pc::MouseShow();
}

// A line and a key to go on, then the dialog closes.
void Fail(Editor& ed, std::string_view text) {
  con::WriteLine(text);
  pc::ReadKey();
  // Fail closes the dialog itself, so callers return right after it without a CloseDialog of their
  // own.
  CloseDialog(ed);
}

// Only the character byte counts. Any key other than S or s, including Esc and extended keys whose
// character is 0, is a no.
bool IsYes(uint16_t key) { return (key & 0xFF) == 'S' || (key & 0xFF) == 's'; }

// False when the author left the field with Esc.
bool ReadName(std::string_view extension, std::string* name) {
  con::WriteLine();
  // With ".SBP" this writes " Teclee el nombre del fichero [.SBP] :" after a blank line.
  con::Write(std::string(kNamePrompt) + std::string(extension) + "] :");
  tk::CursorOn();
  bool typed = con::ReadLineOrEscape(name, 255);
  tk::CursorOff();
  return typed;
}

// The overwrite and create checks; true when the file may be written. The
// create check makes no file and leaves an old one as it is: the writers
// replace it only with a complete new one.
bool MayWrite(Editor& ed, const std::string& name) {
  // A successful read-only open means the file exists, so the author is asked before it is
  // overwritten. Any answer but yes closes the dialog.
  pc::dos::File probe;
  if (pc::dos::Open(name, pc::dos::Access::kRead, &probe) == pc::dos::kOk) {
    probe.Close();
    con::WriteLine(" Atenci\xA2n : Fichero existe. \xA8 Sobreescribir ?");
    if (!IsYes(pc::ReadKey())) {
      CloseDialog(ed);
      return false;
    }
  }
  // This only tests that the name can be created, for example the folder and the disk. Abandon
  // drops the test.
  pc::dos::StagedFile staged;
  if (staged.Create(name) != pc::dos::kOk) {
    Fail(ed, kCannotCreate);
    return false;
  }
  staged.Abandon();
  return true;
}

// With the window reset to the full screen, row 25 is the screen's last line. ClrEol paints the
// rest of that line in attr.
void ShowRow25(std::string_view text, uint8_t attr) {
  con::Window(1, 1, 80, 25);
  con::TextAttr(attr);
  con::GotoXY(1, 25);
  con::Write(text);
  con::ClrEol();
}

// A failure outside any dialog: told on row 25 until a key.
void Row25Failure(std::string_view text) {
  // Nothing is saved or restored here; the callers restore their saved screen after the key.
  ShowRow25(text, 0x4E);
  pc::ReadKey();
}

void WriteLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view l : lines) con::WriteLine(l);
}

}  // namespace

// Only the name's emptiness decides, not how ReadName ended. With a name the dialog stays open for
// CheckWritable and the writer, and the caller must end it with CloseFileDialog.
bool AskFileName(Editor& ed, std::string_view title, std::string_view extension, std::string* name) {
  OpenDialog(ed, title);
  ReadName(extension, name);
  if (name->empty()) CloseDialog(ed);
  return !name->empty();
}

// These wrappers let other files use the helpers, which are private to this one.
bool CheckWritable(Editor& ed, const std::string& name) { return MayWrite(ed, name); }

void CloseFileDialog(Editor& ed) { CloseDialog(ed); }

// An empty function puts DefaultStarter back, so Starter() holds a callable function at every
// call.
void SetPlayerStarter(PlayerStarter starter) { Starter() = starter ? std::move(starter) : DefaultStarter; }

// The help box has its own frame, rows 3-24, and two pages. The text window starts at column 7 to
// indent the lines.
void HelpDialog(Editor& ed) {
  if (ed.mouse) pc::MouseHide();
  tk::SaveScreen(ed.saved);
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x30);
  tk::DrawFrame(1, 3, 80, 22, tk::CurrentFrameStyle);
  con::Window(2, 4, 79, 23);
  con::ClrScr();
  con::Window(7, 4, 78, 22);
  WriteLines({"",
              "Z \xA0  .     --> Teclado (piano), escala activa.",
              "A \xA0  \xA5     --> Teclado (piano), escala activa, sostenidos.",
              "Q \xA0 P     --> Teclado (piano), escala siguiente.",
              "1 \xA0 0     --> teclado (piano), escala siguiente, sostenidos.",
              "Alt+I    --> Indicar instrumento de canal bajo el cursor",
              "+ -      --> Cambia escala por defecto",
              "* /      --> Cambia incremento (lo que avanza el cursor)",
              "[ ]      --> Baja/sube tempo (cuanto m\xA0s alto m\xA0s lento)",
              "ESPACIO  --> Silencio",
              "Alt+X    --> Ruptura de pattern: quitar/poner.",
              "CTRL+DEL --> Elimina l\xA1nea en los 9 canales",
              "Insert   --> Insertar espacio para nota",
              "F10      --> Inserta espacio para nota en los 9 canales",
              "Supr     --> Elimina nota y sube las anteriores",
              "Ctrl-AvPg--> Pasar p\xA0gina adelante",
              "Ctrl-RePg--> Pasar p\xA0gina atr\xA0s",
              ""});
  // The last row of the window: a line end here would scroll the page up.
  con::Write("Pulse una tecla para seguir o ESC para terminar.");
  // A character of 27 (Esc) skips the second page.
  if ((pc::ReadKey() & 0xFF) != 27) {
    con::ClrScr();
    WriteLines({"", "Ordenes de Bloque:", "",
                "Alt-B   --> Marca bloque, usar dos veces sobre el mismo canal",
                "Alt-C   --> Copia bloque, machaca lo que haya debajo de destino",
                "Alt-D   --> Borra bloque",
                "Alt-U   --> Quita marca",
                "",
                "Use cursores, AvPg/RePg, Inicio y Fin para moverse",
                "",
                "Bajo la l\xA1nea roja est\xA0n los n\xA3meros de canal seguidos, tras el ",
                "gui\xA2n, del instrumento usado para ese canal.",
                "En cada nota la letra indica el tono, '#' indica sostenido, y el",
                "n\xA3mero indica la escala en que se tocar\xA0.",
                "No podr\xA0 tocar notas en un canal si no hay definido un instrumento",
                "para \x82l. No DEBE dejar canales vacios (sin instrumento) intermedios.",
                "",
                "F7      --> Graba la melod\xA1" "a en un fichero WAV"});
    pc::ReadKey();
  }
  CloseDialog(ed);
}

void SaveProjectDialog(Editor& ed) {
  OpenDialog(ed, "Grabar");
  std::string name;
  ReadName(".SBP", &name);
  // Returning the void call ends the dialog and the function in one step.
  if (name.empty()) return CloseDialog(ed);  // nothing typed: nothing written
  // ".SBP" is added only when the name has no dot: "TEMA" becomes "TEMA.SBP", while "TEMA.X" is
  // kept as typed.
  if (name.find('.') == std::string::npos) name += ".SBP";
  if (!MayWrite(ed, name)) return;
  con::WriteLine(" Grabando...");
  if (music::SaveProject(ed.song, name) != pc::dos::kOk) return Fail(ed, kCannotWrite);
  // Cleared only after a successful write, so after a failed save ExitDialog still warns.
  ed.unsaved = false;
  CloseDialog(ed);
}

void LoadProjectDialog(Editor& ed) {
  OpenDialog(ed, "Cargar");
  std::string name;
  if (!ReadName(".SBP", &name)) return CloseDialog(ed);  // Esc: the song stays
  if (name.find('.') == std::string::npos) name += ".SBP";
  pc::dos::File probe;
  // The probe tells a missing or unopenable file (kCannotOpen) apart from a failed read
  // (kCannotRead).
  if (pc::dos::Open(name, pc::dos::Access::kRead, &probe) != pc::dos::kOk) return Fail(ed, kCannotOpen);
  probe.Close();
  con::WriteLine(" Cargando...");
  // The song in memory changes only when the whole file was read.
  if (music::LoadProject(ed.song, name) != pc::dos::kOk) return Fail(ed, kCannotRead);
  // The view goes back to the first page, row 1 and channel 1.
  ed.song.current_page = 0;
  ed.cursor_channel = 1;
  ed.cursor_row = 1;
  ed.unsaved = false;
  CloseDialog(ed);
  // The chip must sound the loaded song's instruments, not the old ones.
  RestoreInstruments(ed);
}

// The whole-song mode is set before the name is asked, so it stays set after the dialog whatever
// its outcome. PlaySbm sets its own mode on every call.
void SaveExportDialog(Editor& ed, Export kind) {
  bool sbm = kind == Export::kSbm;
  OpenDialog(ed, sbm ? "Grabar SBM" : "Grabar SND");
  ed.song.play_mode = music::PlayMode::kWholeSong;
  std::string extension = sbm ? ".SBM" : ".SND";
  std::string name;
  ReadName(extension, &name);
  if (name.empty()) return CloseDialog(ed);
  if (name.find('.') == std::string::npos) name = "adv\\" + name + extension;
  if (!MayWrite(ed, name)) return;
  con::WriteLine(" Grabando...");
  int err = sbm ? music::WriteSbmFile(ed.song, name) : music::WriteSndFile(ed.song, name);
  if (err != pc::dos::kOk) return Fail(ed, kCannotWrite);
  CloseDialog(ed);
}

void InstrumentDialog(Editor& ed) {
  OpenDialog(ed, "Cambiar Instrumento");
  con::WriteLine();
  con::WriteLine();
  int value = 0;
  tk::CursorOn();
  for (;;) {
    con::GotoXY(1, 2);
    con::Write(" Teclee instrumento para canal " + std::to_string(ed.cursor_channel) + " : ");
    con::ClrEol();
    std::string typed;
    // Esc, or Enter with nothing typed, leaves the channel as it was: the
    // box asks until a number fits, and must not hold the author for ever.
    if (!con::ReadLineOrEscape(&typed, 4) || typed.empty()) {
      tk::CursorOff();
      return CloseDialog(ed);
    }
    tk::NumberRead n = tk::ReadNumber(typed);
    // A negative number would name a record past the bank's end.
    if (n.valid && n.value >= 0 && n.value <= ed.instrument_count) {
      value = n.value;
      break;
    }
  }
  tk::CursorOff();
  music::Instrument record{};
  // The record is read before the slot changes, so a failed read leaves the channel's instrument
  // as it was.
  if (music::ReadBankInstrument(music::FmForm::kComposer, music::kBankName, value, &record) != pc::dos::kOk) {
    con::GotoXY(1, 4);
    return Fail(ed, kCannotReadBank);
  }
  uint8_t& slot = ed.song.instruments[ed.cursor_channel - 1];
  // Choosing the instrument the channel already has marks nothing as unsaved.
  if (slot != value) ed.unsaved = true;
  slot = static_cast<uint8_t>(value);
  CloseDialog(ed);
  if (ed.fm_present) music::FmLoadInstrument(music::FmForm::kComposer, ed.cursor_channel, record);
}

bool ExitDialog(Editor& ed) {
  OpenDialog(ed, "Salir al DOS ");
  if (ed.unsaved) {
    // The warning goes on window row 5. The cursor then returns to row 1, so the question lands
    // two lines down on row 3.
    con::GotoXY(1, 5);
    con::Write("              La canci\xA2n tiene cambios sin grabar (F2 los graba).");
    con::GotoXY(1, 1);
  }
  con::WriteLine();
  con::WriteLine();
  con::Write("              \xA8 Esta seguro de querer salir al DOS ? (S/N)");
  if (!IsYes(pc::ReadKey())) {
    CloseDialog(ed);
    return false;
  }
  // On yes, the saved screen is not restored and the mouse is not shown again; the cleared screen
  // stays.
  LeaveScreen(ed);
  return true;
}

void LeaveScreen(Editor& ed) {
  con::TextAttr(0x07);
  con::Window(1, 1, 80, 25);
  con::ClrScr();
  tk::CursorOn();
  if (ed.fm_present)
    for (int c = 1; c <= music::kChannels; ++c) music::FmNoteOff(music::FmForm::kComposer, c);
}

bool RestoreInstruments(Editor& ed) {
  // The bank is read even without a chip, so a missing bank is reported either way. The first
  // failed read stops the loop, which leaves the later channels as they were. Channels whose
  // instrument is 0 are skipped.
  music::FmSilenceAll();
  for (int c = 1; c <= music::kChannels; ++c) {
    uint8_t n = ed.song.instruments[c - 1];
    if (n == 0) continue;
    music::Instrument record{};
    if (music::ReadBankInstrument(music::FmForm::kComposer, music::kBankName, n, &record) != pc::dos::kOk) {
      Row25Failure(kCannotReadBank);
      return false;
    }
    if (!ed.fm_present) continue;
    // The note is turned off before the new instrument is loaded into its channel.
    music::FmNoteOff(music::FmForm::kComposer, c);
    music::FmLoadInstrument(music::FmForm::kComposer, c, record);
  }
  return true;
}

// A preview note still sounding would play along with the player.
static void KeyOffPreviews(const Editor& ed) {
  if (!ed.fm_present) return;
  for (int c = 1; c <= music::kChannels; ++c) music::FmNoteOff(music::FmForm::kComposer, c);
}

void PlaySbm(Editor& ed, music::PlayMode mode) {
  ed.song.play_mode = mode;
  KeyOffPreviews(ed);
  // The screen is saved before anything is written on row 25, and restored last. A bank failure in
  // RestoreInstruments is therefore seen until its key, then drawn over.
  tk::SaveScreen(ed.saved);
  if (music::WriteSbmFile(ed.song, kTempSbm) != pc::dos::kOk) {
    Row25Failure(kCannotWrite);
    return tk::RestoreScreen(ed.saved);
  }
  ShowRow25(mode == music::PlayMode::kCurrentPage
                ? " Tocando pattern. Pulse una tecla para interrumpir."
                : " Tocando melod\xA1" "a. Pulse una tecla para interrumpir.",
            0x1F);
  Starter()("SONARA.EXE", "STEMP QTW");
  // The grid attribute and the hidden cursor are set again after the player returns.
  con::TextAttr(0x70);
  tk::CursorOff();
  pc::dos::Delete(kTempSbm);  // a temporary file left behind harms nothing
  RestoreInstruments(ed);
  tk::RestoreScreen(ed.saved);
}

// Unlike PlaySbm, this shows no status line and does not reload the instruments afterwards.
void PlaySnd(Editor& ed) {
  KeyOffPreviews(ed);
  tk::SaveScreen(ed.saved);
  if (music::WriteSndFile(ed.song, kTempSnd) != pc::dos::kOk) {
    Row25Failure(kCannotWrite);
    return tk::RestoreScreen(ed.saved);
  }
  Starter()("PLAY.EXE", "STEMP");
  tk::CursorOff();
  pc::dos::Delete(kTempSnd);
  tk::RestoreScreen(ed.saved);
}

}  // namespace pautas
