#include "platform/sound/open_speaker.hpp"

#include <strings.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#if CRISIS_SOUND_SDL
#include "platform/sound/sdl_speaker.hpp"
#endif

namespace {

namespace fs = std::filesystem;

// The audio drivers an SDL 2 built for Linux may have, by the names SDL_AUDIODRIVER takes
// ("pulse" is SDL's old name for its PulseAudio driver); disk and dummy play without a device.
constexpr std::array kDriversWithoutDevice = {"disk", "dummy"};
constexpr std::array kDriversOfDevices = {"pipewire", "pulseaudio", "pulse",      "alsa",
                                          "sndio",    "dsp",        "jack",       "nas",
                                          "esd",      "arts",       "fusionsound"};

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

template <std::size_t Count>
bool Names(const std::array<const char*, Count>& drivers, std::string_view name) {
  for (const char* driver : drivers) {
    if (name.size() == std::string_view(driver).size() &&
        strncasecmp(name.data(), driver, name.size()) == 0) {
      return true;
    }
  }
  return false;
}

// SDL_AUDIODRIVER's comma-separated list: yes where it asks for a driver that needs no device,
// no where SDL could have none of its drivers, and otherwise it depends on the devices.
enum class Asked { DeviceFree, Devices, Nothing };
Asked AskedDrivers(std::string_view list) {
  bool devices = false;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (Names(kDriversWithoutDevice, name)) return Asked::DeviceFree;
    devices = devices || Names(kDriversOfDevices, name);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return devices ? Asked::Devices : Asked::Nothing;
}

bool AnyDeviceNode(const fs::path& folder, std::string_view prefix, char last) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with(prefix) && name.back() == last) return true;
  }
  return false;
}

// A PulseAudio client configuration that names a server of its own.
bool NamesAServer(const fs::path& file) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line.compare(start, 14, "default-server") == 0) return true;
  }
  return false;
}

bool ServerNamed() {
  for (const char* address : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "AUDIODEVICE", "AUDIODEV"}) {
    if (!Variable(address).empty()) return true;
  }
  return false;
}

bool ServerSocket(const fs::path& root) {
  const fs::path user = root / "run/user" / std::to_string(getuid());
  for (const auto& [folder, socket] : {std::pair{Variable("XDG_RUNTIME_DIR"), "pulse/native"},
                                       std::pair{Variable("XDG_RUNTIME_DIR"), "pipewire-0"},
                                       std::pair{Variable("PULSE_RUNTIME_PATH"), "native"},
                                       std::pair{Variable("PIPEWIRE_RUNTIME_DIR"), "pipewire-0"}}) {
    if (!folder.empty() && Exists(fs::path(folder) / socket)) return true;
  }
  for (const fs::path& socket : {user / "pulse/native", user / "pipewire-0",
                                 root / "run/pulse/native", root / "tmp/sndio/sock0"}) {
    if (Exists(socket)) return true;
  }
  return false;
}

bool Configured(const fs::path& root) {
  const fs::path home(Variable("HOME"));
  const std::string_view configHome = Variable("XDG_CONFIG_HOME");
  const fs::path userConfig = configHome.empty() ? home / ".config" : fs::path(configHome);
  if (!Variable("ALSA_CONFIG_PATH").empty()) return true;
  if (!home.empty() && Exists(home / ".asoundrc")) return true;
  if (Exists(root / "etc/asound.conf")) return true;
  for (const fs::path& file : {fs::path(Variable("PULSE_CLIENTCONFIG")),
                               userConfig / "pulse/client.conf", root / "etc/pulse/client.conf"}) {
    if (!file.empty() && NamesAServer(file)) return true;
  }
  std::error_code error;
  for (fs::directory_iterator entry(root / "etc/pulse/client.conf.d", error), end;
       !error && entry != end; entry.increment(error)) {
    if (NamesAServer(entry->path())) return true;
  }
  return false;
}

}  // namespace

bool SoundDeviceMayExist(const fs::path& root) {
  const std::string_view drivers = Variable("SDL_AUDIODRIVER");
  if (!drivers.empty()) {
    const Asked asked = AskedDrivers(drivers);
    if (asked != Asked::Devices) return asked == Asked::DeviceFree;
  }
  return AnyDeviceNode(root / "dev/snd", "pcmC", 'p') || Exists(root / "dev/dsp") ||
         ServerNamed() || ServerSocket(root) || Exists(root / "usr/bin/pulseaudio") ||
         Configured(root);
}

std::unique_ptr<Speaker> OpenSpeaker() {
#if CRISIS_SOUND_SDL
  if (SoundDeviceMayExist()) return std::make_unique<SdlSpeaker>();
#endif
  return std::make_unique<SilentSpeaker>();
}
