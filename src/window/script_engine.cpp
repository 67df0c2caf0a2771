/*
 * Sets one script-engine option in the environment and keeps any value the user already set.
 */
#include "window/script_engine.hpp"

#include <glib.h>

namespace korvia::window {

void limit_script_optimisation() { g_setenv("JSC_useFTLJIT", "false", FALSE); }

}  // namespace korvia::window
