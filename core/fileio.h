#pragma once
#include <QByteArray>
#include <QString>

class QFile;

// Writes a file as a whole: the bytes go to a uniquely named temporary file
// beside the target (see isTempFileName), are flushed to disk, the temporary
// file then replaces the target and the folder is synced, so that the rename
// itself survives a crash. A failed write leaves the old file whole, removes
// its temporary file and returns false with the reason in *error (when
// given). The containing folder must exist. A new file gets the mode 0666
// less the umask; a replaced file keeps its mode.
[[nodiscard]] bool writeFileViaTemp(const QString &path, const QByteArray &bytes,
                                    QString *error = nullptr);

// The first half of writeFileViaTemp: writes the bytes to a new temporary
// file beside path and syncs it; returns its path, or an empty text (and
// *error) on failure. The caller later moves it into place with replaceFile
// or removes it.
[[nodiscard]] QString writeTempFile(const QString &path, const QByteArray &bytes,
                                    QString *error = nullptr);

// Renames from over to (same folder or file system) and syncs the folder.
[[nodiscard]] bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);

// Gives the regular file from (never a link) the second name to, which must
// not exist, in a folder of the same file system, and syncs the folder of
// to: the bytes are those already on disk, only the name is new. False
// (with *error, nothing changed) where from is no regular file, to exists or
// the file system has no such links; the caller then copies.
[[nodiscard]] bool linkFile(const QString &from, const QString &to, QString *error = nullptr);

// Creates the file path, which must not exist, with the bytes and syncs it,
// for a file that only the program reads back and that tells when it is
// whole (a journal): it is not written beside and renamed, and its folder is
// not synced, since on the file systems the program runs on (ext4, XFS,
// Btrfs) the sync of a new file puts its name on disk with it. A crash may
// leave the file shorter than written. A failed write removes it and
// returns false with the reason in *error.
[[nodiscard]] bool writeNewFile(const QString &path, const QByteArray &bytes,
                                QString *error = nullptr);

// Copies the file source to a new temporary file beside path (see
// isTempFileName), syncs the copy and the folder it lies in, and returns
// its path; an empty text (and *error) on failure, with nothing left. The
// caller later moves it into place with replaceFile or removes it.
[[nodiscard]] QString copyToTempFile(const QString &source, const QString &path,
                                     QString *error = nullptr);

// Renames the folder from to the name to, which must not exist: the rename
// fails (nothing moved) when anything, even an empty folder, is already
// there. Both lie in one file system; the folder of to is synced (best
// effort: once renamed, the move has happened).
[[nodiscard]] bool moveFolderNoReplace(const QString &from, const QString &to,
                                       QString *error = nullptr);

// Syncs a folder itself, so that the names created in it survive a crash.
bool syncFolder(const QString &dir);

// A lock file (QLockFile) that a process killed between creating it and
// writing its owner into it stays empty, and Qt takes such a file as stale
// only after its stale time (30 s). An empty lock file that no process holds
// locked is removed here at once when no other process holds it open (the
// owner's file is empty only for the moment between its creation and its
// first write, while the owner holds it open), else once it has stayed empty
// for a second; true when it was removed.
bool removeAbandonedLockFile(const QString &path);

// Removes a file and syncs its folder; true also when it was not there.
[[nodiscard]] bool removeFileSynced(const QString &path, QString *error = nullptr);
// Removes a file without syncing its folder, for a file whose return after a
// crash does no harm (a finished change's journal); true also when it was
// not there.
[[nodiscard]] bool removeFile(const QString &path, QString *error = nullptr);

// Whether a file name is one of the temporary files the writers above make
// (".NAME.tmp-XXXXXX"), so that what a crash left behind can be found.
bool isTempFileName(const QString &fileName);

// Appends one line (a line feed is added) to a file, creating it when
// missing, and syncs it. When the file does not end with a line feed (its
// last line was torn by a crash), the new line starts on a line of its own.
[[nodiscard]] bool appendLine(const QString &path, const QByteArray &line, QString *error = nullptr);

// Opens a file for reading only when it is a regular file: the open cannot
// block (O_NONBLOCK, so a FIFO without a writer or a device returns at once)
// and the type is checked on the opened file (fstat), so a file swapped for
// a special one after a check by name is refused too. False for a folder,
// FIFO, socket or device node, or a file that cannot be opened; the caller
// says why in its own words ("не е обикновен файл").
[[nodiscard]] bool openRegularFile(QFile *file, const QString &path);
// Whether path is a regular file, checked as openRegularFile does.
[[nodiscard]] bool isRegularFile(const QString &path);

// Reads a whole file as UTF-8; an empty text when it cannot be opened.
QString readTextFile(const QString &path, bool *ok = nullptr);

// Fault injection for crash tests: when the environment variable
// ZMO_FAULT_KILL_AFTER holds a number k, the process kills itself (SIGKILL)
// before its (k+1)-th changing file operation through the functions above.
// Unset in normal runs, where this costs one check per operation.
void fileFaultPoint();
