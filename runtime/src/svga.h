// The adventure's high-resolution screen: the 256-colour SVGA mode that the
// author chose with VIDSEL (ADV\SVGA.CFG), which `mode` other than 0 asks for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct SvgaChoice {
  uint16_t mode = 0, function = 0;
  int width = 0, height = 0;
  std::string note;  // why the default stands in for the file ("" when it does not)
};

// The VESA 640x400 mode that no SVGA.CFG stands for.
SvgaChoice DefaultSvga();
// A file's bytes as VIDSEL writes them (289, the mode and its function
// scrambled): a short, long or foreign file, or a mode no adapter in the
// list has, gives the default with a note (Spanish, code page 850).
SvgaChoice SvgaFromBytes(const std::vector<uint8_t>& bytes);
// SVGA.CFG of the current directory (ADV); none: the default, no note.
SvgaChoice ReadSvgaChoice();

}  // namespace rt
