#pragma once
#include "formats/doccontent.h"

#include <QString>

// Reading an attached or folder document where a hostile file cannot take
// the program down: DocReader::read runs in the reader child process
// (zmo-reader) under limits of address space, processor time, wall time and
// output size. A child that crashes, passes a limit or hangs gives a failed
// content with the sentence "„NAME“ не може да се прочете: …"; the reader's
// own failures come back as they are. Safe to call from any thread; it
// waits for the child. Results are cached by path, size and modification
// time, as DocReader::read's, failures of the file included: a file that
// failed is read again only once it changes.
namespace formats {

struct ReaderLimits
{
    qint64 addressSpace = qint64(3) << 30; // bytes
    int cpuSeconds = 120;
    int wallSeconds = 300;
    qint64 outputBytes = qint64(256) << 20;
};

// The limits in force: the defaults, with the processor time taken from
// ZMO_READER_CPU_SECONDS when that holds a positive number (for tests).
ReaderLimits readerLimits();

// The reader's executable: ZMO_READER when set, else "zmo-reader" next to
// the running program.
QString readerProgram();

DocContent readIsolated(const QString &path);

} // namespace formats
