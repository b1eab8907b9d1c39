// Any bytes as the instrument bank ADV\SBLASTER.DRV: its count and every
// instrument it claims read within the file, in the composer's form (by
// position) and the player's (record by record).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fm_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/bank-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    std::filesystem::create_directory(dir + "/ADV");
  }
  {
    std::ofstream f(dir + "/ADV/SBLASTER.DRV", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  uint8_t count = 0;
  if (music::BankInstrumentCount(music::kBankName, &count) == 0) {
    for (int n = 0; n <= count + 1; ++n) {
      music::Instrument record{};
      music::ReadBankInstrument(music::FmForm::kComposer, music::kBankName, n, &record);
      music::ReadBankInstrument(music::FmForm::kPlayer, music::kBankName, n, &record);
    }
  }
  std::filesystem::current_path(home);
  return 0;
}
