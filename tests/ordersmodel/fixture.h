#pragma once
// An orders model on a fresh data folder, wired as the program wires it, with
// a folder registry of its own; and a recorder of the model's signals.
#include "app/wiring.h"
#include "folders/registry.h"
#include "models/ordersmodel.h"
#include "support/tempdataroot.h"

#include <QObject>
#include <QStringList>

#include <memory>

struct ModelFixture
{
    TempDataRoot root;
    folders::Registry registry{root.path() + QStringLiteral("/folders.json")};
    std::unique_ptr<OrdersModel> model;

    ModelFixture() { open(); }
    ~ModelFixture()
    {
        if (model)
            model->store()->waitForExtractions();
    }
    // (Re)builds the model on the folder, as a new start of the program;
    // `later` leaves the store to open as the program opens it, after the
    // window.
    void open(bool later = false)
    {
        model.reset();
        OrdersModelDeps deps{root.ordersDir(), &wiring::wireOrderStore, &registry};
        deps.openLater = later;
        model = std::make_unique<OrdersModel>(deps);
    }
    OrderStore &store() { return *model->store(); }
    QString newOrder(const QString &name = QStringLiteral("Училище"))
    {
        return store().create(name);
    }
};

// The model's three signals, by name, in the order they came.
class SignalLog : public QObject
{
public:
    QStringList names;
    explicit SignalLog(OrdersModel *model)
    {
        connect(model, &OrdersModel::ordersChanged, this, [this] { names << "ordersChanged"; });
        connect(model, &OrdersModel::changed, this, [this] { names << "changed"; });
        connect(model, &OrdersModel::orderChanged, this,
                [this](const QString &id) { names << QStringLiteral("orderChanged:") + id; });
    }
};
