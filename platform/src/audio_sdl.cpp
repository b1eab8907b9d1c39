// SDL2 audio, loaded with dlopen when a program first makes a sound, so a
// program that never plays does not load SDL, and a machine without SDL
// (or without a device: ALSA with no cards) simply has no audio.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "audio_internal.h"

namespace pc::audio {
namespace {

// The few SDL2 entry points and the layout of SDL_AudioSpec (SDL2 ABI).
struct SdlAudioSpec {
  int freq;
  uint16_t format;
  uint8_t channels;
  uint8_t silence;
  uint16_t samples;
  uint16_t padding;
  uint32_t size;
  void (*callback)(void* userdata, uint8_t* stream, int len);
  void* userdata;
};
constexpr uint32_t kSdlInitAudio = 0x10;
constexpr uint16_t kAudioS16Lsb = 0x8010;

struct SdlApi {
  int (*InitSubSystem)(uint32_t);
  void (*QuitSubSystem)(uint32_t);
  uint32_t (*OpenAudioDevice)(const char*, int, const SdlAudioSpec*, SdlAudioSpec*, int);
  void (*PauseAudioDevice)(uint32_t, int);
  void (*CloseAudioDevice)(uint32_t);
};

SdlApi* LoadSdl() {
  static SdlApi api;
  static bool tried = false, ok = false;
  if (tried) return ok ? &api : nullptr;
  tried = true;
  void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
  if (lib == nullptr) return nullptr;
  auto sym = [&](const char* name) { return dlsym(lib, name); };
  api.InitSubSystem = reinterpret_cast<decltype(api.InitSubSystem)>(sym("SDL_InitSubSystem"));
  api.QuitSubSystem = reinterpret_cast<decltype(api.QuitSubSystem)>(sym("SDL_QuitSubSystem"));
  api.OpenAudioDevice = reinterpret_cast<decltype(api.OpenAudioDevice)>(sym("SDL_OpenAudioDevice"));
  api.PauseAudioDevice = reinterpret_cast<decltype(api.PauseAudioDevice)>(sym("SDL_PauseAudioDevice"));
  api.CloseAudioDevice = reinterpret_cast<decltype(api.CloseAudioDevice)>(sym("SDL_CloseAudioDevice"));
  ok = api.InitSubSystem && api.QuitSubSystem && api.OpenAudioDevice && api.PauseAudioDevice &&
       api.CloseAudioDevice;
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
  if (sdl == nullptr || sdl->InitSubSystem(kSdlInitAudio) != 0) return false;
  SdlAudioSpec want{};
  want.freq = kSampleRate;
  want.format = kAudioS16Lsb;
  want.channels = 1;
  want.samples = 1024;
  want.callback = Callback;
  SdlAudioSpec have{};
  // SDL converts to whatever the device takes.
  device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    sdl->QuitSubSystem(kSdlInitAudio);
    return false;
  }
  sdl->PauseAudioDevice(device, 0);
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
  sdl->QuitSubSystem(kSdlInitAudio);
  mu.lock();
}

}  // namespace pc::audio
