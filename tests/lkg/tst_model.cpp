#include "domains/lkg/plan.h"
#include "support/testmain.h"
#include <QTest>
class TestLkgModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void none() {}
};
ZMO_TEST(TestLkgModel)
#include "tst_model.moc"
