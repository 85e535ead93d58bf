// The event run: triggers, flags and the result window over compiled event files, and a headless
// new game over the default data.
#include <gtest/gtest.h>

#include "event/event_manager.h"
#include "event/tests/event_fixture.h"

namespace {

} // namespace
