#include <QCoreApplication>
#include <cstdio>
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::fputs("zmo-dev\n", stdout);
    return 0;
}
