#pragma once
// The version this build reports and the updater compares against. It is compiled into one file
// only, so a build of the same sources under another version recompiles that file alone.

namespace korvia {

const char* app_version();

}  // namespace korvia
