/*
 * Fills a form's labels from the build information, sizes them at once, then fixes the window
 * size. Clicking Label4 hands the desktop a mail link built from the same address the label shows.
 */
#include "windows/unit2.h"

#include "ui_unit2.h"
#include "windows/autosizelabels.h"
#include "windows/buildinfo.h"

#include <QDesktopServices>
#include <QUrl>

TForm2 *Form2 = nullptr;

namespace {

QString contact()
{
    return QString::fromUtf8(buildinfo::contact);
}

} // namespace

TForm2::TForm2(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    ui->Label1->setText(QStringLiteral("Автор:") + QString(17, u' ') +
                        QString::fromUtf8(buildinfo::author));
    ui->Label5->setText(QStringLiteral("Версия:") + QString(42, u' ') +
                        QString::fromUtf8(buildinfo::version));
    ui->Label3->setText(QString::fromUtf8(buildinfo::rights));
    ui->Label4->setText(contact());
    // Must follow the setText calls: it measures the texts present now, and a text set later would
    // not resize its label.
    autoSizeLabels(this);
    fixSize();
    connect(ui->Label4, &TClickLabel::clicked, this, &TForm2::Label4Click);
}

// Stays in this file because deleting the form needs its complete type.
TForm2::~TForm2() = default;

void TForm2::Label4Click()
{
    // Whatever the desktop does with the link, there is nothing to report.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + contact()));
}
