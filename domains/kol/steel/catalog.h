#pragma once
// The steel catalogue: materials, grades, profile families, profiles and
// fasteners, read from the catalogue's JSON form, with lookups by family and
// by name in the canonical label form. The built-in catalogue is compiled
// into the program and parsed once.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kol::steel {

struct Family
{
    QString id;
    QString name;
    QString title;
    QString group;
    QString shape; // upper case
    QString standard;
    int index = 0;
};

struct Profile
{
    QString family; // the id as its family row writes it
    QString name;
    QStringList aliases;
    QMap<QString, double> dims; // mm
    double A = 0;   // cm²
    double G = 0;   // kg/m, plates kg/m²
    double AL = -1; // m²/m, -1 when not given
};

struct Fastener
{
    QString family;
    QString name;
    double d = 0;
    double l = 0;
    double mass = 0; // kg a piece, threaded rod kg/m
};

struct Material
{
    QString id;
    QString name;
    double density = 0;
};

// The family id in upper case, "|", and compact(name).
QString catalogKey(const QString &family, const QString &name);

class Catalog
{
public:
    QString version;
    int schemaVersion = 0;
    QList<Family> families;
    QList<Profile> profiles;
    QList<Fastener> fasteners;
    QList<Material> materials;
    QStringList grades;
    QHash<QString, int> familyIndex;
    QHash<QString, QList<int>> profilesByFamily;
    QHash<QString, int> profileIndex;
    QHash<QString, int> compactIndex;
    QHash<QString, int> fastenerIndex;

    // Reads the catalogue's JSON; rows that cannot be used are skipped and,
    // when `messages` is given, reported into it in the order met. Bytes that
    // are no JSON object give an empty catalogue.
    static Catalog parse(const QByteArray &json, QStringList *messages = nullptr);
    // The catalogue compiled into the program, parsed on the first call
    // (thread-safe) and kept until the process ends.
    static const Catalog &builtIn();
    // Test builds only: a catalogue given before the first builtIn() call
    // stands in for the compiled one. False once builtIn() has been made.
    [[nodiscard]] static bool setBuiltInForTests(Catalog catalog);

    const Family *family(const QString &id) const;
    QList<const Profile *> profilesOf(const QString &family) const;
    const Profile *findProfile(const QString &family, const QString &name) const;
    // By compact(text) over every name and alias of every family.
    const Profile *findProfile(const QString &text) const;
    const Fastener *findFastener(const QString &family, const QString &name) const;
};

} // namespace kol::steel
