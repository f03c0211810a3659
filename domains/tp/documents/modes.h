#pragma once
#include <QString>

// Recognisers of the proposal's choices as the user or the agent writes them
// in the order parameters. Each returns true when the text names a choice and
// then sets the flag (when given); otherwise the flag is left as it was.
namespace tp {

// Variant A or B ("вариант Б", "бърз", "b" …); flag true for B.
bool nameriVid(const QString &value, bool *variantB = nullptr);
// Approval mode; flag true for the mode without stopping.
bool nameriOdobrenia(const QString &value, bool *withoutStopping = nullptr);
// Style; flag true for the unified style, false for the style of the source.
bool nameriStil(const QString &value, bool *unified = nullptr);

// The labels of the proposal's parameters in the order parameters document.
QString vidParametar();          // "Вид на ТП"
QString odobreniaParametar();    // "Одобрения на ТП"
QString stilParametar();         // "Стил на ТП"
QString minStraniciParametar();  // "Минимум страници на ТП"

// The canonical value of a variant: "вариант Б" for B, "вариант А" for A.
QString variantIme(bool variantB);

} // namespace tp
