#include "standard_input.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// In text mode a CR LF would lose its CR, and a byte 0x1A would end the list.
void read_standard_input_as_bytes() { _setmode(_fileno(stdin), _O_BINARY); }

bool standard_input_is_terminal() { return _isatty(_fileno(stdin)) != 0; }
