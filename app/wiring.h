#pragma once
// The composition root: the one place that puts the libraries together. The
// application, the developer command and the tests wire through it, so that
// a registration is made once and the same way everywhere.
#include "agent/tools/tooltable.h"
#include "llm/llmprovider.h"

class ChatEngine;
class OrderStore;
class OrdersModel;
class TpBridge;
class UsageStats;

namespace wiring {

// Gives the store what the libraries above it provide: the reader of
// attached inputs and the document kinds, in the program's order.
void wireOrderStore(OrderStore &store);

// The program's one orders model (the QML singleton Orders), made on first
// call over the orders folder and wired with wireOrderStore; owned by native
// code, it lives for the whole process. Its store is the process's only one;
// it opens when first needed, or in the background when the program asks
// (OrdersModel::openInBackground).
OrdersModel *ordersModel();

// The program's one proposal markup bridge (the QML singleton Tp), made on
// first call over the orders model's store, the picture folders of the
// technical-solutions library and its index; owned by native code, it lives
// for the whole process.
TpBridge *tpBridge();

// The program's tool table: the agent's own tools and those of the
// libraries above the agent.
ToolTable toolTable();

// What builds the model providers by id.
LlmProvider::Factory providerFactory();

// The program's one chat engine, made on first call over the store of the
// given orders model (the same model at every call), open or still to open:
// the tool table, the provider factory and the application settings with
// their keys. Lives for the whole process.
ChatEngine *chatEngine(OrdersModel *orders);

// The program's one token-usage summary (the QML singleton Usage), made on
// first call over the process's usage log: chats named by the given chat
// engine, providers and models by the application settings.
UsageStats *usageStats(ChatEngine *chats);

} // namespace wiring
