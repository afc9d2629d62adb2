#pragma once

#include <optional>

// The few words the program says on a terminal, before any window exists and without a display:
// --help and --version print to standard output and end the program with code 0; any other
// argument is a one-line error on standard error and ends it with code 2. Returns nothing when
// there is no argument at all, and the windows start as usual.
std::optional<int> answerCommandLine(int argc, char **argv);
