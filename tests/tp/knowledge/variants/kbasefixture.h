#pragma once
#include <QString>
#include <QTemporaryDir>

// A technical-solutions folder whose content folder "reference/" holds theme
// files 05-, 06-, 15-, 21-, 34- and a "-2" supplement with 30 variants of
// 600–3 000 characters (Word, PDF and OCR sources, some with pictures and
// tables) and one of 599, an archive file, an engineering proposal without a
// source line, index rows and files that are never variant sources.
class KbaseFixture
{
public:
    KbaseFixture();

    QString techRoot() const { return m_dir.path() + QStringLiteral("/lib"); }
    QString content() const { return techRoot() + QStringLiteral("/reference"); }
    // Writes a file under the content folder, folders made as needed.
    void write(const QString &rel, const QString &text) const;

    // Variants of the theme files (600 characters or more).
    static constexpr int kThemeVariants = 30;
    // Every corpus entry of the content folder: the theme files' variants,
    // the archive's and the engineering proposal's.
    static constexpr int kCorpus = kThemeVariants + 2;

private:
    QTemporaryDir m_dir;
};

// The text padded with plain sentences (or cut) to exactly n characters,
// ending in a letter.
QString exactly(const QString &text, int n);

// Two requirements with sub-points and an "Атрибути:" line.
QString requirementsText();
