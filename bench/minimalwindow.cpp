// The anchors of the desktop figures: the least a Qt Widgets program does to show a window with a
// line of text. The plain window maps before it has measured any text; the one with a text field
// (built with VELM_WITH_FIELD) loads its fonts before it maps, as every window with a text field
// does, the program's main window among them.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel window(QStringLiteral("VelmWhoIs"));
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(465, 428);
#ifdef VELM_WITH_FIELD
    QLineEdit field(&window);
    field.setGeometry(16, 16, 200, 21);
#endif
    window.show();
    return application.exec();
}
