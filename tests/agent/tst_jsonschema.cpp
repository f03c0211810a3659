/*
 * Checks the JSON Schema validator by a table of schema, value and expected message. The first
 * rows use schemas taken from the tools themselves, the later ones small literals that isolate one
 * keyword or one odd bound. Since a row expects one exact message, the table also fixes which
 * problem is reported first and how its path is written. Each row is validated twice, with and
 * without a place for the error.
 */
#include "agent/tools/jsonschema.h"
#include "agent/tools/calculatetool.h"
#include "agent/tools/plantools.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestJsonSchema : public QObject
{
    Q_OBJECT

    static QJsonObject obj(const char *json) { return QJsonDocument::fromJson(json).object(); }
    // Malformed text gives an undefined value here, and an empty schema in obj(), without any
    // complaint, so a new row's literals need a close look.
    static QJsonValue val(const char *json)
    {
        // Wrapped so that scalars parse too.
        return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
    }

private Q_SLOTS:
    void validate_data()
    {
        QTest::addColumn<QJsonObject>("schema");
        QTest::addColumn<QJsonValue>("value");
        // The message must match in full, path included.
        QTest::addColumn<QString>("expected"); // empty: valid

        // These come from the live tools, so a change to a tool's schema can break the rows that
        // use it.
        const QJsonObject plan = UpdatePlanTool().schema();
        const QJsonObject ask = AskUserTool().schema();
        const QJsonObject calc = CalculateTool().schema();

        QTest::newRow("plan ok") << plan
                                 << val(R"({"steps":[{"title":"A","status":"done"}]})") << "";
        QTest::newRow("plan steps string") << plan << val(R"({"steps":"x"})")
                                           << "steps: очаква се array, а е string";
        QTest::newRow("plan empty steps") << plan << val(R"({"steps":[]})")
                                          << "steps: твърде малко елементи";
        // A message starts with the path to the offending value, indexes counted from zero; a
        // problem of the top-level object itself has no prefix, as in the expression rows below.
        QTest::newRow("plan bad status")
            << plan << val(R"({"steps":[{"title":"A","status":"later"}]})")
            << "steps[0].status: стойността не е от позволените";
        QTest::newRow("plan empty title")
            << plan << val(R"({"steps":[{"title":"A","status":"done"},{"title":"","status":"done"}]})")
            << "steps[1].title: твърде кратък текст";
        QTest::newRow("missing top-level") << calc << val("{}")
                                           << "липсва задължителното поле „expression“";
        QTest::newRow("unknown top-level") << calc << val(R"({"expression":"1","x":1})")
                                           << "непознато поле „x“";
        // The path names the object that lacks the member, and the member appears only in the
        // phrase.
        QTest::newRow("missing nested")
            << ask << val(R"({"question":"?","fields":[{"placeholder":"p"}]})")
            << "fields[0]: липсва задължителното поле „label“";
        QTest::newRow("ask six options, five fields")
            << ask
            << val(R"({"question":"?","options":["1","2","3","4","5","6"],
                       "fields":[{"label":"a"},{"label":"b"},{"label":"c"},{"label":"d"},{"label":"e"}]})")
            << "";

        // Required members come before member errors; members by name order.
        const QJsonObject two = obj(R"({"type":"object","required":["z"],
            "properties":{"a":{"type":"string"},"b":{"type":"string"}}})");
        // Both a and b have the wrong type too, yet only the missing z is reported.
        QTest::newRow("required first") << two << val(R"({"a":1,"b":2})")
                                        << "липсва задължителното поле „z“";
        // The text has b first, but QJsonObject keeps its keys sorted, so a is met first.
        QTest::newRow("first name first") << two << val(R"({"b":2,"a":1,"z":0})")
                                          << "a: очаква се string, а е number";
        QTest::newRow("open object") << obj(R"({"type":"object","properties":{}})")
                                     << val(R"({"x":1})") << "";
        // The 5 is no schema and checks nothing, but x still counts as declared, so
        // additionalProperties false does not refuse it.
        QTest::newRow("non-object property schema")
            << obj(R"({"type":"object","properties":{"x":5},"additionalProperties":false})")
            << val(R"({"x":[1]})") << "";

        const QJsonObject integer = obj(R"({"type":"integer"})");
        // An integer is told by value, not by spelling: 2.0 passes, while 2.5 is refused and
        // called a number.
        QTest::newRow("2.0 integer") << integer << val("2.0") << "";
        QTest::newRow("2.5 integer") << integer << val("2.5") << "очаква се integer, а е number";
        QTest::newRow("'2' integer") << integer << val(R"("2")") << "очаква се integer, а е string";
        // An unknown type name is not ignored: it matches nothing, not even a text.
        QTest::newRow("unknown type name") << obj(R"({"type":"text"})") << val(R"("a")")
                                           << "очаква се text, а е string";
        QTest::newRow("type list") << obj(R"({"type":["string","null"]})") << val("null") << "";
        // For a list of types the phrase gives just the type found; for a single name it gives the
        // expected one as well.
        QTest::newRow("type list miss") << obj(R"({"type":["string","null"]})") << val("1")
                                        << "непозволен тип number";
        // An empty list allows no type, rather than counting as no restriction.
        QTest::newRow("empty type list") << obj(R"({"type":[]})") << val("true")
                                         << "непозволен тип boolean";

        // Members are compared by value, so 1.0 equals 1; the next row does the same with a nested
        // object.
        QTest::newRow("enum number by value") << obj(R"({"enum":[1,"a"]})") << val("1.0") << "";
        QTest::newRow("enum object") << obj(R"({"enum":[{"a":[1,2]}]})") << val(R"({"a":[1,2]})")
                                     << "";
        // An enum that is not an array refuses even the value equal to it.
        QTest::newRow("enum not array") << obj(R"({"enum":"a"})") << val(R"("a")")
                                        << "стойността не е от позволените";

        QTest::newRow("minLength empty") << obj(R"({"minLength":1})") << val(R"("")")
                                         << "твърде кратък текст";
        // One emoji satisfies a minimum of 2 because it takes two UTF-16 units, the measure of
        // QString; counted as a code point it would be 1 and fail.
        QTest::newRow("minLength emoji") << obj(R"({"minLength":2})") << val("\"\xF0\x9F\x98\x80\"")
                                         << "";
        QTest::newRow("minimum equal") << obj(R"({"minimum":1,"maximum":3})") << val("1") << "";
        QTest::newRow("maximum equal") << obj(R"({"minimum":1,"maximum":3})") << val("3") << "";
        // 0.5 breaks both bounds, being below 1 and above 0, which shows that the minimum is
        // tested first.
        QTest::newRow("below minimum") << obj(R"({"minimum":1,"maximum":0})") << val("0.5")
                                       << "под минимума";
        QTest::newRow("above maximum") << obj(R"({"maximum":3})") << val("3.5") << "над максимума";
        // A bound that is not a number checks nothing (it is not read as 0).
        QTest::newRow("minimum string") << obj(R"({"minimum":"5"})") << val("-1") << "";
        QTest::newRow("maximum bool") << obj(R"({"maximum":true})") << val("1") << "";
        QTest::newRow("maximum null") << obj(R"({"maximum":null})") << val("0.5") << "";
        // "exclusiveMinimum": the bound itself is refused, anything above it passes.
        QTest::newRow("exclusive minimum equal") << obj(R"({"exclusiveMinimum":0})") << val("0")
                                                 << "под минимума";
        QTest::newRow("exclusive minimum below") << obj(R"({"exclusiveMinimum":0})") << val("-2")
                                                 << "под минимума";
        QTest::newRow("exclusive minimum above") << obj(R"({"exclusiveMinimum":0})") << val("0.001") << "";
        QTest::newRow("exclusive minimum string") << obj(R"({"exclusiveMinimum":"0"})") << val("0") << "";
        // Numeric bounds pass over a value that is not a number, so the text "0" is accepted.
        QTest::newRow("exclusive minimum, text value") << obj(R"({"exclusiveMinimum":0})") << val(R"("0")") << "";
        // An unusable minimum is skipped by itself; the maximum still applies, and 0.5 is above 0.
        QTest::newRow("minimum object, maximum number")
            << obj(R"({"minimum":{},"maximum":0})") << val("0.5") << "над максимума";

        // Counts beyond 64 bits are clamped, not converted.
        QTest::newRow("minLength 1e30")
            << obj(R"({"minLength":1e30})") << val(R"("abc")") << "твърде кратък текст";
        // One more than the largest signed 64-bit number, 9223372036854775807, so this row sits
        // right at the edge of the clamping.
        QTest::newRow("minLength 2^63") << obj(R"({"minLength":9223372036854775808})")
                                        << val(R"("abc")") << "твърде кратък текст";
        QTest::newRow("minLength -1e30") << obj(R"({"minLength":-1e30})") << val(R"("")") << "";
        // Length 0 is below 1.5 and still passes, so a fractional limit is not compared as it
        // stands.
        QTest::newRow("minLength 1.5") << obj(R"({"minLength":1.5})") << val(R"("")") << "";
        QTest::newRow("minItems 1e300") << obj(R"({"type":"array","items":{},"minItems":1e300})")
                                        << val("[1,2,3]") << "твърде малко елементи";
        QTest::newRow("minItems -1e300")
            << obj(R"({"type":"array","items":{},"minItems":-1e300})") << val("[]") << "";
        QTest::newRow("maxItems 1e300 ignored")
            << obj(R"({"type":"array","items":{},"maxItems":1e300,"maxLength":-1e300})")
            << val("[1]") << "";

        QTest::newRow("minItems 0") << obj(R"({"type":"array","items":{},"minItems":0})")
                                    << val("[]") << "";
        // The element count is checked only when the schema has "items": no elements pass here in
        // spite of minItems 1, while the 1e300 row above is refused.
        QTest::newRow("minItems without items") << obj(R"({"type":"array","minItems":1})")
                                                << val("[]") << "";
        // Two elements against maxItems 1 and three characters against maxLength 1 both pass, so
        // neither upper limit is enforced.
        QTest::newRow("maxItems, maxLength ignored")
            << obj(R"({"type":"array","maxItems":1,"items":{"maxLength":1}})") << val(R"(["abc","d"])")
            << "";
        // With no member name in front, the path is the bare index; element 0 is a string and
        // passes, so [1] is named.
        QTest::newRow("top-level array element")
            << obj(R"({"type":"array","items":{"type":"string"}})") << val(R"(["a",1])")
            << "[1]: очаква се string, а е number";
    }

    void validate()
    {
        QFETCH(QJsonObject, schema);
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        // A marker text: success must leave it as it is, and failure must replace it.
        QString error = QStringLiteral("untouched");
        const bool ok = JsonSchema::validate(schema, value, &error);
        QCOMPARE(ok, expected.isEmpty());
        QCOMPARE(error, expected.isEmpty() ? QStringLiteral("untouched") : expected);
        // A null error pointer is allowed.
        QCOMPARE(JsonSchema::validate(schema, value, nullptr), expected.isEmpty());
    }
};

ZMO_TEST(TestJsonSchema)
#include "tst_jsonschema.moc"
