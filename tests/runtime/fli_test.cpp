// FLI animations: frames the test encodes with every chunk kind, played and
// compared pixel by pixel with the screens the test expects; refused and
// damaged files; and an animation on the rig at its own speed.
#include <filesystem>
#include <fstream>

#include "fli.h"
#include "pc/bytes.h"
#include "pc/rig.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Screen = std::array<uint8_t, rt::kFliWidth * rt::kFliHeight>;
constexpr int kW = rt::kFliWidth, kH = rt::kFliHeight;

// Writes the low 16 bits of v little-endian, low byte first: 0x1234 becomes 0x34, 0x12.
void U16(Bytes* b, int v) { b->push_back(v & 0xFF); b->push_back((v >> 8) & 0xFF); }
// Little-endian 32 bits as two 16-bit halves, low half first.
void U32(Bytes* b, uint32_t v) { U16(b, v & 0xFFFF); U16(b, v >> 16); }

// A chunk is a 6-byte head, a 4-byte size that counts the head itself and a 2-byte type, then the
// body. An empty body gives size 6.
Bytes Chunk(int type, const Bytes& body) {
  Bytes c;
  U32(&c, static_cast<uint32_t>(body.size() + 6));
  U16(&c, type);
  c.insert(c.end(), body.begin(), body.end());
  return c;
}

// A frame is a 16-byte head: the total size including the head, the mark 0xF1FA at offset 4, the
// chunk count at offset 6, and zeros up to byte 16. One empty chunk gives a frame of 16 + 6 = 22
// bytes.
Bytes Frame(const std::vector<Bytes>& chunks) {
  Bytes body;
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes f;
  U32(&f, static_cast<uint32_t>(body.size() + 16));
  U16(&f, 0xF1FA);
  U16(&f, static_cast<int>(chunks.size()));
  f.resize(16, 0);
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// Builds a 128-byte header with the type at 4, frame count at 6, width at 8, height at 10, the
// value 8 at 12 and speed at 16. The frames follow the header back to back. The defaults make a
// file the reader accepts, so each refusal case changes one field.
Bytes Fli(const std::vector<Bytes>& frames, int speed, int type = rt::kFliKitType, int w = kW, int h = kH) {
  Bytes f(128, 0);
  pc::PutU16(&f[4], static_cast<uint16_t>(type));
  pc::PutU16(&f[6], static_cast<uint16_t>(frames.size()));
  pc::PutU16(&f[8], static_cast<uint16_t>(w));
  pc::PutU16(&f[10], static_cast<uint16_t>(h));
  pc::PutU16(&f[12], 8);
  pc::PutU16(&f[16], static_cast<uint16_t>(speed));
  for (const Bytes& fr : frames) f.insert(f.end(), fr.begin(), fr.end());
  // Written last, because the size at offset 0 must count the frames just appended.
  pc::PutU32(&f[0], static_cast<uint32_t>(f.size()));
  return f;
}

// Palette entries 0-255 from two packets: 0-99, then (skipping 50) 150-255.
Bytes Color64(Bytes* pal) {
  // Starts with the packet count, 2. Each packet is a skip byte, a count byte, then three bytes
  // per entry. Skipping 50 after entries 0-99 starts the second packet at 150, and 106 entries
  // reach 255. Entries 100-149 stay zero in pal. `(i*7)%64` keeps every value in 0-63.
  Bytes b;
  U16(&b, 2);
  auto packet = [&](int skip, int first, int count) {
    b.push_back(static_cast<uint8_t>(skip));
    b.push_back(static_cast<uint8_t>(count));
    // i walks byte offsets, not entries: for first 150 and count 106 it runs 450..767, the last
    // byte of the 768-byte palette.
    for (int i = first * 3; i < (first + count) * 3; ++i) {
      uint8_t v = static_cast<uint8_t>((i * 7) % 64);
      b.push_back(v);
      (*pal)[i] = v;
    }
  };
  packet(0, 0, 100);
  packet(50, 150, 106);
  return b;
}

// A depends on x only through x/5, so it is constant over each aligned run of five pixels that
// Brun encodes as one repeat. C changes at almost every pixel and is only sent literally.
uint8_t A(int x, int y) { return static_cast<uint8_t>((x / 5 + y) % 256); }
uint8_t C(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 11) % 256); }

// Runs of five pixels of one colour as repeats; line starts as literals.
Bytes Brun() {
  Bytes b;
  for (int y = 0; y < kH; ++y) {
    // Each line opens with a zero byte before its runs.
    b.push_back(0);
    // -5 as a byte is 251. In this chunk a negative count is a literal run, so the five colours
    // for x 0-4 follow. The positive 5 below repeats one byte five times.
    b.push_back(static_cast<uint8_t>(-5));
    for (int x = 0; x < 5; ++x) b.push_back(A(x, y));
    for (int x = 5; x < kW; x += 5) {
      b.push_back(5);
      b.push_back(A(x, y));
    }
  }
  return b;
}

// Lines 10-19: a literal run at x 20-29 and a repeat of colour 250 at 40-59.
Bytes Lc() {
  Bytes b;
  U16(&b, 10);
  U16(&b, 10);
  for (int y = 10; y < 20; ++y) {
    // Two packets per line. Skip 20 with a positive count 10 is a literal at x 20-29. Skip 10 more
    // reaches x 40, and -20 repeats 250 over x 40-59. The sign meaning is the reverse of Brun's.
    b.push_back(2);
    b.push_back(20);
    b.push_back(10);
    for (int x = 20; x < 30; ++x) b.push_back(static_cast<uint8_t>(x + y));
    b.push_back(10);
    b.push_back(static_cast<uint8_t>(-20));
    b.push_back(250);
  }
  return b;
}

// Mirrors Lc on the expected screen, so the two must change together.
void ApplyLc(Screen* s) {
  for (int y = 10; y < 20; ++y) {
    for (int x = 20; x < 30; ++x) (*s)[y * kW + x] = static_cast<uint8_t>(x + y);
    for (int x = 40; x < 60; ++x) (*s)[y * kW + x] = 250;
  }
}

// Every pixel sent literally, row by row: kW*kH bytes.
Bytes CopyBody() {
  Bytes b;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) b.push_back(C(x, y));
  return b;
}

// Five frames, each chunk kind, and the screens they must leave.
struct Film {
  // The encoded animation.
  Bytes file;
  // One expected screen per frame, in order.
  std::vector<Screen> want;
  // The 768 palette bytes Color64 set, zero at entries 100-149. Only the first frame changes the
  // palette, so every frame must show this one.
  std::array<uint8_t, 768> palette{};
};

Film MakeFilm(int speed) {
  Film m;
  // s carries the expected screen from frame to frame, because line-change frames alter only part
  // of it.
  Screen s{};
  std::vector<Bytes> frames;
  // A vector only because Color64 writes through Bytes*. It is copied into the fixed-size array
  // next.
  Bytes pal = Bytes(768, 0);
  Bytes colour = Color64(&pal);
  std::copy(pal.begin(), pal.end(), m.palette.begin());
  frames.push_back(Frame({Chunk(11, colour), Chunk(15, Brun())}));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s[y * kW + x] = A(x, y);
  m.want.push_back(s);
  frames.push_back(Frame({Chunk(12, Lc()), Chunk(99, Bytes(7, 0xEE))}));  // an unknown chunk is passed over
  ApplyLc(&s);
  m.want.push_back(s);
  // An empty chunk of this type must clear the screen to zero.
  frames.push_back(Frame({Chunk(13, {})}));
  s.fill(0);
  m.want.push_back(s);
  frames.push_back(Frame({Chunk(16, CopyBody())}));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s[y * kW + x] = C(x, y);
  m.want.push_back(s);
  // The same line change applied over the copied image, not over the first frame.
  frames.push_back(Frame({Chunk(12, Lc())}));
  ApplyLc(&s);
  m.want.push_back(s);
  m.file = Fli(frames, speed);
  return m;
}

// An ASSERT in a void helper returns from the helper only, so a bad frame reports its first
// differing pixel as x,y and the caller goes on.
void ExpectScreen(const uint8_t* got, const Screen& want, int frame) {
  for (int i = 0; i < kW * kH; ++i)
    ASSERT_EQ(got[i], want[i]) << "frame " << frame << " at " << i % kW << "," << i / kW;
}

// Counts the frames passed to the callback. The tests treat an empty returned string as success
// and anything else as the reason.
std::string Play(const Bytes& f, int* shown) {
  rt::FliScreen s;
  *shown = 0;
  return rt::PlayFli(f.data(), f.size(), &s, [&](const rt::FliScreen&, int) { ++*shown; });
}

}  // namespace

TEST(FliReader, EveryChunkKindGivesTheExpectedFrames) {
  Film m = MakeFilm(5);
  rt::FliScreen s;
  int n = 0;
  std::string why = rt::PlayFli(m.file.data(), m.file.size(), &s, [&](const rt::FliScreen& got, int f) {
    // Frames must arrive numbered 0 to 4 in order.
    EXPECT_EQ(f, n++);
    ExpectScreen(got.pixels.data(), m.want[f], f);
    EXPECT_EQ(got.palette, m.palette);
  });
  EXPECT_EQ(why, "");
  EXPECT_EQ(n, 5);
}

TEST(FliReader, OtherFilesAreRefusedBeforeAnyFrame) {
  Film m = MakeFilm(5);
  Bytes frame = Frame({Chunk(13, {})});
  struct Case { const char* name; Bytes file; const char* reason; };
  // The first 100 bytes are shorter than the 128-byte header. For "size", the reason must contain
  // the dimensions that were refused.
  std::vector<Case> cases = {
      {"short", Bytes(m.file.begin(), m.file.begin() + 100), "incompleta"},
      {"plain FLI", Fli({frame}, 5, 0xAF11), "sin la marca del kit"},
      {"FLC", Fli({frame}, 5, 0xAF12), "sin la marca del kit"},
      {"other", Fli({frame}, 5, 0x1234), "no es una animaci\xA2n"},
      {"size", Fli({frame}, 5, rt::kFliKitType, 640, 480), "640x480"},
      {"empty", Fli({}, 5), "sin fotogramas"},
  };
  for (const Case& c : cases) {
    int shown;
    std::string why = Play(c.file, &shown);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(shown, 0) << c.name;
  }
}

// A damaged frame stops the animation there, saying which; those before it
// were shown.
TEST(FliReader, DamagedFramesStopWithTheirNumber) {
  // Each case keeps this good first frame, so exactly one frame is shown and the damage always
  // sits in frame 2.
  Bytes good = Frame({Chunk(13, {})});
  auto with = [&](Bytes bad) { return Fli({good, bad}, 5); };
  Bytes lc_past_bottom;
  U16(&lc_past_bottom, 195);
  U16(&lc_past_bottom, 10);
  Bytes lc_past_line;
  U16(&lc_past_line, 0);
  U16(&lc_past_line, 1);
  for (int v : {1, 250, 156, 7}) lc_past_line.push_back(static_cast<uint8_t>(v));
  // One packet count byte, then three repeats of colour 3, each 127 long: 381 pixels.
  Bytes brun_past_line = {1, 127, 3, 127, 3, 127, 3};
  // Packet count 1, skip 200, 100 entries: entries 200-299. The resize supplies their 300 bytes.
  Bytes colour_past_256 = {1, 0, 200, 100};
  colour_past_256.resize(4 + 300, 1);
  Bytes long_chunk = Chunk(13, {});
  // The chunk claims 500 bytes inside a frame that holds 6.
  pc::PutU32(long_chunk.data(), 500);
  Bytes long_frame = Frame({Chunk(13, {})});
  pc::PutU32(long_frame.data(), 100000);
  struct Case { const char* name; Bytes file; const char* reason; };
  std::vector<Case> cases = {
      {"frame longer than the file", with(long_frame), "m\xA0s largo que el fichero"},
      {"frames missing", Fli({good}, 5), ""},
      {"chunk longer than its frame", with(Frame({long_chunk})), "bloque m\xA0s largo"},
      {"truncated copy", with(Frame({Chunk(16, Bytes(1000, 1))})), "da\xA4" "ados"},
      {"line change past the bottom", with(Frame({Chunk(12, lc_past_bottom)})), "da\xA4" "ados"},
      {"line change past the line", with(Frame({Chunk(12, lc_past_line)})), "da\xA4" "ados"},
      {"run past the line", with(Frame({Chunk(15, brun_past_line)})), "da\xA4" "ados"},
      {"palette past 256", with(Frame({Chunk(11, colour_past_256)})), "da\xA4" "ados"},
      {"not a frame", with(Bytes{16, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "no es un fotograma"},
  };
  // Two frames promised, one in the file.
  pc::PutU16(&cases[1].file[6], 2);
  cases[1].reason = "fotograma 2: m\xA0s all\xA0 del final";
  for (const Case& c : cases) {
    int shown;
    std::string why = Play(c.file, &shown);
    // rfind at position 0 succeeds only if the reason begins with the second frame's prefix.
    EXPECT_EQ(why.rfind("fotograma 2: ", 0), 0u) << c.name << ": " << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(shown, 1) << c.name;
  }
}

class FliOnRig : public RuntimeTest {};

// The animation plays through at its own speed on the virtual clock, and its
// last frame, with its palette, stays on the screen.
TEST_F(FliOnRig, PlaysAtItsSpeedAndLeavesTheLastFrame) {
  // 14/70 s is 200 ms, so the five frames take one second.
  constexpr int kSpeed = 14;  // seventieths: a fifth of a second a frame
  AddProcess(3, "anim 1\ncls");
  Compile();
  Film m = MakeFilm(kSpeed);
  std::ofstream("ADV/1.FLI", std::ios::binary).write(reinterpret_cast<const char*>(m.file.data()), m.file.size());

  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  uint32_t before = rig.Ticks();
  rig.Text("ayuda");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  // Five frames of 200 ms: 18 ticks, give or take the last one's rounding.
  uint32_t ticks = rig.Ticks() - before;
  // 17-20 allows for where the clock stood when playing started and ended.
  EXPECT_GE(ticks, 17u);
  EXPECT_LE(ticks, 20u);
  // The cells with text cover the top; the lines below them show the frame.
  const uint8_t* frame = rig.FrameBuffer();
  const Screen& last = m.want.back();
  // Starts at y 8, skipping the first row of 8-pixel text cells.
  for (int y = 8; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (frame[y * kW + x] != last[y * kW + x]) {
        // A cell with text on it may cover the frame; a blank one must not.
        int row = y / 8 + 1, col = x / 8 + 1;
        ASSERT_NE(rig.CharAt(col, row), ' ') << x << "," << y << "\n" << rig.Dump();
      }
  // Checks each packet's ends and both edges of the skipped gap 100-149, which must stay zero.
  for (int i : {0, 99, 100, 149, 150, 255}) {
    uint8_t r, g, b;
    rig.Dac(static_cast<uint8_t>(i), &r, &g, &b);
    EXPECT_EQ(r, m.palette[i * 3]) << i;
    EXPECT_EQ(b, m.palette[i * 3 + 2]) << i;
  }
  rig.Kill();
}

class FliNotes : public RuntimeTest {};

TEST_F(FliNotes, MissingAndDamagedAnimationsAreNotedAndTheGameGoesOn) {
  // 7.FLI is never written. 8.FLI has a refused type. The flag set afterwards shows the process
  // ran past both.
  AddProcess(100, "anim 7\nanim 8\nlet 100 9");
  Bytes bad = Fli({Frame({Chunk(13, {})})}, 5, 0xAF11);
  std::ofstream("ADV/8.FLI", std::ios::binary).write(reinterpret_cast<const char*>(bad.data()), bad.size());
  rt::Game& g = Ready();
  g.RunProcess(100);
  EXPECT_EQ(g.error(), "");
  EXPECT_EQ(g.state().flags[100], 9);
  const std::vector<std::string>& n = g.media().notes;
  ASSERT_EQ(n.size(), 2u) << ::testing::PrintToString(n);
  EXPECT_NE(n[0].find("7.FLI"), std::string::npos);
  EXPECT_NE(n[1].find("8.FLI: animaci\xA2n FLI sin la marca"), std::string::npos);
}

TEST(IconReader, ReadsWhatItWritesAndRefusesTheRest) {
  rt::Icon icon{3, 2, {1, 2, 3, 4, 5, 6}}, back;
  Bytes b = rt::IconBytes(icon);
  ASSERT_EQ(rt::DecodeIcon(b.data(), b.size(), &back), "");
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.pixels, icon.pixels);
  struct Case { const char* name; Bytes file; const char* reason; };
  // The width sits at offset 3 and the height at 5, so the head is 7 bytes. "short head" cuts it
  // to 6.
  Bytes wide = b, tall = b, empty = b;
  pc::PutU16(&wide[3], 321);
  pc::PutU16(&tall[5], 201);
  pc::PutU16(&empty[3], 0);
  std::vector<Case> cases = {
      {"short head", Bytes(b.begin(), b.begin() + 6), "incompleto"},
      {"short pixels", Bytes(b.begin(), b.end() - 1), "incompleto"},
      {"mark", Bytes{'I', 'C', 'O', 3, 0, 2, 0, 1, 2, 3, 4, 5, 6}, "no es un icono"},
      {"wide", wide, "medidas"}, {"tall", tall, "medidas"}, {"empty", empty, "medidas"},
  };
  for (const Case& c : cases) {
    std::string why = rt::DecodeIcon(c.file.data(), c.file.size(), &back);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    // A refused icon leaves width 0 even after back held the earlier 3-wide icon.
    EXPECT_EQ(back.width, 0) << c.name;
  }
}

// The icon over the animation's last frame: colour 0 lets the frame through,
// and it is clipped at the screen's right edge.
TEST_F(FliOnRig, IconsAreDrawnOverTheScreen) {
  AddProcess(3, "anim 1\nloadicon 2 5\ndrawicon 2 316 100\ndrawicon 2 40 120\ncls");
  Compile();
  // Speed 1 keeps the playback short.
  Film m = MakeFilm(1);
  std::ofstream("ADV/1.FLI", std::ios::binary).write(reinterpret_cast<const char*>(m.file.data()), m.file.size());
  rt::Icon icon{8, 4, {}};
  // Every third pixel is 0 and so left transparent. The others take colours 100-131, which the
  // count below looks for.
  for (int i = 0; i < 32; ++i) icon.pixels.push_back(static_cast<uint8_t>(i % 3 == 0 ? 0 : 100 + i));
  Bytes b = rt::IconBytes(icon);
  std::ofstream("ADV/5.ICN", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  Screen want = m.want.back();
  for (int px : {316, 40})
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t v = icon.pixels[y * 8 + x];
        int fx = px + x, fy = (px == 316 ? 100 : 120) + y;
        // The icon at x 316 is clipped: only columns below kW appear.
        if (v != 0 && fx < kW) want[fy * kW + fx] = v;
      }

  pc::rig::Rig rig;
  ASSERT_TRUE(StartAndAskForHelp(rig));
  const uint8_t* frame = rig.FrameBuffer();
  // Rows 96-127 cover both icons, at rows 100-103 and 120-123.
  for (int y = 96; y < 128; ++y)
    for (int x = 0; x < kW; ++x)
      if (frame[y * kW + x] != want[y * kW + x]) {
        ASSERT_NE(rig.CharAt(x / 8 + 1, y / 8 + 1), ' ') << x << "," << y << "\n" << rig.Dump();
      }
  int icon_pixels = 0;
  for (int y = 100; y < 124; ++y)
    for (int x = 0; x < kW; ++x) icon_pixels += frame[y * kW + x] >= 100 && frame[y * kW + x] < 132;
  EXPECT_GT(icon_pixels, 0);  // the rows compared were not all covered by text
  rig.Kill();
}
