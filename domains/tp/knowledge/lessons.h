#pragma once
#include <QList>
#include <QString>

// The register of lessons from evaluation protocols ("uroci-ot-protokoli"),
// a skill file of the technical-solutions library that the last review of a
// proposal before submission works through. The functions only read files.
namespace tp {

// One lesson of the register.
struct Urok
{
    QString id;       // group letter and number as written: "Т1", "О4", "С1"
    QString zaglavie; // the bold title, trimmed
    QString tekst;    // the rest of its line and its continuation lines
    bool kritichen = false;
};

// The canonical path of "uroci-ot-protokoli/SKILL.md" found in a root, its
// parent or its grandparent (the roots in their order); empty when none.
[[nodiscard]] QString urociSkill(const QList<QString> &roots);

// Every lesson of the register, in file order; empty when the file cannot be
// read or holds none. The list "Критичните (…)" marks ids, ranges of ids
// ("Т3–Т5"; ranges of more than MaxKritichenRange ids are ignored) and whole
// groups (one letter); a title with "критично" marks its lesson too.
[[nodiscard]] QList<Urok> chetiUroci(const QString &path);

// A critical range longer than this is taken for a typing error.
inline constexpr int MaxKritichenRange = 1000;

// The lessons of the technical proposal: groups Т and О and the lesson С1;
// with a schedule (`sGrafik`) group Г too. File order is kept.
[[nodiscard]] QList<Urok> urociZaTP(const QList<Urok> &uroci, bool sGrafik);

} // namespace tp
