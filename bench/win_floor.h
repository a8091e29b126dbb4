/* Included before each floor when it is built for Windows. The standard streams and the files
   it opens are in binary mode, as the programs write them (the C runtime's text mode would add a
   CR before each LF), and the POSIX calls of matcount's floor get their Windows form: the replacement of
   zad4.res stays as durable as the program's, the file flushed to disk, then moved over the old
   one, write-through. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <unistd.h>
#include <windows.h>

__attribute__((constructor)) static void floor_binary_streams(void) {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  _fmode = _O_BINARY;
}

static inline int floor_rename(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}
#define fsync _commit
#define rename floor_rename
