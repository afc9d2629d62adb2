/*
 * Edits a list of addresses through two buttons while two timers poll the list and refresh the
 * text fields. Removal does not ask the list for its selection: it uses the index stored by the
 * last Timer1 tick, so the two meet only in that file-level variable.
 */
#include "windows/unit4.h"

#include "ui_unit4.h"

#include <QTimer>

TForm4 *Form4 = nullptr;

namespace {

// The list index "Удалить" acts on: the selection as Timer1 last saw it, -1 for none.
int rememberedIndex = 0;

// Writing an equal text would still reset the cursor and the selection in the field.
void setTextIfDifferent(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

TForm4::TForm4(QWidget *parent) : TForm(parent, Qt::Dialog), ui(std::make_unique<Ui::TForm4>())
{
    ui->setupUi(this);
    fixSize();
    stayOnTopWhileActive();
    connect(ui->PDJXPButton1, &QAbstractButton::clicked, this, &TForm4::PDJXPButton1Click);
    connect(ui->PDJXPButton2, &QAbstractButton::clicked, this, &TForm4::PDJXPButton2Click);
    Timer1 = createTimer("Timer1", 50, &TForm4::Timer1Timer);
    Timer2 = createTimer("Timer2", 1000, &TForm4::Timer2Timer);
}

TForm4::~TForm4() = default;

// The form owns the timer as its QObject parent, so the returned pointer must not be deleted
// separately. Ticks need a running event loop.
QTimer *TForm4::createTimer(const char *name, int interval, void (TForm4::*tick)())
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(interval);
    return timer;
}

int TForm4::addressCount() const
{
    return ui->ListBox1->count();
}

QString TForm4::address(int index) const
{
    return ui->ListBox1->itemText(index);
}

void TForm4::PDJXPButton1Click()
{
    ui->ListBox1->add(ui->PDJXPEdit1->text());
    ui->PDJXPEdit1->clear();
}

void TForm4::PDJXPButton2Click()
{
    // The index may be up to a tick old. With three items and index 2, a second click before the
    // next tick finds count 2 and removes nothing.
    if (rememberedIndex >= 0 && rememberedIndex < ui->ListBox1->count())
        ui->ListBox1->remove(rememberedIndex);
    ui->PDJXPEdit2->clear();
}

void TForm4::Timer1Timer()
{
    // Without a selection the index becomes -1, which blocks removal, while the field keeps its
    // last text.
    rememberedIndex = ui->ListBox1->selectedIndex();
    if (rememberedIndex >= 0)
        setTextIfDifferent(ui->PDJXPEdit2, ui->ListBox1->itemText(rememberedIndex));
}

void TForm4::Timer2Timer()
{
    setTextIfDifferent(ui->Edit1, QString::number(ui->ListBox1->count()));
}
