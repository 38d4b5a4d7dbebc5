// PROGRAM: programming a part in one go from a hex file and its configuration.
#pragma once

#include <cstdint>

#include "context/zav.h"

namespace zav {

// PROGRAM file_name [/edit] ("/edit", at least "/e", before or after the
// name). Reads the configuration file beside the hex file (test.hex and test
// give test.cfg; "in exist\n" goes straight to standard output when it is
// there), runs the dialogue when there is none or /edit was given and writes
// the file anew, lists the configuration ("\nConfiguration Contents:\n" and
// "   %s:  %s\n" per item) and runs the programming sequence.
//
// Returns 1 when the whole sequence ran. Returns 0, having told the user,
// without a file name ("   ERROR: Filename Required."), for two arguments
// neither of which is /edit ("   ERROR: Invalid argument"), for the dialogue
// in a script ("   ERROR: Can not edit configuration file from a script." /
// "   ERROR: Can not create configuration file from a script."), when the
// hex file cannot be opened, for faulty configuration lines ("   Errors
// detected in Config file. Part NOT programmed.", nothing sent), when input
// ends during the dialogue (nothing written or sent), and when a step fails.
int16_t ProgramCommand(Zav& zav);

}  // namespace zav
