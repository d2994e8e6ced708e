// jetdump's commands, callable in process: argc and argv as the tool gets
// them (UTF-8), output and errors into the given streams. Returns the exit
// status: 0 done, 1 failed (nothing on out, one line on err), 2 a wrong
// command line.
#pragma once

#include <cstdio>

namespace jet {

int jetdump(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace jet
