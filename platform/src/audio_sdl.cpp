// SDL2 audio, loaded with dlopen when a program first makes a sound, so a
// program that never plays does not load SDL. A machine without a device
// (ALSA with no cards) simply has no audio; one without SDL2 says so once
// (sdl_library.h).
#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "audio_internal.h"
#include "sdl_library.h"

namespace pc::audio {
namespace {

struct SdlApi {
  decltype(&::SDL_InitSubSystem) InitSubSystem;
  decltype(&::SDL_QuitSubSystem) QuitSubSystem;
  decltype(&::SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&::SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&::SDL_CloseAudioDevice) CloseAudioDevice;
};

SdlApi* LoadSdl() {
  static SdlApi api;
  static const bool ok = internal::SdlSymbol("SDL_InitSubSystem", &api.InitSubSystem) &&
                         internal::SdlSymbol("SDL_QuitSubSystem", &api.QuitSubSystem) &&
                         internal::SdlSymbol("SDL_OpenAudioDevice", &api.OpenAudioDevice) &&
                         internal::SdlSymbol("SDL_PauseAudioDevice", &api.PauseAudioDevice) &&
                         internal::SdlSymbol("SDL_CloseAudioDevice", &api.CloseAudioDevice);
  return ok ? &api : nullptr;
}

// Sound libraries under SDL (ALSA) complain on standard error when there is
// no device; that would land on the program's screen. Quiet while opening.
class QuietStderr {
 public:
  QuietStderr() : saved_(dup(2)) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && saved_ >= 0) dup2(null, 2);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
    }
  }

 private:
  int saved_;
};

void Callback(void*, uint8_t* bytes, int len) {
  TheStream().PullForDevice(reinterpret_cast<int16_t*>(bytes), static_cast<size_t>(len) / 2);
}

}  // namespace

bool Stream::OpenDevice() {
  QuietStderr quiet;
  SdlApi* sdl = LoadSdl();
  if (sdl == nullptr || sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16LSB;
  want.channels = 1;
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device takes.
  device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    sdl->QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sdl->PauseAudioDevice(static_cast<SDL_AudioDeviceID>(device), 0);
  return true;
}

void Stream::CloseDevice() {
  SdlApi* sdl = LoadSdl();
  if (sdl == nullptr || device == 0) return;
  uint32_t d = device;
  device = 0;
  // The callback takes `mu`, which the caller holds: let it go meanwhile.
  mu.unlock();
  sdl->CloseAudioDevice(d);
  sdl->QuitSubSystem(SDL_INIT_AUDIO);
  mu.lock();
}

}  // namespace pc::audio
