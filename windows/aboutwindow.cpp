/*
 * Fills a form's labels from the build information and turns a click on the contact label into a
 * mail link. One helper supplies the address for both the label and the link, so the two agree.
 * Label sizing is only requested in the constructor and happens at the first showing.
 */
#include "windows/aboutwindow.h"

#include "buildinfo/buildinfo.h"
#include "ui_aboutwindow.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

QString contact()
{
    return QString::fromUtf8(buildinfo::contact);
}

} // namespace

AboutWindow::AboutWindow(QWidget *parent)
    : ProgramWindow(parent), ui(std::make_unique<Ui::AboutWindow>())
{
    ui->setupUi(this);
    ui->authorLabel->setText(QStringLiteral("Автор:") + QString(17, u' ') +
                             QString::fromUtf8(buildinfo::author));
    ui->versionLabel->setText(QStringLiteral("Версия:") + QString(42, u' ') +
                              QString::fromUtf8(buildinfo::version));
    ui->rightsLabel->setText(QString::fromUtf8(buildinfo::rights));
    ui->contactLabel->setText(contact());
    sizeLabelsWhenShown();
    fixSize();
    stayOutOfTaskBar();
    connect(ui->contactLabel, &ClickLabel::clicked, this, &AboutWindow::onContactClicked);
}

// Defaulted here, where the generated form class is complete, because the header only
// forward-declares it and unique_ptr needs the full type to delete it.
AboutWindow::~AboutWindow() = default;

void AboutWindow::onContactClicked()
{
    // Whatever the desktop does with the link, there is nothing to report.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + contact()));
}
