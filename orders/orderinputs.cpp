// Placeholder until the input operations land.
#include "orders/orderstore.h"
void OrderStore::resumeExtractions(const QString &) {}
