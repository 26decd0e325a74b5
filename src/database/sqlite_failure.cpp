/*
 * Turns an SQLite result code into a Spanish message for the user and a FailureCause for callers.
 * databaseFailure combines the two. Both mappings check extended codes first and then the primary
 * code, so the message and the cause always describe the same case.
 */
#include "database/sqlite_failure.h"

#include <sqlite3.h>

namespace database {

std::string databaseFailureMessage(const std::string& path, int resultCode) {
  const std::string database = "La base de datos «" + path + "»";
  switch (resultCode) {
    // A change another program began and did not finish (a hot rollback journal, or a WAL
    // that needs recovering): a reader may not complete it, so the file stays as it is.
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
      return database +
             " tiene un cambio que otro programa dejó sin terminar; ábrala una vez con el programa "
             "que la modifica, para que lo termine, y vuelva a intentarlo.";
    default:
      break;
  }
  // The low byte is the primary code, so an extended code such as a busy snapshot falls under
  // SQLITE_BUSY.
  switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return database + " está en uso por otro programa; intente de nuevo.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return database + " está dañada.";
    case SQLITE_NOMEM:
      // Out-of-memory, open and disk-read failures get their own messages but map to
      // FailureCause::Other.
      return "No hay memoria suficiente para leer la base de datos «" + path + "».";
    case SQLITE_FULL:
      return "No hay espacio en disco para los datos temporales de la consulta a la base de datos "
             "«" +
             path + "».";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "No se tiene permiso para leer la base de datos «" + path + "».";
    case SQLITE_CANTOPEN:
      return "No se pudo abrir la base de datos «" + path + "» ni los archivos que la acompañan.";
    case SQLITE_IOERR:
      return "No se pudo leer la base de datos «" + path + "»: falló la lectura del disco.";
    default:
      return "No se pudo leer la base de datos «" + path + "».";
  }
}

FailureCause failureCause(int resultCode) {
  // The cases follow databaseFailureMessage, so a message and its cause agree. SQLITE_INTERRUPT is
  // the one cause without its own message: it gets the generic text.
  switch (resultCode) {
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
      return FailureCause::UnfinishedChange;
    default:
      break;
  }
  switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return FailureCause::InUse;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return FailureCause::Damaged;
    case SQLITE_FULL:
      return FailureCause::DiskFull;
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return FailureCause::NoPermission;
    case SQLITE_INTERRUPT:
      return FailureCause::Cancelled;
    default:
      return FailureCause::Other;
  }
}

DatabaseError databaseFailure(const std::string& path, int resultCode) {
  return DatabaseError(databaseFailureMessage(path, resultCode), failureCause(resultCode));
}

}  // namespace database
