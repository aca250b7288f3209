// The yardstick for the program's idle cost, start-up and memory: a bare Qt
// window of the same size with two 100 ms timers doing nothing (the program
// runs two 100 ms timers while idle).
//   bench_reference            the bare window
//   bench_reference --caption  the same with one line of text, for the cost
//                              of bringing up fonts that any captioned window pays
#include <QApplication>
#include <QLabel>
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
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--caption"))
        new QLabel(QStringLiteral("Quelmaro"), &window);
    QTimer first;
    QTimer second;
    QObject::connect(&first, &QTimer::timeout, [] {});
    QObject::connect(&second, &QTimer::timeout, [] {});
    first.start(100);
    second.start(100);
    window.show();
    return QApplication::exec();
}
