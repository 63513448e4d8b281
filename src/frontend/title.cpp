#include "frontend/title.h"

void registerFrontendHooks() {}
