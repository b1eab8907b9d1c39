/*
 * Drives the FM chip through its address and data ports for two programs: the composer's register
 * writes read the status port after each half as a delay, while the player's writes do not. An
 * instrument is a 16-byte record: FmLoadInstrument spreads bytes 0–9 over modulator and carrier
 * register pairs and sends byte 10 to C0h plus the channel. The composer form also remembers each
 * channel's carrier level, which FmSilenceAll later uses to mute. Notes combine an F-number from
 * kFNumber with a block. Detection reads the status bits of timer 1, and each bank read opens the
 * file anew.
 */
#include "fm_access.h"

#include "pc/dos.h"
#include "pc/fm.h"

namespace music {

// Operator offset of each channel's modulator; its carrier is always 3 higher, so channel 4 uses
// 0x08 and 0x0B.
const uint8_t kModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
// Notes 1..12 index this table; note 0 gives F-number 0, which FmNoteOn still accepts.
const uint16_t kFNumber[13] = {0x000, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5,
                               0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};
const Instrument kComposerDefaultInstrument = {0x20, 0x11, 0x90, 0x00, 0xF5, 0xF4, 0x9E, 0x5B,
                                               0x00, 0x00, 0x0C, 0, 0, 0, 0, 0};
const Instrument kPlayerDefaultInstrument = {0x21, 0x11, 0x4C, 0x00, 0xF1, 0xF2, 0x63, 0x72,
                                             0x00, 0x00, 0x04, 0, 0, 0, 0, 0};

namespace {

constexpr uint8_t kKeyOn = 0x20;
constexpr uint8_t kTotalLevelMask = 0x3F;
constexpr uint32_t kComposerDetectWaitUs = 1000;
constexpr uint32_t kPlayerDetectWaitUs = 1000000;

// Written only when the composer form loads an instrument; otherwise each entry stays 0 for
// FmSilenceAll and FmCarrierLevel.
std::array<uint8_t, 9> g_carrier_level{};

// The register writes an instrument record holds, modulator then carrier
// per pair; byte 10 goes to C0h + channel.
constexpr uint8_t kRecordRegisters[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};

void Write(FmForm form, uint8_t reg, uint8_t value) {
  if (form == FmForm::kComposer) {
    FmWriteRegister(reg, value);
  } else {
    FmWriteRegisterPlayer(reg, value);
  }
}

bool ValidChannel(int channel) { return channel >= 1 && channel <= 9; }

}  // namespace

uint8_t FmWriteRegister(uint8_t reg, uint8_t value) {
  pc::PortOut(pc::fm::kAddressPort, reg);
  uint8_t status = 0;
  // The six status reads are a settling delay between the address and data writes; the value
  // returned comes from the last of the 35 reads after the data write.
  for (int i = 0; i < 6; ++i) status = pc::PortIn(pc::fm::kAddressPort);
  pc::PortOut(pc::fm::kDataPort, value);
  for (int i = 0; i < 35; ++i) status = pc::PortIn(pc::fm::kAddressPort);
  return status;
}

void FmWriteRegisterPlayer(uint8_t reg, uint8_t value) {
  // Each write was followed by a 1 ms pause for the card to take it. The
  // emulated chip takes writes at once, and the pauses must not move the
  // notes, which start on the tick: they cost nothing here.
  pc::PortOut(pc::fm::kAddressPort, reg);
  pc::PortOut(pc::fm::kDataPort, value);
}

bool FmDetect(FmForm form) {
  FmWriteRegister(0x04, 0x60);
  FmWriteRegister(0x04, 0x80);
  uint8_t s1 = pc::PortIn(pc::fm::kAddressPort);
  FmWriteRegister(0x02, 0xFF);
  FmWriteRegister(0x04, 0x21);
  // Timer 1 runs out after 80 us; the wait passes on the chip's time.
  pc::fm::Pause(form == FmForm::kComposer ? kComposerDetectWaitUs : kPlayerDetectWaitUs);
  uint8_t s2 = pc::PortIn(pc::fm::kAddressPort);
  FmWriteRegister(0x04, 0x60);
  FmWriteRegister(0x04, 0x80);
  // Before the timer starts, bits 7–5 of the status must be clear; after it expires, bits 7 and 6
  // must be set and bit 5 clear. Anything else means no chip answered.
  return (s1 & 0xE0) == 0 && (s2 & 0xE0) == 0xC0;
}

void FmInit() {
  FmWriteRegister(0x01, 0x00);
  FmWriteRegister(0xBD, 0xC0);
}

void FmLoadInstrument(FmForm form, int channel, const Instrument& record) {
  if (!ValidChannel(channel)) return;
  uint8_t mod = kModulatorOffset[channel - 1];
  uint8_t car = static_cast<uint8_t>(mod + 3);
  uint8_t ch = static_cast<uint8_t>(channel - 1);
  if (form == FmForm::kComposer) {
    // The composer form keys the channel off first and writes all modulator registers before the
    // carrier's; the player form interleaves them. In both forms even record bytes go to the
    // modulator and odd ones to the carrier.
    Write(form, 0xB0 + ch, 0);
    for (int i = 0; i < 5; ++i) Write(form, kRecordRegisters[i] + mod, record[2 * i]);
    for (int i = 0; i < 5; ++i) Write(form, kRecordRegisters[i] + car, record[2 * i + 1]);
    // Byte 3 is the carrier's 40h value (key scale and total level), kept for FmSilenceAll.
    g_carrier_level[ch] = record[3];
  } else {
    for (int i = 0; i < 5; ++i) {
      Write(form, kRecordRegisters[i] + mod, record[2 * i]);
      Write(form, kRecordRegisters[i] + car, record[2 * i + 1]);
    }
  }
  Write(form, 0xC0 + ch, record[10]);
}

void FmNoteOn(FmForm form, int channel, int block, int note) {
  if (!ValidChannel(channel) || block < 0 || block > 7 || note < 0 || note > 12) return;
  uint8_t ch = static_cast<uint8_t>(channel - 1);
  uint16_t f = kFNumber[note];
  if (form == FmForm::kComposer) Write(form, 0xB0 + ch, 0);
  Write(form, 0xA0 + ch, static_cast<uint8_t>(f & 0xFF));
  // B0h holds the F-number's top two bits, the block in bits 2–4 and key-on in bit 5. For note 1
  // (0x16B) in block 4, A0h gets 0x6B and B0h gets 0x01 + 0x10 + 0x20 = 0x31.
  Write(form, 0xB0 + ch, static_cast<uint8_t>((f >> 8) + block * 4 + kKeyOn));
}

void FmNoteOff(FmForm form, int channel) {
  if (!ValidChannel(channel)) return;
  uint8_t ch = static_cast<uint8_t>(channel - 1);
  if (form == FmForm::kComposer) {
    Write(form, 0xB0 + ch, 0);
  } else {
    // Block 1, note 1 without the key-on bit.
    Write(form, 0xA0 + ch, static_cast<uint8_t>(kFNumber[1] & 0xFF));
    // This writes 0x05 to B0h and 0x6B to A0h, so the frequency stays set while the key-on bit is
    // clear.
    Write(form, 0xB0 + ch, static_cast<uint8_t>((kFNumber[1] >> 8) + 1 * 4));
  }
}

void FmSilenceAll() {
  for (int c = 1; c <= 9; ++c) {
    uint8_t car = static_cast<uint8_t>(kModulatorOffset[c - 1] + 3);
    // ORing in 0x3F sets the total level to full attenuation but keeps the key-scale bits stored
    // from the last composer load.
    FmWriteRegister(0x40 + car, g_carrier_level[c - 1] | kTotalLevelMask);
    FmNoteOff(FmForm::kComposer, c);
  }
}

uint8_t FmCarrierLevel(int channel) { return ValidChannel(channel) ? g_carrier_level[channel - 1] : 0; }

int BankInstrumentCount(std::string_view bank, uint8_t* count) {
  pc::dos::File f;
  if (int err = pc::dos::Open(bank, pc::dos::Access::kRead, &f); err != pc::dos::kOk) return err;
  int64_t size = 0;
  if (int err = f.Size(&size); err != pc::dos::kOk) return err;
  // A bank shorter than its head has no instruments (the original's
  // negative count is no limit anyone could use).
  int64_t n = size < kBankHeadBytes ? 0 : (size - kBankHeadBytes) / kInstrumentBytes;
  *count = static_cast<uint8_t>(n);
  return pc::dos::kOk;
}

int ReadBankInstrument(FmForm form, std::string_view bank, int n, Instrument* record) {
  pc::dos::File f;
  if (int err = pc::dos::Open(bank, pc::dos::Access::kRead, &f); err != pc::dos::kOk) return err;
  if (form == FmForm::kComposer) {
    // For n = 0 this gives position 1008. It only goes negative for n ≤ −63, which is rejected
    // before the seek.
    int64_t pos = kBankHeadBytes + int64_t{kInstrumentBytes} * (n - 1);
    if (pos < 0) return pc::dos::kDiskReadError;
    if (int err = f.Seek(pos); err != pc::dos::kOk) return err;
    return f.ReadExact(record->data(), record->size());
  }
  uint8_t head[kBankHeadBytes];
  if (int err = f.ReadExact(head, sizeof head); err != pc::dos::kOk) return err;
  // The player form reads records one after another, so record n is the last one read. When n ≤ 0,
  // only the head is read and *record is left as it was.
  for (int i = 0; i < n; ++i)
    if (int err = f.ReadExact(record->data(), record->size()); err != pc::dos::kOk) return err;
  return pc::dos::kOk;
}

}  // namespace music
