#pragma once
#include <QString>

// Library folders written for the tests of the technical-solutions index.
namespace basefixture {

// A library root with a "reference/" folder: theme files in variant mode
// (both source forms, "вид:" and "ид:" fields, pictures, headings 1–4) and
// in section mode, a "-2.md" supplement, and what is never indexed: a hidden
// folder, "_claude_tmp", a non-Markdown file and a link to a file outside.
// `outside` is a folder outside root for the linked file.
void writeLibrary(const QString &root, const QString &outside);

// A proposal library of two roots, "Обект А" and "Обект Б", whose records
// carry ids from 10 000 001.
void writeProposalLibrary(const QString &root);

// `files` theme files holding `variants` variants and `pictures` picture
// links between them, spread evenly.
void writeGenerated(const QString &root, int files, int variants, int pictures);

// Writes a file (folders made as needed); fails the test when it cannot.
void write(const QString &path, const QString &text);

} // namespace basefixture
