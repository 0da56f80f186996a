#pragma once
// The host's "version FILE" command: what Windows reads from a file's
// version resource, as its Properties dialog shows it.
//   version FILE [TABLE] -> ok fixed=MAJOR.MINOR.PATCH.BUILD product=...
//                      translations=LLLLCCCC,... translation=LLLLCCCC
//                      description=HEX fileversion=HEX productversion=HEX
//                      originalfilename=HEX internalname=HEX productname=HEX
// The strings are those of string table TABLE (LLLLCCCC, e.g. 040C04B0),
// else of the first translation. The texts are UTF-8 in hex pairs; a value
// the resource lacks is left out.
#include <cstddef>

void Version(char** args, size_t count);
