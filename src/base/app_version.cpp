/*
 * Returns KORVIA_APP_VERSION, a macro the build defines for this file.
 */
#include "base/app_version.hpp"

namespace korvia {

const char* app_version() { return KORVIA_APP_VERSION; }

}  // namespace korvia
