// The kit's instrument bank: every instrument sounds as its kind in the
// table says, measured from its rendering.
#include <gtest/gtest.h>

#include "instrument_measure.h"
#include "pc/dos.h"

namespace music {
namespace {

// The instrument bank is read from the built kit.
const std::string kBank = std::string(KIT_BIN_DIR) + "/ADV/SBLASTER.DRV";

// The table in the source data must have at least 32 entries, as many as the bank reports. Every
// name must appear in the bank's first 1024 bytes. Instrument 0, read in the composer's form, must
// measure a peak RMS below 1.
TEST(InstrumentBank, LayoutAndNames) {
  std::vector<TableEntry> table = ReadInstrumentTable(std::string(KIT_SOURCE_DIR) + "/data/instruments.txt");
  ASSERT_GE(table.size(), 32u);
  uint8_t count = 0;
  ASSERT_EQ(BankInstrumentCount(kBank, &count), pc::dos::kOk);
  EXPECT_EQ(count, table.size());
  std::vector<uint8_t> bytes;
  ASSERT_EQ(pc::dos::ReadFile(kBank, &bytes), pc::dos::kOk);
  std::string head(bytes.begin(), bytes.begin() + 1024);
  for (const TableEntry& e : table) EXPECT_NE(head.find(e.name), std::string::npos) << e.name;
  Instrument silent{};
  ASSERT_EQ(ReadBankInstrument(FmForm::kComposer, kBank, 0, &silent), pc::dos::kOk);
  EXPECT_LT(MeasureInstrument(silent).peak_rms, 1) << "instrument 0 is silent";
}

// Instruments are numbered from 1 and match table entry n - 1. Each is read in the player's form
// and measured. Every one needs a peak RMS above 800. Kinds S and L must fall below 0.1 once
// released, the others below 0.2. Each kind then has its own limits: P a short attack and a held
// level under 0.5, S and L a held level above 0.5, L an attack of at least 40 ms, and N a short
// attack with a low level at 0.5 s and no periodicity check.
TEST(InstrumentBank, EachSoundsAsItsKind) {
  std::vector<TableEntry> table = ReadInstrumentTable(std::string(KIT_SOURCE_DIR) + "/data/instruments.txt");
  for (size_t n = 1; n <= table.size(); ++n) {
    const TableEntry& e = table[n - 1];
    Instrument r{};
    ASSERT_EQ(ReadBankInstrument(FmForm::kPlayer, kBank, static_cast<int>(n), &r), pc::dos::kOk);
    InstrumentShape m = MeasureInstrument(r);
    std::string at = std::to_string(n) + " " + e.name + ": peak " + std::to_string(m.peak_rms) +
                     " attack " + std::to_string(m.attack_ms) + " ms, at 0.5 s " +
                     std::to_string(m.early_level) + ", at 1 s " + std::to_string(m.held_level) +
                     ", released " + std::to_string(m.released_level) + ", periodicity " +
                     std::to_string(m.periodicity);
    // The figures go into the test report (--gtest_output=xml) for listening notes.
    RecordProperty("instrument_" + std::to_string(n), at);
    EXPECT_GT(m.peak_rms, 800) << at;
    // Sustained sounds stop when let go; struck ones may ring a little on.
    EXPECT_LT(m.released_level, e.kind == 'S' || e.kind == 'L' ? 0.1 : 0.2) << at;
    switch (e.kind) {
      case 'P':
        EXPECT_LT(m.attack_ms, 20) << at;
        EXPECT_LT(m.held_level, 0.5) << at;
        EXPECT_GT(m.periodicity, 0.8) << at;
        break;
      case 'S':
        EXPECT_LT(m.attack_ms, 150) << at;
        EXPECT_GT(m.held_level, 0.5) << at;
        EXPECT_GT(m.periodicity, 0.8) << at;
        break;
      case 'L':
        EXPECT_GE(m.attack_ms, 40) << at;
        EXPECT_GT(m.held_level, 0.5) << at;
        EXPECT_GT(m.periodicity, 0.8) << at;
        break;
      case 'N':
        EXPECT_LT(m.attack_ms, 20) << at;
        EXPECT_LT(m.early_level, 0.3) << at;
        break;
      default:
        ADD_FAILURE() << at << ": unknown kind";
    }
  }
}

}  // namespace
}  // namespace music
