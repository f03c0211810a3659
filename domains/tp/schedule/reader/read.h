#pragma once
#include "domains/resources/schedulereadermodel.h"

#include <QString>

// The schedule reader's file entry: the reader is chosen by the file's
// extension. Pure function of the file read; safe on any thread.
namespace tp::g5 {

// The schedule of the file at `path`: MS Project XML for ".xml", a workbook
// for ".xlsx", ".xlsm" (and ".xls", which that reader refuses); a Grafik
// with only `greshka` set for a missing file or another extension.
[[nodiscard]] Grafik cheti(const QString &path);

} // namespace tp::g5
