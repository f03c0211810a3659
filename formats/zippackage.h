#pragma once
#include <QHash>
#include <QList>
#include <QString>

class ZipReader;

// The parts of an office package (DOCX, XLSX) found as the programs that
// write them find them: the main part through the package's relationships
// ("_rels/.rels"), and a part's own parts through its relationships
// ("dir/_rels/name.rels"). Relationship parts are read with the same bounds
// as every other part; the usual part names stand in where a package has no
// such relationship.
class ZipPackage
{
public:
    explicit ZipPackage(const ZipReader &zip) : m_zip(zip) { }

    struct Relationship
    {
        QString id;
        QString type; // the relationship type's URI
        QString target; // the part name inside the package
    };

    // The target of the package's officeDocument relationship when the
    // package holds it, else `fallback`.
    [[nodiscard]] QString mainPart(const QString &fallback);
    // The relationships of a part (an empty name: of the package), with
    // their targets resolved to part names; external targets are left out.
    [[nodiscard]] QList<Relationship> relationships(const QString &part);
    // Id → part name of the part's relationships.
    [[nodiscard]] QHash<QString, QString> targets(const QString &part);
    // The target of the part's first relationship whose type ends with "/"
    // and `type` ("styles", "sharedStrings" …) when the package holds it,
    // else `fallback`.
    [[nodiscard]] QString relatedPart(const QString &part, QStringView type, const QString &fallback);

    // Why a relationships part could not be read (larger than the part cap,
    // a DOCTYPE, nested too deep); empty when every one read was fine.
    [[nodiscard]] QString refusal() const { return m_refusal; }

private:
    const ZipReader &m_zip;
    QHash<QString, QList<Relationship>> m_read; // by the part they belong to
    QString m_refusal;
};

// A DOCX or XLSX saved with a password to open: not a ZIP but an OLE2
// compound file holding the streams EncryptionInfo and EncryptedPackage.
[[nodiscard]] bool isPasswordProtectedPackage(const QString &path);
