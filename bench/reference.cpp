// The yardstick for the program's idle cost, start-up and memory: a bare Qt
// window of the same size with two 100 ms timers doing nothing (the program
// runs two 100 ms timers while idle).
#include <QApplication>
#include <QTimer>
#include <QWidget>

// The program's window at 96 dpi with the troubleshooting panel closed.
constexpr int kWidth = 245;
constexpr int kHeight = 309;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("reference"));
    window.setFixedSize(kWidth, kHeight);
    QTimer first;
    QTimer second;
    QObject::connect(&first, &QTimer::timeout, [] {});
    QObject::connect(&second, &QTimer::timeout, [] {});
    first.start(100);
    second.start(100);
    window.show();
    return QApplication::exec();
}
