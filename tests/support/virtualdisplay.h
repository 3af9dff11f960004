// Whether the tests can drive a program on a virtual X display.
#pragma once

#include <string>

// Why no program can be driven on a virtual X display here: the attempt (xvfb-run
// starting a display on which xdotool asks for its size, made once per test program)
// failed; the text names the Debian packages and gives the attempt's output. Empty when
// the attempt succeeded.
const std::string& VirtualDisplayProblem();
