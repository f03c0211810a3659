#pragma once
#include "domains/lkg/plan.h"

#include <QByteArray>
#include <QString>

class QXmlStreamWriter;

namespace an {
struct Book;
struct ExportInfo;
struct Zm7Guids;
} // namespace an

// The schedule's files: MS Project XML and Zamrik's schedule XML, and the
// one write of finished bytes that every schedule export goes through. The
// writers only read the plan and keep nothing between calls.
namespace lkg {

// Puts the whole byte array into the file in one step (a save file that is
// committed over the target). False with "Файлът не може да се запише: %1"
// otherwise; the previous file stays as it was. Parent folders are not made.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

// The schedule as an MS Project XML document (MSPDI, save version 14): the
// project header, 36 custom task fields with Bulgarian aliases, three
// calendars, the project summary task with the workforce figures in its
// notes, a task per exported row with links, early and late dates and the
// row's data, one work resource and its assignments. Never fails.
[[nodiscard]] QByteArray mspXml(const Plan &plan, const QString &author);

// The stand-alone Zamrik schedule (".zmgantt", root "ScheduleDocument").
[[nodiscard]] QByteArray zmganttXml(const Plan &plan);
// The Zamrik estimate of the analyses with the schedule inside it (".zm7"),
// its rows tied to the estimate's rows; without a book the ".zmgantt"
// document.
[[nodiscard]] QByteArray zm7Xml(const Plan &plan, const an::Book *book, const an::ExportInfo &info);

// One "Scheduling" element; `estimate` holds the GUIDs of the estimate it
// sits in, null for a stand-alone schedule.
void writeScheduling(QXmlStreamWriter &w, const Plan &plan, const an::Zm7Guids *estimate);

} // namespace lkg
