#pragma once
// The host's "version FILE" command: what Windows reads from a file's
// version resource, as its Properties dialog shows it.
//   version FILE -> ok fixed=MAJOR.MINOR.PATCH.BUILD product=... translation=LLLLCCCC
//                      description=HEX fileversion=HEX productversion=HEX
//                      originalfilename=HEX internalname=HEX productname=HEX
// The texts are UTF-8 in hex pairs; a value the resource lacks is left out.
#include <cstddef>

void Version(char** args, size_t count);
