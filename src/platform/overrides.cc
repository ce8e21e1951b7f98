#include "platform/overrides.h"

namespace kavel {

PlatformOverrides platformOverrides;

void resetPlatformOverrides() { platformOverrides = PlatformOverrides{}; }

}  // namespace kavel
