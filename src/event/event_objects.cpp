#include "event/event_objects.h"
