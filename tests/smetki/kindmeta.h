/*
 * Makes smetki::Kind known to Qt's meta-type system, so test tables can hold it as a column.
 */
#pragma once
#include "domains/smetki/priceline.h"

#include <QMetaType>

Q_DECLARE_METATYPE(smetki::Kind)
