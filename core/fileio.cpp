/*
 * Writes, copies, moves and removes files so that a crash leaves the old state or the new one. New
 * bytes go to a temporary file beside the target and are synced, then a rename puts them in place
 * and the folder is synced; writeFileViaTemp runs this whole path, and its steps can also be
 * called singly. Failures come back as false or an empty string, with a message in *error when the
 * caller passes one. Many disk steps first pass fileFaultPoint, which can kill the process there.
 * Other functions clear stale lock files, append lines and open regular files.
 */
#include "core/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fileioName(const QString &path)
{
    return QFileInfo(path).fileName();
}

QString fileioErrno(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Returns false in every case, so that a caller can report and leave in one statement.
bool fileioFail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Writes all bytes, going on after short writes and interruptions.
bool fileioWriteAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is a failure as well; going on after it could loop forever.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// For "orders.json" this gives something like ".orders.json.tmp-aB3xY9" in the same folder. The
// same folder means the same file system, which rename needs. isTempFileName recognises this
// pattern, so the two must change together.
QString fileioTempName(const QString &path)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // The array's size counts its closing zero byte, hence the - 1; bounded() excludes its limit,
    // so the index runs from 0 to 61.
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    const QFileInfo fi(path);
    return fi.path() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".tmp-") + suffix;
}

// Creates a fresh temporary file beside path: the target's mode when it
// exists, else 0666 less the umask.
int fileioCreateTemp(const QString &path, QString *tempPath)
{
    struct stat st;
    const bool exists = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // Keeps all permission bits of the file to be replaced; otherwise the rename would silently
    // change who may read it.
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath = fileioTempName(path);
        // O_EXCL makes a name that is already taken fail with EEXIST, and only then is another
        // suffix tried. Any other error would repeat, so it ends the search at once.
        const int fd = ::open(QFile::encodeName(*tempPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            if (exists)
                (void)::fchmod(fd, mode); // best effort: the umask must not narrow it
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Takes the path of a file and syncs the folder it lies in; syncFolder below takes the folder
// itself.
bool fileioSyncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(path).path()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// The variable is read once, at the first call, and gives the number of points to pass unharmed: 0
// kills at the first point, 2 at the third. Unset or not a number turns the points off.
void fileFaultPoint()
{
    static const long long killAfter = [] {
        bool ok = false;
        const long long k = qEnvironmentVariable("ZMO_FAULT_KILL_AFTER").toLongLong(&ok);
        return ok ? k : -1;
    }();
    static long long done = 0;
    if (killAfter < 0)
        return;
    if (done++ == killAfter) {
        // SIGKILL runs no cleanup, so temporary files stay as after a crash. Buffered output is
        // flushed first, or it would be lost.
        std::fflush(nullptr);
        ::raise(SIGKILL);
    }
}

// Returns the path of a finished, synced temporary file, or an empty string. The caller owns that
// file and must rename or remove it.
QString writeTempFile(const QString &path, const QByteArray &bytes, QString *error)
{
    fileFaultPoint();
    QString temp;
    const int fd = fileioCreateTemp(path, &temp);
    if (fd < 0) {
        fileioFail(error, QStringLiteral("Файлът „%1“ не може да се отвори за запис: %2")
                              .arg(fileioName(path), fileioErrno(errno)));
        return QString();
    }
    // A kill here leaves an empty temporary file behind while the target is untouched.
    fileFaultPoint();
    // The bytes must be on disk before any rename; otherwise a crash could leave the target's name
    // on a file with missing content.
    const bool written = fileioWriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once, because close() may overwrite errno.
    const int code = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(QFile::encodeName(temp).constData());
        fileioFail(error, QStringLiteral("Файлът „%1“ не може да се запише: %2")
                              .arg(fileioName(path), fileioErrno(written ? errno : code)));
        return QString();
    }
    return temp;
}

// The rename swaps the names in one step, so a reader sees the old file or the new one. False can
// also mean that the rename took place and only the sync of the folder failed.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    fileFaultPoint();
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се замени с новия: %2")
                                     .arg(fileioName(to), fileioErrno(errno)));
    // A rename is on disk only once its folder is.
    if (!fileioSyncFolder(to))
        return fileioFail(error, QStringLiteral("Папката на „%1“ не може да се запише на диска: %2")
                                     .arg(fileioName(to), fileioErrno(errno)));
    return true;
}

// Gives the same file a second name without copying. link() fails when `to` exists, so nothing is
// overwritten, and lstat() refuses a symbolic link instead of following it.
bool linkFile(const QString &from, const QString &to, QString *error)
{
    fileFaultPoint();
    const QByteArray src = QFile::encodeName(from);
    struct stat st;
    if (::lstat(src.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return fileioFail(error, QStringLiteral("„%1“ не е обикновен файл.").arg(fileioName(from)));
    if (::link(src.constData(), QFile::encodeName(to).constData()) != 0)
        return fileioFail(error, QStringLiteral("„%1“ не може да получи второ име „%2“: %3")
                                     .arg(fileioName(from), fileioName(to), fileioErrno(errno)));
    if (!fileioSyncFolder(to))
        return fileioFail(error, QStringLiteral("Папката на „%1“ не може да се запише на диска: %2")
                                     .arg(fileioName(to), fileioErrno(errno)));
    return true;
}

// For names that must not exist yet: O_EXCL fails on a taken one. That is also why the unlink
// after a failed write can only concern the file created here.
bool writeNewFile(const QString &path, const QByteArray &bytes, QString *error)
{
    fileFaultPoint();
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се създаде: %2")
                                     .arg(fileioName(path), fileioErrno(errno)));
    fileFaultPoint();
    const bool written = fileioWriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int code = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(name.constData());
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се запише: %2")
                                     .arg(fileioName(path), fileioErrno(written ? errno : code)));
    }
    return true;
}

// Copies source into a temporary file beside `path`, ready for replaceFile. The copy takes its
// mode from an existing file at `path`, not from the source.
QString copyToTempFile(const QString &source, const QString &path, QString *error)
{
    fileFaultPoint();
    const QString name = fileioName(source);
    // Opened without waiting (a pipe would block) and checked to be a file.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int code = errno;
        const bool opened = in >= 0;
        if (opened)
            ::close(in);
        fileioFail(error, opened ? QStringLiteral("„%1“ не е обикновен файл.").arg(name)
                                 : QStringLiteral("„%1“ не може да се отвори: %2").arg(name, fileioErrno(code)));
        return QString();
    }
    QString temp;
    const int out = fileioCreateTemp(path, &temp);
    if (out < 0) {
        const int code = errno;
        ::close(in);
        fileioFail(error, QStringLiteral("Файлът „%1“ не може да се отвори за запис: %2")
                              .arg(fileioName(path), fileioErrno(code)));
        return QString();
    }
    fileFaultPoint();
    // Copies in blocks of 1 MiB, so a large file is not held in memory. The buffer can stay
    // uninitialised because only the n bytes just read are passed on, wrapped without a copy.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    bool copied = true;
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !fileioWriteAll(out, QByteArray::fromRawData(buffer.constData(), n)))) {
            copied = false;
            code = errno;
            break;
        }
        if (n == 0)
            break;
    }
    if (copied && ::fsync(out) != 0) {
        copied = false;
        code = errno;
    }
    ::close(in);
    // The close always happens, but its error counts only when nothing failed before, so that the
    // message names the first cause.
    if (::close(out) != 0 && copied) {
        copied = false;
        code = errno;
    }
    // The copy's name must survive a crash as well as its bytes.
    if (copied && !fileioSyncFolder(temp)) {
        copied = false;
        code = errno;
    }
    if (!copied) {
        ::unlink(QFile::encodeName(temp).constData());
        fileioFail(error, QStringLiteral("„%1“ не може да се копира: %2").arg(name, fileioErrno(code)));
        return QString();
    }
    return temp;
}

// Moves a folder only to a free name. With RENAME_NOREPLACE the kernel checks the name and moves
// in one step, so nothing can take the name in between.
bool moveFolderNoReplace(const QString &from, const QString &to, QString *error)
{
    fileFaultPoint();
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int rc = ::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE);
    // Only these two codes mean that the flag is unsupported. A taken name gives EEXIST and goes
    // straight to the error below.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the flag: the new folder is claimed first
        // (mkdir fails when the name is taken), then replaced while empty.
        rc = ::mkdir(dst.constData(), 0700);
        if (rc == 0) {
            // rename() replaces a folder only while it is empty. If something was put into it
            // meanwhile, the call fails and rmdir() leaves it alone too.
            rc = ::rename(src.constData(), dst.constData());
            if (rc != 0) {
                const int code = errno;
                ::rmdir(dst.constData());
                // rmdir() may have changed errno, and the message below must tell why the rename
                // failed.
                errno = code;
            }
        }
    }
    if (rc != 0)
        return fileioFail(error, QStringLiteral("Папката „%1“ не може да се премести в „%2“: %3")
                                     .arg(fileioName(from), fileioName(to), fileioErrno(errno)));
    // The folder has moved either way; a lost sync only moves it back.
    (void)fileioSyncFolder(to);
    return true;
}

bool syncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

// Whether a process other than this call (its descriptor `own`) holds the
// file (device, inode) open, as far as /proc shows the processes of this
// user; true when /proc cannot be read, so that the caller stays careful.
bool openElsewhere(dev_t device, ino_t inode, int own)
{
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return true;
    const pid_t self = ::getpid();
    bool found = false;
    while (!found) {
        const dirent *p = ::readdir(proc);
        if (!p)
            break;
        char *end = nullptr;
        const long pid = std::strtol(p->d_name, &end, 10);
        // Names that are not plain numbers, such as "self", are no processes and are skipped.
        if (pid <= 0 || *end != '\0')
            continue;
        char dir[64];
        std::snprintf(dir, sizeof dir, "/proc/%ld/fd", pid);
        DIR *fds = ::opendir(dir);
        if (!fds)
            continue; // gone meanwhile, or another user's
        while (!found) {
            const dirent *f = ::readdir(fds);
            if (!f)
                break;
            const long fd = std::strtol(f->d_name, &end, 10);
            // Descriptor 0 is valid, so only negative numbers are refused; "." and ".." fail at
            // *end. Only the caller's own descriptor is left out: another one in this same process
            // still counts as a holder.
            if (fd < 0 || *end != '\0' || f->d_name[0] == '\0' || (pid == self && fd == own))
                continue;
            char link[96];
            std::snprintf(link, sizeof link, "%s/%ld", dir, fd);
            struct stat st;
            // stat() follows the link to the open file itself, and device with inode identify it
            // whatever name it was opened by.
            found = ::stat(link, &st) == 0 && st.st_dev == device && st.st_ino == inode;
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

} // namespace

// Removes the file only if it is regular, empty, not locked, and either a second old or open
// nowhere else. Anything else leaves it in place and returns false.
bool removeAbandonedLockFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A symbolic link is refused rather than followed, and a pipe does not block the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool removed = false;
    // A holder keeps an flock on its lock file (QLockFile does): one that
    // can be taken here belongs to no running program. The size is looked
    // at again under the lock, so a file just written by its owner stays.
    // A running program's lock file is empty only between its creation and
    // the owner's first write, a moment, and it holds the file open then:
    // one that nobody holds open, or that stayed empty for a second, was
    // left by a program that ended.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto age = [&now](const struct stat &s) {
        // Milliseconds between now and the last change: 10.2 s against 9.5 s gives 1000 - 300 =
        // 700, still young. The absolute value makes a time far in the future, after the clock was
        // set back, count as old.
        return std::llabs((now.tv_sec - s.st_mtim.tv_sec) * 1000LL
                          + (now.tv_nsec - s.st_mtim.tv_nsec) / 1000000LL);
    };
    // The order matters: the size and the lock are checked first, and the slow walk through /proc
    // runs only for a file younger than a second.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && (age(st) >= 1000 || !openElsewhere(st.st_dev, st.st_ino, fd))) {
        struct stat again;
        struct stat onDisk;
        // unlink() works by name, and the name may have passed to a new file since the open.
        // Comparing inode and device makes sure that it still means the file locked here.
        removed = ::fstat(fd, &again) == 0 && again.st_size == 0
                  && ::stat(name.constData(), &onDisk) == 0 && onDisk.st_ino == again.st_ino
                  && onDisk.st_dev == again.st_dev && ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

bool writeFileViaTemp(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString temp = writeTempFile(path, bytes, error);
    // writeTempFile has already filled *error and removed its file.
    if (temp.isEmpty())
        return false;
    if (!replaceFile(temp, path, error)) {
        // Never write in place: the old file stays whole.
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
    return true;
}

// A file that is already missing counts as removed, so the call can be repeated.
bool removeFileSynced(const QString &path, QString *error)
{
    fileFaultPoint();
    if (::unlink(QFile::encodeName(path).constData()) != 0) {
        if (errno == ENOENT)
            return true;
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се изтрие: %2")
                                     .arg(fileioName(path), fileioErrno(errno)));
    }
    (void)fileioSyncFolder(path); // the file is gone either way; a lost sync only brings it back
    return true;
}

// Like removeFileSynced but without the folder sync: quicker, though a crash soon after may bring
// the file back.
bool removeFile(const QString &path, QString *error)
{
    fileFaultPoint();
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се изтрие: %2")
                                     .arg(fileioName(path), fileioErrno(errno)));
    return true;
}

bool isTempFileName(const QString &fileName)
{
    // Needs the leading dot, at least one character of the name and exactly six letters or digits
    // at the end: ".a.tmp-abc123" matches, "a.tmp-abc123" does not.
    static const QRegularExpression re(QStringLiteral("^\\..+\\.tmp-[A-Za-z0-9]{6}$"));
    return re.match(fileName).hasMatch();
}

// `line` comes without its line break, which is added here. The file is created when missing, and
// opened for reading as well because the last byte is looked at.
bool appendLine(const QString &path, const QByteArray &line, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се отвори за допълване: %2")
                                     .arg(fileioName(path), fileioErrno(errno)));
    QByteArray data;
    struct stat st;
    // Starts as a line break, so that an empty file or a failed read adds no extra one.
    char last = '\n';
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1
        && last != '\n')
        data.append('\n'); // the last line was torn: keep it apart from the new one
    data.append(line);
    data.append('\n');
    fileFaultPoint();
    // Separator, line and line break go out as one buffer, so a crash can tear only this last
    // line, which the next call then closes off.
    const bool ok = fileioWriteAll(fd, data) && ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    if (!ok)
        return fileioFail(error, QStringLiteral("Файлът „%1“ не може да се допълни: %2")
                                     .arg(fileioName(path), fileioErrno(code)));
    return true;
}

// *ok tells an unreadable file from an empty one, since both give an empty text.
QString readTextFile(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return QString();
    }
    if (ok)
        *ok = true;
    return QString::fromUtf8(f.readAll());
}

// Checks the opened descriptor and not the path, so the file tested is the one that will be read.
// O_NONBLOCK keeps a pipe without a writer from blocking the open.
bool openRegularFile(QFile *file, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Reads of a regular file never wait anyway; blocking mode as QFile expects.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// Really opens the file, so a regular file without read permission gives false as well.
bool isRegularFile(const QString &path)
{
    QFile file;
    return openRegularFile(&file, path);
}
