#pragma once
#include "domains/an/loader.h"
#include "domains/an/technology.h"
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/assembly/assembly.h"
#include "domains/tp/checks/ruleset.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class OrderStore;

// The whole check of one order's technical proposal: the input bundle read
// from the order, the rule set over it, and the findings that need the order
// itself (foreign content and scope, cards against the unit-price analyses,
// the order-level rules).
namespace tp {

// The analyses library as the order check uses it. The analyses library
// links the proposal library, so the check reaches it through these
// functions, bound in the caller's translation unit by analysisAccess().
struct AnalysisAccess
{
    an::Sourced (*load)(const OrderStore *store, const QString &orderId) = nullptr;
    // The machines and the leading materials of the analysis under `code`;
    // false when the book has no such analysis.
    bool (*technology)(const an::Book &book, const QString &code, QStringList *machinery,
                       QStringList *leading) = nullptr;
    bool (*mentions)(const QString &text, const QString &phrase) = nullptr;
};

namespace detail {
inline bool analysisTechnologyOf(const an::Book &book, const QString &code, QStringList *machinery,
                                 QStringList *leading)
{
    const an::Analysis *analysis = book.analysis(code);
    if (!analysis)
        return false;
    const an::Technology t = an::technology(book, *analysis);
    *machinery = t.machinery;
    *leading = t.leading;
    return true;
}
} // namespace detail

inline AnalysisAccess analysisAccess()
{
    return AnalysisAccess{&an::loadOrderAnalyses, &detail::analysisTechnologyOf, &an::mentions};
}

// Everything the rule set reads, gathered from the order; `versions`, when
// given, receives the current version of each chapter and of "tp/karta",
// "tp/iziskvania", "tp/grafik" and "params". Never fails: what cannot be read
// counts as empty.
[[nodiscard]] CheckInput gatherCheckInput(const OrderStore *store, const QString &orderId,
                                          const QStringList &roots,
                                          QJsonObject *versions = nullptr);

// Every level-4 card heading "(поз. …)" against the analyses of its
// positions: "card-analysis" for machines, "card-analysis-mat" for leading
// materials the card's text does not mention.
[[nodiscard]] QList<CheckIssue> analysisTechIssuesWith(const CheckInput &input,
                                                       const an::Sourced &analyses,
                                                       const AnalysisAccess &access);
[[nodiscard]] inline QList<CheckIssue> analysisTechIssues(const CheckInput &input,
                                                          const an::Sourced &analyses)
{
    return analysisTechIssuesWith(input, analyses, analysisAccess());
}

// Foreign content, declared scope, key experts, bill numbers in headings and
// the organisation scheme, appended to the report.
void addScopeFindings(const OrderStore *store, const QString &orderId, const CheckInput &input,
                      CheckReport &report);

// "nov", "remont", "vazlagatelno", "dostavka", else the trimmed lower-cased
// text; empty for an empty text.
[[nodiscard]] QString normVidPoruchka(const QString &text);

// The library sections for one part of a card, searched once per cleaned
// title, part, limit and library state, then cached for the process.
[[nodiscard]] QList<QString> cardPartBaseSearch(const QString &title, int part, int limit);

// The order-level rules that follow the scope findings: card parts without a
// source, cards against the analyses, output faults and spelling, the
// client's form, the two matrices, framework contracts and the pictures of
// the copied material.
void addOrderRules(const OrderStore *store, const QString &orderId, const QStringList &roots,
                   const CheckInput &input, const AnalysisAccess &access, CheckReport &report);

// The text in lower case with every character that is neither a letter nor
// a digit made a blank, runs of white space made one blank, trimmed.
[[nodiscard]] QString plainWords(const QString &text);

// The findings adjusted to how the proposal was made. Imported: what its
// text answers is dropped and the program's own rules are for review. Fast
// variant: the client's own spellings stay, and volume warnings of a
// proposal written here become errors. Not imported: "volume-pages" below
// the order's minimum volume.
void adjustReport(const OrderStore *store, const QString &orderId, const CheckInput &input,
                  CheckReport &report);

// The check of the order. `roots` are the library folders of texts and
// pictures. A full run (`record`) with a template checks the assembled
// document too, and records the result: "otchet-proverka.md" and
// "proverka.json" in the proposal folder, then the store's orderChanged.
// The findings are adjusted with adjustReport. `assembled`, when given, is
// the order's assembly with the same template and roots, made just before:
// the check of the whole document takes it instead of assembling again.
[[nodiscard]] CheckReport checkOrderWith(const OrderStore *store, const QString &orderId,
                                         const QStringList &roots, const QByteArray &wordTemplate,
                                         bool record, const AnalysisAccess &access,
                                         const AssembleResult *assembled = nullptr);
[[nodiscard]] inline CheckReport checkOrder(const OrderStore *store, const QString &orderId,
                                            const QStringList &roots,
                                            const QByteArray &wordTemplate, bool record,
                                            const AssembleResult *assembled = nullptr)
{
    return checkOrderWith(store, orderId, roots, wordTemplate, record, analysisAccess(), assembled);
}

} // namespace tp
