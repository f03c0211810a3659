#pragma once
#include <QString>

#include <atomic>
#include <functional>

// Unpacks a ZIP archive (stored and deflated entries, Zip64) into a folder.
// Entry names are checked before anything is written; no entry is written
// beyond the size the directory declares, and each is checked against its
// CRC-32. Runs on the caller's thread; each call is self-contained.
class ZipExtract
{
public:
    struct Result
    {
        bool success = false;
        bool cancelled = false;
        QString error; // Bulgarian; empty on success and on cancellation
        int files = 0; // file entries written completely
        qint64 bytes = 0; // on success, the bytes written
    };

    // Whether an entry name may be written under the target folder: relative,
    // forward slashes only, no empty, "." or ".." parts, no part ending with a
    // space or a dot, no control characters or <>:"|?* anywhere.
    static bool isSafeName(const QString &name);

    // progress(written, total) is called on this thread: first with 0, then
    // after every further 32 MiB, and at the end on success.
    static Result extract(const QString &zipPath, const QString &targetDir,
                          const std::atomic<bool> *cancel,
                          const std::function<void(qint64, qint64)> &progress);
};
