#pragma once
#include "domains/tp/checks/checkreport.h"
#include "domains/tp/assembly/assembly.h"

#include <QString>
#include <QStringList>

class OrderStore;

// The completeness report of a proposal saved to Word: what the saved
// document holds and lacks per requirement, and what only the user can do
// before submission.
namespace tp {

// Writes "otchet-palnota.md" and "izhod.json" into the order's proposal
// folder after the DOCX at `docxPath` was saved from `assembly`, checked as
// `check`, signals the order's change and returns the remaining tasks. It
// never fails: missing inputs give their defaults, failed writes are logged.
QStringList writeCompleteness(OrderStore *store, const QString &orderId, const AssembleResult &assembly,
                              const CheckReport &check, const QString &docxPath);

} // namespace tp
