#include "platform/posix/open_speaker.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#if CRISIS_SOUND_SDL
#include "platform/posix/sdl_speaker.hpp"
#endif

// Plain system calls rather than std::filesystem and streams: the look must cost the start and
// the run's memory no more than the silent game's.
namespace {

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

bool Exists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

// Whether a name in the folder passes the test.
template <typename Test>
bool AnyIn(const std::string& folder, Test test) {
  DIR* entries = opendir(folder.c_str());
  if (entries == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(entries)) {
    if (test(std::string_view(entry->d_name))) {
      found = true;
      break;
    }
  }
  closedir(entries);
  return found;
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

bool AnyDeviceNode(const std::string& folder, std::string_view prefix, char last) {
  return AnyIn(folder, [&](std::string_view name) {
    return name.starts_with(prefix) && name.back() == last;
  });
}

// A PulseAudio client configuration that names a server of its own (its first 64 KiB).
bool NamesAServer(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  constexpr std::size_t kRead = 65536;
  std::string text(kRead, '\0');
  const ssize_t got = read(fd, text.data(), text.size());
  close(fd);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::size_t word = text.find_first_not_of(" \t", start);
    if (word < end && text.compare(word, 14, "default-server") == 0) return true;
    start = end + 1;
  }
  return false;
}

bool ServerNamed() {
  for (const char* address : {"PULSE_SERVER", "PIPEWIRE_REMOTE", "AUDIODEVICE", "AUDIODEV"}) {
    if (!Variable(address).empty()) return true;
  }
  return false;
}

bool ServerSocket(const std::string& root) {
  const std::string user = root + "/run/user/" + std::to_string(getuid());
  for (const auto& [folder, socket] :
       {std::pair{Variable("XDG_RUNTIME_DIR"), "/pulse/native"},
        std::pair{Variable("XDG_RUNTIME_DIR"), "/pipewire-0"},
        std::pair{Variable("PULSE_RUNTIME_PATH"), "/native"},
        std::pair{Variable("PIPEWIRE_RUNTIME_DIR"), "/pipewire-0"}}) {
    if (!folder.empty() && Exists(std::string(folder) + socket)) return true;
  }
  for (const std::string& socket : {user + "/pulse/native", user + "/pipewire-0",
                                    root + "/run/pulse/native", root + "/tmp/sndio/sock0"}) {
    if (Exists(socket)) return true;
  }
  return false;
}

bool Configured(const std::string& root) {
  const std::string home(Variable("HOME"));
  const std::string_view configHome = Variable("XDG_CONFIG_HOME");
  const std::string userConfig = configHome.empty() ? home + "/.config" : std::string(configHome);
  if (!Variable("ALSA_CONFIG_PATH").empty()) return true;
  if (!home.empty() && Exists(home + "/.asoundrc")) return true;
  if (Exists(root + "/etc/asound.conf")) return true;
  for (const std::string& file :
       {std::string(Variable("PULSE_CLIENTCONFIG")), userConfig + "/pulse/client.conf",
        root + "/etc/pulse/client.conf"}) {
    if (!file.empty() && NamesAServer(file)) return true;
  }
  const std::string drop = root + "/etc/pulse/client.conf.d";
  return AnyIn(drop, [&](std::string_view name) {
    return name != "." && name != ".." && NamesAServer(drop + "/" + std::string(name));
  });
}

}  // namespace

bool SoundDeviceMayExist(const std::string& root) {
  const std::string_view drivers = Variable("SDL_AUDIODRIVER");
  if (!drivers.empty()) {
    const Asked asked = AskedDrivers(drivers);
    if (asked != Asked::Devices) return asked == Asked::DeviceFree;
  }
  return AnyDeviceNode(root + "/dev/snd", "pcmC", 'p') || Exists(root + "/dev/dsp") ||
         ServerNamed() || ServerSocket(root) || Exists(root + "/usr/bin/pulseaudio") ||
         Configured(root);
}

std::unique_ptr<Speaker> OpenSpeaker() {
#if CRISIS_SOUND_SDL
  if (SoundDeviceMayExist()) return std::make_unique<SdlSpeaker>();
#endif
  return std::make_unique<SilentSpeaker>();
}
