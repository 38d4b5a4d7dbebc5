// A Zav on the fake host whose COM ports are recording devices, and a way to
// run a handler on a command line as the dispatcher would hand it over.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "context/zav.h"
#include "serial/recording_device.h"
#include "shell/arguments.h"
#include "support/fake_host.h"

namespace zav::testing {

// Tokenizes `line` into zav.args (as the dispatcher does) and runs `handler`.
inline int16_t RunHandler(Zav& zav, CommandHandler handler, const char* line) {
  char buffer[ArgumentList::kRawBytes];
  std::snprintf(buffer, sizeof buffer, "%s", line);
  Tokenize(zav, buffer);
  return handler(zav);
}

class RecordedPortsTest : public ::testing::Test {
 protected:
  RecordedPortsTest() {
    // Every mapped path opens a recording device; "/dev/broken" fails.
    host.deviceFactory = [this](const std::string& path,
                                std::string& error) -> std::unique_ptr<SerialDevice> {
      if (path == "/dev/broken") {
        error = "Permission denied";
        return nullptr;
      }
      auto record = std::make_shared<DeviceRecord>();
      opened[path] = record;
      ++opens[path];
      return std::make_unique<RecordingDevice>(record, &host);
    };
    host.SetEnv("ZAV_COM1", "/dev/com1");
    host.SetEnv("ZAV_COM2", "/dev/com2");
    host.SetEnv("ZAV_COM3", "");
  }

  int16_t Run(CommandHandler handler, const char* line) { return RunHandler(zav, handler, line); }
  // The device last opened for `path`.
  DeviceRecord& Device(const std::string& path) { return *opened.at(path); }

  FakeHost host;
  Zav zav{host};
  std::map<std::string, std::shared_ptr<DeviceRecord>> opened;
  std::map<std::string, int> opens;  // how often each path was opened
};

}  // namespace zav::testing
