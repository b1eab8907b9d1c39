// FM chip access shared by the composer and the player: register writes,
// detection, instruments, notes, and the instrument bank ADV\SBLASTER.DRV.
// Channels are 1..9 here; the chip counts them from 0. Where the two
// programs differ, `FmForm` picks the program's own way.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace music {

enum class FmForm { kComposer, kPlayer };

using Instrument = std::array<uint8_t, 16>;

constexpr std::string_view kBankName = "ADV\\SBLASTER.DRV";
constexpr int kBankHeadBytes = 1024;
constexpr int kInstrumentBytes = 16;

extern const uint8_t kModulatorOffset[9];
extern const uint16_t kFNumber[13];
extern const Instrument kComposerDefaultInstrument;
extern const Instrument kPlayerDefaultInstrument;

// Composer form: the address, six status reads, the value, 35 status reads;
// returns the last status read.
uint8_t FmWriteRegister(uint8_t reg, uint8_t value);
// Player form: the address and the value, each followed by a 1 ms pause that
// the emulated chip does not need, so it costs no time.
void FmWriteRegisterPlayer(uint8_t reg, uint8_t value);

bool FmDetect(FmForm form);
void FmInit();
void FmLoadInstrument(FmForm form, int channel, const Instrument& record);
void FmNoteOn(FmForm form, int channel, int block, int note);
void FmNoteOff(FmForm form, int channel);
// Composer only: every channel's carrier fully attenuated, then keyed off.
void FmSilenceAll();
// The carrier level (byte 3) of the instrument last loaded into a channel
// by the composer.
uint8_t FmCarrierLevel(int channel);

// ⌊(size − 1024) / 16⌋ instruments, as an 8-bit count (the composer's
// limit for instrument numbers); a DOS error when the bank cannot be read.
int BankInstrumentCount(std::string_view bank, uint8_t* count);
// Record n (1-based). Composer: seeks to 1024 + 16 (n − 1) (n = 0 reads the
// 16 bytes before record 1). Player: skips the head and reads n records,
// keeping the last. A DOS error (100 past the end) when it cannot.
int ReadBankInstrument(FmForm form, std::string_view bank, int n, Instrument* record);

}  // namespace music
