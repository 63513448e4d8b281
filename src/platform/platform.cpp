#include "platform/platform.h"

namespace platform {

Platform g_platform;

}  // namespace platform
