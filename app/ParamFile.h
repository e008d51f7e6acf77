#pragma once
// The parameter file read at start-up from the player's folder: console variables only.
#include <string>

constexpr const char* kParamFileName = "params.txt";

// Reads the parameter file at the host path when there is one (see LoadParamFile); the log
// names the file and says how many values it set, or that there is none.
void LoadStartupParamFile(const std::string& hostPath);
