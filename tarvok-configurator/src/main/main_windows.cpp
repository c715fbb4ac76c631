// The entry point of the Windows build, which is linked with -municode: its
// start-up calls wmain. Command-line arguments are not read.
#include "main/run_configurator.h"

int wmain() { return tarvok::run_configurator(); }
