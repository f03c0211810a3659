#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

// The priced bill of quantities (the document "ksc"): the client's bill with
// a unit price on every position and where each price came from.
namespace kc {

enum class Source : std::int32_t {
    Analysis = 0,
    Library = 1,
    Estimate = 2,
    Manual = 3,
    Distributed = 4,
    None = 5,
    Event = 6,
};

struct Position
{
    bool isGroup = false;
    QString number;
    QString name;
    QString unit;
    double quantity = 0;
    bool hasQuantity = false;
    double estimate = 0;
    bool hasEstimate = false;
    double unitPrice = 0;
    bool hasUnitPrice = false;
    Source source = Source::None;
    QString basis;
    QString group; // enclosing groups joined with " › "

    // quantity × unit price in cents; 0 unless both are set.
    [[nodiscard]] double value() const;
    // Returns the position to its estimate, dropping a manual price.
    void dropManual();
};

struct GroupTotal
{
    QString name;
    double total = 0;
};

struct Priced
{
    QString kssFile;
    QStringList kssSheets;
    double targetTotal = 0; // 0 is none
    double vatPercent = 20;
    double hourlyRate = 0;
    double labourPercent = 0;
    double materialsPercent = 0;
    double machineryPercent = 0;
    double profitPercent = 0;
    bool hasIndicators = false;
    bool engineering = false;
    QList<Position> positions;
    QStringList errors; // parse messages, "ред N: …"

    // The first non-group position with exactly this number, or -1. A bill
    // of several sheets may repeat a number: PositionIndex tells them apart.
    // Each call reads the positions: a pass over many uses PositionIndex.
    [[nodiscard]] int indexOf(const QString &number) const;
    // The total without VAT: the positions' values added in whole cents.
    [[nodiscard]] double sum() const;
    [[nodiscard]] double vatSum() const;
    // Totals of every group path and each of its prefixes, in order of first appearance.
    [[nodiscard]] QList<GroupTotal> groupTotals() const;
};

// The positions of a bill by sheet and number. A bill read from several
// sheets may restart its numbering on each, so a number alone can name
// positions of different sheets. Indexes are those of bill.positions; the
// index holds no reference to the bill.
class PositionIndex
{
public:
    PositionIndex() = default;
    explicit PositionIndex(const Priced &bill);

    // The sheet a position stands on: the bill's one sheet, or the sheet its
    // group path begins with; empty when that cannot be told.
    [[nodiscard]] QString sheetOf(int index) const { return m_sheets.value(index); }
    // The non-group positions with this number, in bill order.
    [[nodiscard]] QList<int> all(const QString &number) const { return m_byNumber.value(number); }
    // The first of them, whatever its sheet, as Priced::indexOf; -1 when none.
    [[nodiscard]] int first(const QString &number) const;
    // Those of them on this sheet; a position whose sheet cannot be told
    // counts as on every sheet, and an empty sheet takes them all.
    [[nodiscard]] QList<int> onSheet(const QString &sheet, const QString &number) const;
    // Of the given positions, those with this name (blanks and letter case
    // aside).
    [[nodiscard]] QList<int> named(const QList<int> &positions, const QString &name) const;
    // The position a reference names: a number (a key) that stands on one
    // sheet, "лист › №", or the bare number of one key "раздел.№". -1 when
    // there is none; when the number stands on several sheets or ends
    // several keys also -1, with the refusal in *error.
    [[nodiscard]] int find(const QString &reference, QString *error = nullptr) const;
    // A position as messages name it: its number, or "лист › №" when the
    // number stands on several sheets.
    [[nodiscard]] QString label(int index) const;

private:
    [[nodiscard]] int byBareNumber(const QString &reference, QString *error) const;
    // The known sheets the number stands on, in bill order.
    [[nodiscard]] QStringList sheetsOf(const QString &number) const;

    QStringList m_sheets;    // per position
    QStringList m_numbers;   // per position
    QStringList m_names;     // per position, as compared
    QHash<QString, QList<int>> m_byNumber;
};

// The number text of the estimates (decimal comma, no grouping).
[[nodiscard]] QString num(double x, int decimals);
// Money with two decimals and grouped thousands: 2970 → "2 970,00"; a
// non-finite value gives bgnum::noValue().
[[nodiscard]] QString money(double x);

// "анализ", "сметка", "оценка", "ръчно", "разпределение", "събитие"; empty for None.
[[nodiscard]] QString sourceName(Source source);
// Reads a source name, case ignored; an empty text is None.
[[nodiscard]] bool sourceFromName(const QString &text, Source *source);

// Reads the text form; never fails, unusable lines become messages in errors.
[[nodiscard]] Priced parse(const QString &text);
[[nodiscard]] QString render(const Priced &bill);

} // namespace kc
