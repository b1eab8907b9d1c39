// The full-screen warning panels: rows of 80 characters written one after
// the other from row 1, no line ends.
#include <string>

#include "environment/startup.h"
#include "pc/console.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace vxr {
namespace {

namespace con = pc::console;

// Glyph bytes used to fill the panel rows. The header row uses kHeaderAttr and every later row
// uses kBodyAttr.
constexpr char kBlock = '\xDB', kMedium = '\xB1', kLight = '\xB0';
constexpr uint8_t kHeaderAttr = 0x1F, kBodyAttr = 0x0F;

// Returns n copies of c.
std::string Run(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// 32 blocks come before the title, and the row is padded with blocks to 80. With "    VXR 5.0   "
// that is 32 + 14 characters, then 34 blocks.
std::string Header(std::string_view title) {
  std::string row = Run(kBlock, 32) + std::string(title);
  if (row.size() < 80) row += Run(kBlock, static_cast<int>(80 - row.size()));
  return row.substr(0, 80);
}
std::string Background() { return Run(kMedium, 80); }
// Every row builder yields exactly 80 characters. Here 13 + 1 + 50 + 1 + 15 = 80; Bottom and
// Inside also come to 80 with 2 light cells, and Shadow gives 15 + 52 + 13 = 80. This keeps each
// row on exactly one screen line when the rows are written back to back.
std::string Top() { return Run(kMedium, 13) + "\xC9" + Run('\xCD', 50) + "\xBB" + Run(kMedium, 15); }
std::string Bottom() {
  return Run(kMedium, 13) + "\xC8" + Run('\xCD', 50) + "\xBC" + Run(kLight, 2) + Run(kMedium, 13);
}
// The 52 light cells sit under the box from one column right of its left edge, matching the 2
// light cells to the right of Inside and Bottom rows.
std::string Shadow() { return Run(kMedium, 15) + Run(kLight, 52) + Run(kMedium, 13); }
// `inside` is the whole 50-character inside of the box.
std::string Inside(std::string_view inside) {
  // Padding and then cutting makes the inside exactly 50 characters whatever length is passed.
  return Run(kMedium, 13) + "\xBA" + tk::PadRight(inside, 50).substr(0, 50) + "\xBA" +
         Run(kLight, 2) + Run(kMedium, 13);
}
// Text is indented by one space, so at most 49 of its characters show.
std::string Text(std::string_view text) { return Inside(" " + std::string(text)); }
std::string Empty() { return Inside(""); }
// 22 + 8 + 20 fills the 50 inside characters.
std::string Attention() { return Inside(std::string(22, ' ') + "ATENCION" + std::string(20, ' ')); }
std::string Question() {
  return Inside("         \xA8 CONTINUAR O SALIR AL DOS ? (C/D)       ");
}

// Attributes come from position: the first row added gets kHeaderAttr and every later row gets
// kBodyAttr.
struct Builder {
  std::vector<PanelRow> rows;
  void Add(std::string text) {
    rows.push_back({std::move(text), rows.empty() ? kHeaderAttr : kBodyAttr});
  }
  void Repeat(std::string text, int n) {
    for (int i = 0; i < n; ++i) Add(text);
  }
};

}  // namespace

// kNotWritable yields 23 rows, and the other two panels 24 each, counting the header, background,
// box, shadow and trailing background rows.
std::vector<PanelRow> WarningPanelRows(Panel panel) {
  Builder b;
  switch (panel) {
    case Panel::kNotWritable:
      b.Add(Header("    VXR \xE1" "5.0   "));
      b.Repeat(Background(), 4);
      b.Add(Top());
      b.Add(Empty());
      b.Add(Attention());
      b.Repeat(Empty(), 2);
      b.Add(Text("VXR encontr\xA2 imposible escribir en el disco duro"));
      b.Add(Text("lo cual puede desembocar  en  un  comportamiento"));
      b.Add(Text("err\xA2neo. El problema  puede  estar  causado  por"));
      b.Add(Text("tratar de ejecutar VXR desde un CD-ROM."));
      b.Repeat(Empty(), 4);
      b.Add(Bottom());
      b.Add(Shadow());
      b.Repeat(Background(), 3);
      break;
    case Panel::kLowSpace:
      b.Add(Header("    VXR 5.0   "));
      b.Repeat(Background(), 4);
      b.Add(Top());
      b.Add(Empty());
      b.Add(Attention());
      b.Add(Empty());
      b.Add(Text("Su sistema parece disponer de poco espacio libre"));
      b.Add(Text("en el disco duro. Esto podr\xA1" "a  llegar a  suponer"));
      b.Add(Text("un mal funcionamiento de VXR. Usted puede  ahora"));
      b.Add(Text("continuar y atenerse a las consecuencias o  bien"));
      b.Add(Text("retornar al DOS y liberar espacio en el disco."));
      b.Add(Empty());
      b.Add(Question());
      b.Repeat(Empty(), 2);
      b.Add(Bottom());
      b.Add(Shadow());
      b.Repeat(Background(), 4);
      break;
    case Panel::kCompressedDisk:
      b.Add(Header("    VXR 5.0   "));
      b.Repeat(Background(), 3);
      b.Add(Top());
      b.Add(Empty());
      b.Add(Attention());
      b.Add(Empty());
      b.Add(Text("Su sistema parece tener instalado un doblador de"));
      b.Add(Text("disco duro, y el espacio disponible en disco  es"));
      b.Add(Text("o podr\xA1" "a ser insuficiente para  el correcto  uso"));
      b.Add(Text("de VXR teniendo en cuenta esta caracter\xA1stica."));
      b.Add(Text("Usted puede retornar  ahora al DOS  para liberar"));
      b.Add(Text("espacio o bien continuar ateniendose a cualquier"));
      b.Add(Text("posible consecuencia."));
      b.Add(Empty());
      b.Add(Question());
      b.Add(Empty());
      b.Add(Bottom());
      b.Add(Shadow());
      b.Repeat(Background(), 4);
      break;
  }
  return b.rows;
}

// Only the two question panels clear the screen first. The not-writable panel writes over whatever
// is shown.
void WarningPanel(Panel panel) {
  if (panel != Panel::kNotWritable) {
    con::TextAttr(kHeaderAttr);
    con::ClrScr();
  }
  con::GotoXY(1, 1);
  for (const PanelRow& row : WarningPanelRows(panel)) {
    con::TextAttr(row.attribute);
    con::Write(row.text);
  }
  // After 23 rows of 80 the cursor sits at the start of row 24, which is cleared before any key
  // returns.
  if (panel == Panel::kNotWritable) {
    con::TextAttr(0x07);
    con::WriteLine();
    con::ClrEol();
    tk::WaitKey();
    return;
  }
  // 'C' or 'c' continues the run. Any other key clears the screen and throws EndOfRun{0}, so the
  // caller must be ready to catch it.
  tk::PolledKey key = tk::WaitKey();
  if (key.character == 'C' || key.character == 'c') return;
  con::TextAttr(0x07);
  con::ClrScr();
  tk::CursorOn();
  con::WriteLine("OK. VXR abortado.");
  throw EndOfRun{0};
}

}  // namespace vxr
