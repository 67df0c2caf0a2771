#pragma once
// Settings of the web process's script engine, passed to it through the environment.

namespace korvia::window {

// Turns off the script engine's top optimising tier for the web process this program starts.
// The UI's work comes in bursts of a few seconds at most (a document's text read by two workers,
// a page drawn), where compiling hot code for that tier costs more processor time than it saves,
// and every compiler thread competes with the workers for the same cores. A value the user set
// in the environment is kept. Call before the web view starts its web process.
void limit_script_optimisation();

}  // namespace korvia::window
