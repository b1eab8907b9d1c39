// What the FM operations send to the chip, read from its register log, and
// how the emulated OPL2 answers.
#include <gtest/gtest.h>

#include "../platform/test_dir.h"
#include "fake_clock.h"
#include "fm_access.h"
#include "pc/bytes.h"
#include "pc/dos.h"

namespace music {
namespace {

using W = std::vector<std::pair<int, int>>;

// For channel 3 the registers end in 2; B2h's 32h packs key-on 20h, block 4 shifted left two (10h)
// and F-number 241h's top bits 2, and A2h takes its low byte 41h. The composer form keys the
// channel off first; the player form does not.
TEST_F(ChipTest, NoteOnChannel3Block4NoteA) {
  FmNoteOn(FmForm::kComposer, 3, 4, 9);
  EXPECT_EQ(Writes(), (W{{0xB2, 0x00}, {0xA2, 0x41}, {0xB2, 0x32}}));
  FmNoteOn(FmForm::kPlayer, 3, 4, 9);
  EXPECT_EQ(Writes(), (W{{0xA2, 0x41}, {0xB2, 0x32}}));
}

TEST_F(ChipTest, NotesThatSoundNothingWriteNothing) {
  // Blocks 8 and 80h and notes 13 and 14 are outside what either form sounds, so neither form
  // writes anything for them.
  for (auto [block, note] : {std::pair{8, 1}, {4, 13}, {4, 14}, {0x80, 0}})
    for (FmForm f : {FmForm::kComposer, FmForm::kPlayer}) FmNoteOn(f, 1, block, note);
  EXPECT_EQ(Writes(), W{});
}

// The composer form only clears B8h; the player form leaves a fixed F-number 16Bh in block 1 with
// the key bit clear.
TEST_F(ChipTest, NoteOffForms) {
  FmNoteOff(FmForm::kComposer, 9);
  EXPECT_EQ(Writes(), (W{{0xB8, 0x00}}));
  FmNoteOff(FmForm::kPlayer, 9);
  EXPECT_EQ(Writes(), (W{{0xA8, 0x6B}, {0xB8, 0x05}}));
}

TEST_F(ChipTest, DetectFindsTheChipThroughItsTimer) {
  EXPECT_TRUE(FmDetect(FmForm::kComposer));
  // Reset the flags, load timer 1 with FFh, start it, then reset again; the status reads in
  // between are port reads and never reach the write log.
  EXPECT_EQ(Writes(), (W{{0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF}, {0x04, 0x21}, {0x04, 0x60}, {0x04, 0x80}}));
  EXPECT_TRUE(FmDetect(FmForm::kPlayer));
}

// Timer 1 runs out after (256 - value) steps of 80 us and timer 2 after steps of 320 us; the
// status reads 06h when idle, with 80h plus 40h (timer 1) or 20h (timer 2) once a timer runs out.
// In "both", FEh gives 2 x 80 = 160 us and FFh gives 320 us, both under 400.
TEST_F(ChipTest, StatusRegisterTimers) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> writes;
    uint32_t wait_us;
    uint8_t status;
  } cases[] = {
      {"after a flag reset", {{4, 0x60}, {4, 0x80}}, 1000, 0x06},
      {"timer 1 at FFh runs out after 80 us", {{4, 0x80}, {2, 0xFF}, {4, 0x21}}, 85, 0xC6},
      {"not before", {{4, 0x80}, {2, 0xFF}, {4, 0x21}}, 40, 0x06},
      {"timer 1 at 00h takes 256 x 80 us", {{4, 0x80}, {2, 0x00}, {4, 0x21}}, 20000, 0x06},
      {"timer 1 masked sets no flag", {{4, 0x80}, {2, 0xFF}, {4, 0x61}}, 1000, 0x06},
      {"timer 2 counts 320 us", {{4, 0x80}, {3, 0xFF}, {4, 0x42}}, 330, 0xA6},
      {"timer 2 not before", {{4, 0x80}, {3, 0xFF}, {4, 0x42}}, 250, 0x06},
      {"both", {{4, 0x80}, {2, 0xFE}, {3, 0xFF}, {4, 0x03}}, 400, 0xE6},
  };
  for (const Case& c : cases) {
    // Opening the stream again gives each case the fresh chip the fixture promises, so flags from
    // one case do not carry into the next.
    pc::audio::Open(pc::audio::Sink::kNone);
    for (auto [r, v] : c.writes) {
      pc::PortOut(pc::fm::kAddressPort, static_cast<uint8_t>(r));
      pc::PortOut(pc::fm::kDataPort, static_cast<uint8_t>(v));
    }
    pc::fm::Pause(c.wait_us);
    // A read of the address port returns the status register.
    EXPECT_EQ(pc::PortIn(pc::fm::kAddressPort), c.status) << c.what;
  }
}

TEST_F(ChipTest, FlagsStayUntilReset) {
  FmWriteRegister(2, 0xFF);
  FmWriteRegister(4, 0x21);
  // 100 us is past timer 1's 80 us at FFh, so the flag is already set.
  pc::fm::Pause(100);
  FmWriteRegister(4, 0x60);  // masking later keeps the flag already set
  EXPECT_EQ(pc::PortIn(pc::fm::kAddressPort), 0xC6);
  FmWriteRegister(4, 0x80);
  EXPECT_EQ(pc::PortIn(pc::fm::kAddressPort), 0x06);
}

TEST_F(ChipTest, LoadInstrumentOrderPerForm) {
  Instrument r = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0x01, 0x02, 0x0B, 9, 9, 9, 9, 9};
  // Even record bytes 0 to 6 and byte 8 go to the modulator, odd bytes 1 to 7 and byte 9 to the
  // carrier, and byte 10 goes to C3h; bytes 11 to 15 are never written.
  FmLoadInstrument(FmForm::kComposer, 4, r);  // channel 4: modulator 08h, carrier 0Bh
  EXPECT_EQ(Writes(), (W{{0xB3, 0}, {0x28, 0xA0}, {0x48, 0xA2}, {0x68, 0xA4}, {0x88, 0xA6}, {0xE8, 0x01},
                         {0x2B, 0xA1}, {0x4B, 0xA3}, {0x6B, 0xA5}, {0x8B, 0xA7}, {0xEB, 0x02}, {0xC3, 0x0B}}));
  // The carrier's 40h-group byte, record byte 3, as last loaded.
  EXPECT_EQ(FmCarrierLevel(4), 0xA3);
  FmLoadInstrument(FmForm::kPlayer, 9, r);  // channel 9: 12h and 15h
  // The player form sends no key-off and writes modulator and carrier in pairs, group by group.
  EXPECT_EQ(Writes(), (W{{0x32, 0xA0}, {0x35, 0xA1}, {0x52, 0xA2}, {0x55, 0xA3}, {0x72, 0xA4}, {0x75, 0xA5},
                         {0x92, 0xA6}, {0x95, 0xA7}, {0xF2, 0x01}, {0xF5, 0x02}, {0xC8, 0x0B}}));
}

TEST_F(ChipTest, SilenceAllAttenuatesCarriersKeepingKeyScale) {
  Instrument r = kComposerDefaultInstrument;
  r[3] = 0x85;
  FmLoadInstrument(FmForm::kComposer, 1, r);
  // Drops the load's writes so only FmSilenceAll's writes are counted.
  Writes();
  FmSilenceAll();
  W w = Writes();
  // Two writes per channel for all 9 channels: the carrier level, then the channel's B register
  // set to 0. 85h becomes BFh: the key-scale bits 80h stay and 3Fh is full attenuation.
  ASSERT_EQ(w.size(), 18u);
  EXPECT_EQ(w[0], (std::pair<int, int>{0x43, 0xBF}));
  EXPECT_EQ(w[1], (std::pair<int, int>{0xB0, 0x00}));
  EXPECT_EQ(w[17], (std::pair<int, int>{0xB8, 0x00}));
}

TEST_F(ChipTest, WaveformSelectEnableGatesWaveformRegisters) {
  FmWriteRegister(0xE0, 0x01);
  FmWriteRegister(0x01, 0x20);
  FmWriteRegister(0xE3, 0x02);
  FmWriteRegister(0x01, 0x00);
  FmWriteRegister(0xF5, 0x03);
  std::vector<pc::fm::RegisterWrite> log = pc::fm::TakeLog();
  // Every write is logged, and the taken field tells whether the chip applied it, which depends on
  // bit 20h of register 01h.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_FALSE(log[0].taken);
  EXPECT_TRUE(log[2].taken);
  EXPECT_FALSE(log[4].taken);
}

TEST_F(ChipTest, BlasterDspAnswersOnlyAt220AfterAReset) {
  // Bit 7 of 22Eh is the DSP's data-ready flag; a 1-then-0 write to 226h resets the DSP, which
  // then offers AAh at 22Ah.
  EXPECT_EQ(pc::PortIn(0x22E) & 0x80, 0);
  pc::PortOut(0x226, 1);
  pc::PortOut(0x226, 0);
  EXPECT_EQ(pc::PortIn(0x22E) & 0x80, 0x80);
  EXPECT_EQ(pc::PortIn(0x22A), 0xAA);
  for (uint16_t base : {0x210, 0x230, 0x240}) {
    pc::PortOut(base + 6, 1);
    pc::PortOut(base + 6, 0);
    EXPECT_NE(pc::PortIn(base + 0xA), 0xAA) << base;
  }
}

class Bank : public TempDirTest {};

TEST_F(Bank, CountAndRecordPositions) {
  pc::ByteWriter w;
  // A 1024-byte header whose last 16 bytes are EEh, then records of 16 bytes, each filled with its
  // own number.
  for (int i = 0; i < 1024; ++i) w.U8(static_cast<uint8_t>(i < 1008 ? 0 : 0xEE));
  for (int n = 1; n <= 40; ++n) w.Fill(static_cast<uint8_t>(n), 16);
  w.U8(0x77);  // a partial record does not count
  ASSERT_EQ(pc::dos::ReplaceFile("SBLASTER.DRV", w.bytes()), pc::dos::kOk);
  uint8_t count = 0;
  // The lower-case name finds the file written in upper case.
  ASSERT_EQ(BankInstrumentCount("sblaster.drv", &count), pc::dos::kOk);
  EXPECT_EQ(count, 40);
  for (FmForm f : {FmForm::kComposer, FmForm::kPlayer}) {
    Instrument r{};
    ASSERT_EQ(ReadBankInstrument(f, "SBLASTER.DRV", 1, &r), pc::dos::kOk);
    EXPECT_EQ(r[0], 1);
    ASSERT_EQ(ReadBankInstrument(f, "SBLASTER.DRV", 40, &r), pc::dos::kOk);
    EXPECT_EQ(r[15], 40);
    EXPECT_EQ(ReadBankInstrument(f, "SBLASTER.DRV", 41, &r), pc::dos::kDiskReadError);
  }
  Instrument r{};
  ASSERT_EQ(ReadBankInstrument(FmForm::kComposer, "SBLASTER.DRV", 0, &r), pc::dos::kOk);
  // Record n is read from offset 1024 + (n - 1) x 16, so record 0 is bytes 1008 to 1023.
  EXPECT_EQ(r[0], 0xEE);  // the 16 bytes before record 1
  EXPECT_EQ(BankInstrumentCount("NADA.DRV", &count), pc::dos::kFileNotFound);
}

TEST_F(Bank, ShortBankHasNoInstruments) {
  // 500 bytes do not fill even the 1024-byte header.
  ASSERT_EQ(pc::dos::ReplaceFile("SBLASTER.DRV", std::vector<uint8_t>(500, 0)), pc::dos::kOk);
  // 9 checks that the count is written as 0 rather than left unchanged.
  uint8_t count = 9;
  ASSERT_EQ(BankInstrumentCount("SBLASTER.DRV", &count), pc::dos::kOk);
  EXPECT_EQ(count, 0);
  Instrument r{};
  EXPECT_EQ(ReadBankInstrument(FmForm::kPlayer, "SBLASTER.DRV", 1, &r), pc::dos::kDiskReadError);
}

}  // namespace
}  // namespace music
