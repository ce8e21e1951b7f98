#include "core/config.h"

#include "core/msgtext.h"
#include "platform/platform.h"

namespace kavel {

Config config;
std::string configFileName;
std::string lastreadFileName(kDefaultLastreadName);
std::string areasBbsPath;
std::string binkleyCfgPath;
std::vector<NetAddress> ownAddresses;

// The small lists take an entry only while more than this much memory is free.
constexpr uint32_t kSmallListReserve = 200;

bool addOwnAddress(const NetAddress& a) {
  if (ownAddresses.size() >= kOwnAddressMax || freeMemoryBytes() <= kSmallListReserve)
    return false;
  ownAddresses.push_back(a);
  return true;
}

void resetConfig() { config = Config{}; }

void resetConfigSettings() {
  configFileName = programDirectory() + std::string(kDefaultConfigName);
  lastreadFileName = std::string(kDefaultLastreadName);
  areasBbsPath.clear();
  binkleyCfgPath.clear();
  ownAddresses.clear();
}

void resetCoreState() {
  resetConfig();
  resetConfigSettings();
  resetHeaderState();
  resetMsgTextState();
}

}  // namespace kavel
