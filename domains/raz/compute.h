#pragma once
// The cost distribution computed from its plan, the invoice register and the
// bill of quantities: the place of every invoice line, the materials' amounts
// spread over the bill positions by their need, and planned against invoiced
// costs. Nothing stores the result; it is computed afresh whenever needed.
#include "domains/raz/plan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace fak {
struct Invoice;
struct Line;
struct Register;
} // namespace fak

namespace tp {
struct Kss;
} // namespace tp

namespace raz {

// One invoice line, or an invoice without lines, as the distribution sees it.
struct LineItem
{
    QString key {}; // "Ф3.2", or "Ф3" for an invoice without lines
    const fak::Invoice *invoice = nullptr; // in the register computed from
    const fak::Line *line = nullptr; // null for an invoice without lines
    double qty = 0; // invoice unit, negative for a credit note
    double amount = 0; // plan currency, negative for a credit note
    int material = -1; // index into the plan's materials
    double coef = 1; // of the line reference that claimed it
    QString reason {}; // set when marked as unallocated
};

// One material in one bill position.
struct Share
{
    int material = -1;
    int position = -1; // index into the bill's positions
    double norm = 0;
    double need = 0;
    double fraction = 0;
    double qty = 0;
    double amount = 0;
    double planned = 0;
    bool hasPlanned = false;
    QString basis {};
};

struct MaterialResult
{
    double qty = 0; // invoiced, in the material's unit
    double amount = 0; // invoiced
    double plannedQty = 0;
    bool hasPlannedQty = false;
    double plannedCost = 0;
    bool hasPlannedCost = false;
    double need = 0;
    QStringList invoices {}; // keys of the invoices it draws on, each once
    QList<int> shares {}; // indices into Result::shares
};

// The computed distribution. Its line items point into the register it was
// computed from: the caller keeps that register alive and unchanged while the
// result is in use.
struct Result
{
    QList<LineItem> lines {};
    QList<MaterialResult> materials {}; // parallel to Plan::materials
    QList<Share> shares {};
    QList<double> positionCost {}; // parallel to the bill's positions
    QList<double> positionPlanned {};
    QList<double> positionCostOfPlanned {};
    QList<int> positionShareCount {};
    double invoiced = 0; // rounded to cents
    double toMaterials = 0;
    double allocated = 0;
    double notDistributed = 0;
    double unallocated = 0;
    double unmapped = 0;
    QList<LineItem> unmappedLines {};
    bool anyPlanned = false;
    QStringList errors {};
    QStringList warnings {};
};

// The distribution of the plan over the register and the bill. Never fails;
// what is wrong with the plan is told in errors and warnings.
Result compute(const Plan &plan, const fak::Register &reg, const tp::Kss &kss);
// A temporary register would leave the line items pointing nowhere.
Result compute(const Plan &plan, fak::Register &&reg, const tp::Kss &kss) = delete;

// An amount of the invoice in the plan's currency ("BGN", else euro), rounded
// to cents and negative for a credit note.
double toCurrency(const fak::Invoice &invoice, double amount, const QString &planCurrency);

// A unit's normal form for comparing units: "м²", "m2", "кв. м" → "м2";
// "бр." → "бр".
QString normalizeUnit(const QString &unit);

// A bill position as the distribution names it: its number text, else its
// ordinal number.
QString positionLabel(const tp::Kss &kss, int position);

} // namespace raz
