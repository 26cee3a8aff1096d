// Whether the game lets SDL look for a sound device: judged from the environment and from a
// machine's files, laid out under a temporary folder.

#include "platform/posix/open_speaker.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/sound_environment.hpp"

namespace {

namespace fs = std::filesystem;

struct Machine {
  const char* Name;
  std::vector<ScopedEnvironment::Setting> Environment;
  std::vector<std::pair<std::string, std::string>> Files;  // path under the root, and text
  bool DeviceMayExist;
};

TEST(SoundDeviceMayExist, OnlyWhereSdlCouldOpenADevice) {
  const std::string snd = "dev/snd/";
  const Machine machines[] = {
      {"nothing at all", {}, {}, false},
      {"control and capture nodes only",
       {},
       {{snd + "controlC0", ""}, {snd + "pcmC0D0c", ""}},
       false},
      {"a playback node", {}, {{snd + "pcmC0D0p", ""}}, true},
      {"an OSS device", {}, {{"dev/dsp", ""}}, true},
      {"a driver SDL lacks, beside a device",
       {{"SDL_AUDIODRIVER", "nosuchdriver"}},
       {{snd + "pcmC0D0p", ""}},
       false},
      {"a driver of devices, without one", {{"SDL_AUDIODRIVER", "alsa"}}, {}, false},
      {"a driver of devices, in SDL's spelling",
       {{"SDL_AUDIODRIVER", "ALSA"}},
       {{snd + "pcmC1D3p", ""}},
       true},
      {"the disk driver", {{"SDL_AUDIODRIVER", "disk"}}, {}, true},
      {"the dummy driver after one SDL lacks", {{"SDL_AUDIODRIVER", "nosuch,dummy"}}, {}, true},
      {"a name that only begins like a driver", {{"SDL_AUDIODRIVER", "disks"}}, {}, false},
      {"an empty choice of driver", {{"SDL_AUDIODRIVER", ""}}, {{snd + "pcmC0D0p", ""}}, true},
      {"a sound server's address", {{"PULSE_SERVER", "tcp:localhost"}}, {}, true},
      {"a PulseAudio socket",
       {{"XDG_RUNTIME_DIR", "@/run/user/1000"}},
       {{"run/user/1000/pulse/native", ""}},
       true},
      {"a PipeWire socket",
       {{"XDG_RUNTIME_DIR", "@/run/user/1000"}},
       {{"run/user/1000/pipewire-0", ""}},
       true},
      {"a runtime folder without a server",
       {{"XDG_RUNTIME_DIR", "@/run/user/1000"}},
       {{"run/user/1000/bus", ""}},
       false},
      {"a system-wide PulseAudio", {}, {{"run/pulse/native", ""}}, true},
      {"a PulseAudio the client library would start", {}, {{"usr/bin/pulseaudio", ""}}, true},
      {"a client configuration with the server left out",
       {},
       {{"etc/pulse/client.conf", "; default-server =\nautospawn = yes\n"}},
       false},
      {"a client configuration naming a server",
       {},
       {{"etc/pulse/client.conf.d/remote.conf", "  default-server = tcp:speakers\n"}},
       true},
      {"the user's ALSA configuration",
       {{"HOME", "@/home/player"}},
       {{"home/player/.asoundrc", "pcm.!default { type file }\n"}},
       true},
  };
  for (const auto& machine : machines) {
    SCOPED_TRACE(machine.Name);
    TemporaryFolder root;
    // Nothing of the machine running the test: a value beginning with @ is a path under root.
    const ScopedEnvironment cleared({{"SDL_AUDIODRIVER", {}},
                                     {"PULSE_SERVER", {}},
                                     {"PIPEWIRE_REMOTE", {}},
                                     {"AUDIODEVICE", {}},
                                     {"AUDIODEV", {}},
                                     {"ALSA_CONFIG_PATH", {}},
                                     {"XDG_RUNTIME_DIR", {}},
                                     {"PULSE_RUNTIME_PATH", {}},
                                     {"PIPEWIRE_RUNTIME_DIR", {}},
                                     {"PULSE_CLIENTCONFIG", {}},
                                     {"XDG_CONFIG_HOME", {}},
                                     {"HOME", (root.Path() / "home/nobody").string()}});
    std::vector<std::unique_ptr<ScopedEnvironment>> settings;
    for (const auto& [name, value] : machine.Environment) {
      std::string text = *value;
      if (text.starts_with('@')) text = (root.Path() / text.substr(2)).string();
      settings.push_back(std::make_unique<ScopedEnvironment>(
          std::initializer_list<ScopedEnvironment::Setting>{{name, text}}));
    }
    for (const auto& [path, text] : machine.Files) {
      fs::create_directories((root.Path() / path).parent_path());
      std::ofstream(root.Path() / path) << text;
    }
    EXPECT_EQ(SoundDeviceMayExist(root.Path().string()), machine.DeviceMayExist);
  }
}

}  // namespace
