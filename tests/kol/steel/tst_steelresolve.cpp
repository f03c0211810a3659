// Fastener and profile labels resolved against the test catalogue.
#include "domains/kol/steel/catalog.h"
#include "domains/kol/steel/labeltext.h"
#include "domains/kol/steel/resolve.h"
#include "kol/steel/steelfixture.h"
#include "support/testmain.h"

#include <QtTest>

#include <cmath>

using namespace kol::steel;

// Passes labels as drawings write them through resolve() on the test catalogue and checks the
// Resolved that comes back. Two tables hold most cases, one for fasteners and one for profiles and
// plates; rodValues and resolvedValues check the numbers and texts that have no column there. A
// label that cannot be resolved is still a result: its kind is Unknown and its note gives the
// reason. Many cases depend on which sizes the test catalogue has or lacks, so a row added there
// can turn a formula case into a catalogue case.
class TestSteelResolve : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // kind: 0 Unknown, 1 Profile, 2 Plate, 3 Piece, 4 Rod.
    void fasteners_data()
    {
        QTest::addColumn<QString>("label");
        // Compared with int(r.kind), so a reordered ResolvedKind changes the meaning of these
        // numbers without a compile error.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("designation");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("pieceMass");
        QTest::addColumn<QString>("note");
        // Both ISO 4014 and ISO 4017 have this size; the mass, 0.12 against 0.13, tells which
        // table answered.
        QTest::newRow("ISO 4014 tried first") << "M16x60" << 3 << "ISO4014" << "M16x60" << 60.0 << 0.12 << "";
        QTest::newRow("ISO 4017 asked for") << "M16x60 ISO 4017" << 3 << "ISO4017" << "M16x60" << 60.0 << 0.13
                                            << "";
        // ISO 4014 gives no M12x12 here, so the search goes on to ISO 4017.
        QTest::newRow("ISO 4017 after 4014") << "болт M12x12" << 3 << "ISO4017" << "M12x12" << 12.0 << 0.02 << "";
        QTest::newRow("HV bolt") << "HV M24x90" << 3 << "EN14399_BOLT" << "HV M24x90" << 90.0 << 0.5 << "";
        // The standard and the grade are left out of the designation; rodValues checks that the
        // grade 10.9 is kept.
        QTest::newRow("DIN 6914 is no HV mark, grade read")
            << "M16x60 DIN 6914 10.9" << 3 << "ISO4014" << "M16x60" << 60.0 << 0.12 << "";
        // The note shows by example how to write the label with a length.
        QTest::newRow("bolt without length") << "M16" << 0 << "" << "M16" << 0.0 << 0.0
                                             << "болтът е без дължина (M16x60)";
        // Recognised as a bolt, so the note names the missing mass instead of calling the label an
        // unknown profile.
        QTest::newRow("bolt not in the catalogue") << "M30x100" << 0 << "" << "*" << 0.0 << 0.0
                                                   << "няма маса за болт M30x100";
        QTest::newRow("nut") << "гайка M16" << 3 << "ISO4032" << "гайка M16" << 0.0 << 0.03 << "";
        QTest::newRow("HV nut") << "HV гайка M16" << 3 << "EN14399_NUT" << "HV гайка M16" << 0.0 << 0.04 << "";
        QTest::newRow("HV nut not in the catalogue") << "гайка M14 HV" << 0 << "" << "*" << 0.0
                                                     << 0.0 << "няма маса за гайка M14";
        // The word for a nut outranks the bolt size: the length 60 is dropped and the M16 nut is
        // weighed.
        QTest::newRow("nut named after the bolt") << "M16x60 гайка" << 3 << "ISO4032" << "гайка M16" << 0.0
                                                  << 0.03 << "";
        // One label gives one piece, so the mass here is that of the nut alone, 0.03, without the
        // bolt.
        QTest::newRow("bolt with its nut is the nut") << "болт M16x60 с гайка" << 3 << "ISO4032" << "гайка M16"
                                                      << 0.0 << 0.03 << "";
        QTest::newRow("washer") << "шайба M16" << 3 << "ISO7089" << "шайба M16" << 0.0 << 0.01 << "";
        // The ISO 7089 row for M16 must not stand in when the label asks for another standard.
        QTest::newRow("washer ISO 7091") << "шайба M16 ISO 7091" << 0 << "" << "*" << 0.0 << 0.0
                                         << "няма маса за шайба M16 по ISO 7091";
        // The row of a rod holds kg per metre: 2.0 kg/m × 0.4 m = 0.8 kg.
        QTest::newRow("stud") << "шпилка M20x400" << 4 << "DIN976" << "шпилка M20x400" << 400.0 << 0.8 << "";
        QTest::newRow("chemical anchor") << "хим. анкер M16x160" << 4 << "DIN976" << "хим. анкер M16x160" << 160.0
                                         << 0.24 << "";
        // Without a length a mass per metre gives no piece mass, so the anchor stays Unknown
        // although M16 has a row.
        QTest::newRow("anchor without length") << "анкер M16" << 0 << "" << "*" << 0.0 << 0.0
                                               << "шпилката/анкерът е без дължина (M16x500)";
        // The catalogue has an HV bolt M24x90, but its row does not serve for a rod.
        QTest::newRow("rod size not in the catalogue") << "шпилка M24x500" << 0 << "" << "*" << 0.0
                                                       << 0.0 << "няма маса за M24";
        // Without a size the word does not make a fastener, so the label ends with the note for
        // unknown profiles.
        QTest::newRow("no size: no fastener") << "болт" << 0 << "" << "болт" << 0.0 << 0.0 << "непознат профил";
    }
    void fasteners()
    {
        QFETCH(QString, label);
        QFETCH(int, kind);
        QFETCH(QString, family);
        QFETCH(QString, designation);
        QFETCH(double, length);
        QFETCH(double, pieceMass);
        QFETCH(QString, note);
        const Resolved r = resolve(label, steelfix::testCatalog());
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.family, family);
        // "*": a fastener the catalogue cannot weigh keeps the normalised label.
        QCOMPARE(r.designation, designation == QLatin1String("*") ? normalize(label) : designation);
        QCOMPARE(r.length, length);
        // Rod masses are products of floating-point numbers, so they are compared with a
        // tolerance.
        QVERIFY2(std::abs(r.pieceMass - pieceMass) < 1e-9, qPrintable(QString::number(r.pieceMass)));
        QCOMPARE(r.note, note);
        QCOMPARE(r.AL, -1.0);
        // Fasteners have no formula to fall back on: each one here is either weighed from a row or
        // Unknown.
        QCOMPARE(r.fromCatalogue, kind != 0);
    }

    void rodValues()
    {
        const Catalog &c = steelfix::testCatalog();
        const Resolved r = resolve(QStringLiteral("шпилка M20x400"), c);
        const Fastener *row = c.findFastener(QStringLiteral("DIN976"), QStringLiteral("M20"));
        QVERIFY(row);
        QCOMPARE(r.G, row->mass);
        // The length is in mm and G in kg/m, so 400 mm counts as 0.4.
        QVERIFY(std::abs(r.pieceMass - 0.4 * row->mass) < 1e-12);
        QCOMPARE(r.formula, QStringLiteral("DIN 976: kg/m × l"));
        QCOMPARE(r.familyTitle, QStringLiteral("Шпилки и анкери (DIN 976-1)"));
        // The grade is read even where the standard beside it does not choose the family.
        QCOMPARE(resolve(QStringLiteral("M16x60 DIN 6914 10.9"), c).grade, QStringLiteral("10.9"));
        QCOMPARE(resolve(QStringLiteral("M16x60 A2-70"), c).grade, QStringLiteral("A2-70"));
    }

    void profiles_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<bool>("fromCatalogue");
        QTest::addColumn<QString>("note");
        // The designation is the name of the row found, not the text of the label.
        QTest::newRow("by name") << "HEA 200" << "HE 200 A" << "HEA" << "" << true << "";
        QTest::newRow("suffix after the number") << "HE 200 A" << "HE 200 A" << "HEA" << "" << true << "";
        // Cyrillic letters that look like Latin ones have to match, as drawings mix the two.
        QTest::newRow("Cyrillic letters") << "НЕА 200" << "HE 200 A" << "HEA" << "" << true << "";
        QTest::newRow("with grade") << "HEA 200 S355" << "HE 200 A" << "HEA" << "S355" << true << "";
        QTest::newRow("grade with suffix") << "HEA 200 S355J2H" << "HE 200 A" << "HEA" << "S355J2H" << true << "";
        // A grade has its digits right after the S; with a space between, the S is the mark of the
        // sigma profile.
        QTest::newRow("S and a space is no grade") << "S 200/1.5" << "S 200/1.5" << "CF_SIGMA" << "" << true << "";
        QTest::newRow("cold RHS by name") << "RHS 100x50x4" << "RHS 100x50x4" << "RHS_C" << "" << true << "";
        QTest::newRow("hot RHS by name") << "HFRHS 100x50x4" << "HFRHS 100x50x4" << "RHS_H" << "" << true << "";
        // The word for a tube does not say how it was formed: cold-formed is tried first, and EN
        // 10210 in the next label turns it to hot-finished.
        QTest::newRow("tube, cold first") << "тръба 100x50x4" << "RHS 100x50x4" << "RHS_C" << "" << true << "";
        QTest::newRow("tube EN 10210 is hot") << "тръба 100x50x4 EN 10210" << "HFRHS 100x50x4" << "RHS_H" << ""
                                              << true << "";
        QTest::newRow("square mark, dotted") << "□100.100.5" << "SHS 100x100x5" << "SHS_C" << "" << true << "";
        // Two numbers on a square tube are side and wall, so 100x5 becomes 100x100x5.
        QTest::newRow("square tube side and wall") << "SHS 100x5" << "SHS 100x100x5" << "SHS_C" << "" << true
                                                   << "";
        // No row has the wall 4.4, so the values are computed, yet the result is still filed under
        // RHS_C.
        QTest::newRow("RHS by formula") << "RHS 120x60x4.4" << "RHS 120x60x4.4" << "RHS_C" << "" << false << "";
        QTest::newRow("hot RHS by formula") << "HFRHS 120x60x5" << "HFRHS 120x60x5" << "RHS_H" << "" << false
                                            << "";
        QTest::newRow("square bar after □, by its a") << "□20" << "SQ 20" << "SQ" << "" << false << ""; // the row holds no "a"
        // Ø with two numbers is a tube, and the diameter may be rounded: 60 finds the row with
        // 60.3.
        QTest::newRow("round tube, nearest D") << "Ø60x3" << "CHS 60.3x3" << "CHS_C" << "" << true << "";
        QTest::newRow("CHS 60x3") << "CHS 60x3" << "CHS 60.3x3" << "CHS_C" << "" << true << "";
        QTest::newRow("wall picks the row") << "Ø60x3.2" << "CHS 60.3x3.2" << "CHS_C" << "" << true << "";
        // With no cold-formed row to match, the hot-finished one is taken, and both the family and
        // the designation change with it.
        QTest::newRow("cold searches hot too") << "Ø89x4" << "HFCHS 88.9x4" << "CHS_H" << "" << true << "";
        // No row is accepted for this size, so the diameter stays 48 as written.
        QTest::newRow("round tube by formula") << "Ø48x3" << "CHS 48x3" << "CHS_C" << "" << false << "";
        QTest::newRow("round bar") << "Ø20" << "RD 20" << "RD" << "" << true << "";
        QTest::newRow("round bar by formula") << "Ф 22" << "RD 22" << "RD" << "" << false << "";
        // A single number gives no wall, so even the abbreviation for a round tube yields a bar.
        QTest::newRow("кр.тр with one number is a bar") << "кр.тр 20" << "RD 20" << "RD" << "" << true << "";
        QTest::newRow("plate row") << "PL 10" << "PL 10" << "PL" << "" << true << "";
        QTest::newRow("plate by formula") << "PL 11" << "PL 11" << "PL" << "" << false << "";
        QTest::newRow("dash plate") << "-12" << "PL 12" << "PL" << "" << false << "";
        QTest::newRow("delta plate") << "δ=8" << "PL 8" << "PL" << "" << false << "";
        // PL with two numbers is a strip of width and thickness, filed under the flats and not the
        // plates.
        QTest::newRow("plate strip is a flat") << "PL 200x10" << "FL 200x10" << "FL" << "" << false << "";
        QTest::newRow("dash flat") << "-100x10" << "FL 100x10" << "FL" << "" << false << "";
        // The larger number becomes the width, whichever comes first: 4x20 is FL 20x4.
        QTest::newRow("flat row") << "шина 4x20" << "FL 20x4" << "FL" << "" << true << "";
        // Two numbers on an angle are leg and thickness, so the leg is doubled: 50x5 is 50x50x5.
        QTest::newRow("equal-leg angle") << "L 50x5" << "L 50x50x5" << "L" << "" << true << "";
        QTest::newRow("angle by name") << "L 20 x 20 x 3" << "L 20x20x3" << "L" << "" << true << "";
        QTest::newRow("GOST angle by name") << "L 50x5 ГОСТ 8509" << "L50x5 ГОСТ 8509" << "GOST_L" << "" << true
                                            << "";
        // The word гост alone, in lower case and without the number 8509, moves the angle from L
        // to GOST_L.
        QTest::newRow("GOST angle by shape") << "ъгъл 50x5 гост" << "L50x5 ГОСТ 8509" << "GOST_L" << "" << true
                                             << "";
        QTest::newRow("unequal angle by formula") << "L 80x40x6" << "L 80x40x6" << "LU" << "" << false << "";
        QTest::newRow("cold-formed C") << "C 200/1.5" << "C 200/1.5" << "CF_C" << "" << true << "";
        QTest::newRow("cold-formed C with x") << "С 200x1.5" << "C 200/1.5" << "CF_C" << "" << true << "";
        QTest::newRow("cold-formed ECO") << "C 200 ECO x 1.2" << "C 200 ECO/1.2" << "CF_C" << "" << true << "";
        // The row is named with S, so the designation shows S even where the label has Σ.
        QTest::newRow("sigma") << "Σ 200x1.5" << "S 200/1.5" << "CF_SIGMA" << "" << true << "";
        QTest::newRow("T section") << "T20" << "T 20" << "T" << "" << true << "";
        QTest::newRow("I 200 is IPN") << "I 200" << "IPN 200" << "IPN" << "" << true << "";
        QTest::newRow("I 20 is GOST") << "I 20" << "I20" << "GOST_I" << "" << true << "";
        QTest::newRow("U 16a") << "U 16a" << "U16aУ" << "GOST_U_Y" << "" << true << "";
        QTest::newRow("U 16П") << "U 16П" << "U16П" << "GOST_U_P" << "" << true << "";
        QTest::newRow("U 16 without series falls back to П") << "U 16" << "U16П" << "GOST_U_P" << "" << true
                                                             << "";
        QTest::newRow("U 50 is UPN") << "U 50" << "UPN 50" << "UPN" << "" << true << "";
        QTest::newRow("Cyrillic alias") << "2Т10" << "I10" << "GOST_I" << "" << true << "";
        QTest::newRow("bracket alias") << "[5" << "U5У" << "GOST_U_Y" << "" << true << "";
        // EN 10365 is not removed from the text, so the name no longer matches a row, although HEA
        // 200 alone does.
        QTest::newRow("standard text stops the catalogue step")
            << "HEA 200 EN 10365" << "HEA 200 EN 10365" << "" << "" << false << "непознат профил";
        // Cold-formed C sections have no formula, so a size without a row stays unknown.
        QTest::newRow("C without a formula") << "C 210/1.5" << "C 210/1.5" << "" << "" << false
                                             << "непознат профил";
        // CHS asks for a tube and a tube needs a wall; unlike Ø20, the label does not fall back to
        // a bar.
        QTest::newRow("CHS with one number") << "CHS 60" << "CHS 60" << "" << "" << false << "непознат профил";
        QTest::newRow("plate with three numbers") << "PL 1x2x3" << "PL 1x2x3" << "" << "" << false
                                                  << "непознат профил";
        // The catalogue has an SHS of this size, but numbers without a mark of shape are not
        // guessed at.
        QTest::newRow("numbers alone") << "100x100x5" << "100x100x5" << "" << "" << false << "непознат профил";
        QTest::newRow("one number") << "200" << "200" << "" << "" << false << "непознат профил";
        // The grade is reported even though no profile was found.
        QTest::newRow("grade alone") << "S355" << "S355" << "" << "S355" << false << "непознат профил";
        QTest::newRow("blank") << "   " << "" << "" << "" << false << "няма профил";
    }
    void profiles()
    {
        QFETCH(QString, label);
        QFETCH(QString, designation);
        QFETCH(QString, family);
        QFETCH(QString, grade);
        QFETCH(bool, fromCatalogue);
        QFETCH(QString, note);
        const Resolved r = resolve(label, steelfix::testCatalog());
        QCOMPARE(r.designation, designation);
        QCOMPARE(r.family, family);
        QCOMPARE(r.grade, grade);
        QCOMPARE(r.fromCatalogue, fromCatalogue);
        QCOMPARE(r.note, note);
        // A note and the kind Unknown go together: a resolved profile has no note, and an
        // unresolved one must have it.
        QCOMPARE(r.kind == ResolvedKind::Unknown, !note.isEmpty());
        // Skipped where the family is empty or absent from the test catalogue, as with LU;
        // resolvedValues checks the order in that case.
        if (const Family *f = steelfix::testCatalog().family(family))
            QCOMPARE(r.order, f->index);
    }

    void resolvedValues()
    {
        const Catalog &c = steelfix::testCatalog();
        const Resolved hea = resolve(QStringLiteral("HEA 200 S355"), c);
        QCOMPARE(hea.familyTitle, QStringLiteral("HE A / HEA (EN 10365)"));
        QCOMPARE(hea.kind, ResolvedKind::Profile);
        QCOMPARE(hea.G, 42.3);

        const Resolved box = resolve(QStringLiteral("RHS 120x60x4.4"), c);
        // Square corners would give 2 · 4.4 · (120 + 60 − 8.8) / 100 = 15.0656 cm²; the smaller
        // value shows that the rounded corners are taken off.
        QVERIFY(std::abs(box.A - 14.5670) < 0.00005);
        QVERIFY(box.formula.startsWith(QStringLiteral("EN 10219-2: ")));
        QCOMPARE(box.familyTitle, QStringLiteral("Правоъгълни тръби, студено формовани (EN 10219)"));

        const Resolved plate = resolve(QStringLiteral("-12"), c);
        QCOMPARE(plate.kind, ResolvedKind::Plate);
        QCOMPARE(plate.t, 12.0);
        // 12 mm × 7.85 kg/m² for each mm = 94.2 kg/m².
        QCOMPARE(plate.G, 94.2);
        QCOMPARE(plate.AL, 2.0);

        const Resolved row = resolve(QStringLiteral("PL 10"), c);
        QCOMPARE(row.kind, ResolvedKind::Plate);
        QCOMPARE(row.G, 78.5);

        // The angle the family lacks: the formula without radii.
        const Resolved lu = resolve(QStringLiteral("L 80x40x6"), c);
        QVERIFY(lu.formula.startsWith(QStringLiteral("ъгъл без радиусите")));
        // With no family row to give a title, the id itself serves as one.
        QCOMPARE(lu.familyTitle, QStringLiteral("LU")); // not in the test catalogue
        QCOMPARE(lu.order, NoFamilyOrder);

        // A formula result filed under a family keeps the family's position.
        QCOMPARE(resolve(QStringLiteral("PL 11"), c).familyTitle, QStringLiteral("Листова стомана"));
    }
};

ZMO_TEST(TestSteelResolve)
#include "tst_steelresolve.moc"
