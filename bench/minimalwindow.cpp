// The anchor of the desktop figures: the least a Qt Widgets program does to show a window with a
// line of text, fonts being part of any window this program shows.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("VelmWhoIs"));
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(465, 428);
    window.show();
    return application.exec();
}
