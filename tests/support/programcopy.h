// A copy of a built program in a folder of its own, for tests that start it: a program
// keeps its data beside itself there (AKDaten/, arkivo.ini).
#pragma once

#include <string>

// Copies the program file into the folder (created when missing) under its own name and
// returns the copy's path.
std::string CopyProgramInto(const std::string& program, const std::string& folder);
