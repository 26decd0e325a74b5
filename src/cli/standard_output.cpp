#include "cli/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "cli/diagnostics.h"

namespace cli {

namespace {

std::string causeOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "no queda espacio en el disco";
    case EFBIG:
      return "el archivo supera el tamaño máximo que se permite escribir";
    case EBADF:
      return "la salida estándar está cerrada";
    case EPIPE:
      return "el programa que leía la salida ya terminó";
    case EIO:
      return "error de lectura o escritura en el disco";
    case 0:
      return "error de escritura";
    default:
      return "error del sistema número " + std::to_string(error);
  }
}

}  // namespace

void guardStandardStreams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened read-only, the stand-in makes every write fail as on a closed stream.
    const int standIn = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (standIn >= 0 && standIn != fd) {
      ::dup2(standIn, fd);
      ::close(standIn);
    }
  }
  // Written in large blocks: a failure then shows at the flush, with its cause.
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
}

int finishOutput(int code) {
  std::cout.flush();
  const bool failedBefore = std::ferror(stdout) != 0 || !std::cout;
  errno = 0;
  int error = std::fflush(stdout) == 0 ? 0 : errno;
  // A write that failed before the flush left no cause behind: one more byte tells it.
  if (failedBefore && error == 0 && ::write(STDOUT_FILENO, "\n", 1) < 0) error = errno;
  errno = 0;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  // A command that failed has said why already (for `buscar --salida -`, its own output).
  if ((!failedBefore && error == 0) || code != 0) return code;
  printError("No se pudo escribir en la salida estándar: " + causeOf(error) + ".");
  return 1;
}

}  // namespace cli
