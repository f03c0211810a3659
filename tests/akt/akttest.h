#pragma once
#include <QString>

// Shared fixtures of the acts' tests: two small templates written for the
// tests (no test depends on the real ones), and a stub catalogue.
namespace akttest {

// A form without sections: "@образец %1" (the id is filled in), a table
// "СМР" of three columns, a sketch and a single signature.
QString plainTemplate(const QString &id);

// Form "2" with sections "I" and "II": a table of three columns and a sketch
// in II, a "подписи" line whose signers stand in II and in the common part,
// and a common part before and after the sections.
QString sectionedTemplate();

// Points the catalogue to eighteen stub templates (only "@образец" and
// "@вид" of each form) so that ids and titles resolve. Call it from every
// class's initTestCase, before anything reads the catalogue.
[[nodiscard]] bool useStubCatalogue();

// Writes the stub template of each file id of ids into folder.
[[nodiscard]] bool writeStubs(const QString &folder, const QStringList &ids);

} // namespace akttest
