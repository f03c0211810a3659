#pragma once
#include <QByteArray>
#include <QString>

// Builds a ZIP archive in memory: entries in the order added, each deflated
// when that makes it smaller and stored otherwise. Archives stay below 4 GiB
// (no Zip64); a larger one is refused by finish().
class ZipWriter
{
public:
    void add(const QString &name, const QByteArray &data);
    // The whole archive; false when it outgrew the plain ZIP limits.
    [[nodiscard]] bool finish(QByteArray *out);

private:
    QByteArray m_body;
    QByteArray m_directory;
    int m_count = 0;
    bool m_overflow = false;
};
