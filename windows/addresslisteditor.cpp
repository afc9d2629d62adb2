/*
 * Edits a sorted list of addresses, with two repeating timers carrying its state into text fields:
 * one reads the selection every 50 ms, the other the count every second. The button handlers
 * change the list and never refresh the count themselves; the next tick does. Removal acts on the
 * index the selection timer last stored, not on the live selection. List signals and showing the
 * window restart timers that stopped while it was hidden.
 */
#include "windows/addresslisteditor.h"

#include "ui_addresslisteditor.h"
#include "windows/poller.h"

using namespace std::chrono_literals;

namespace {

// Writing an equal text would still reset the cursor and the selection in the field.
void setTextIfDifferent(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

AddressListEditor::AddressListEditor(QWidget *parent)
    : ProgramWindow(parent), ui(std::make_unique<Ui::AddressListEditor>())
{
    ui->setupUi(this);
    nameFields();
    // Takes the size setupUi() has just given the window, so it has to come after it.
    fixSize();
    stayOnTopWhileActive();
    stayOutOfTaskBar();
    connect(ui->addButton, &QAbstractButton::clicked, this, &AddressListEditor::onAddClicked);
    connect(ui->removeButton, &QAbstractButton::clicked, this, &AddressListEditor::onRemoveClicked);
    selectionMirror_ =
        startPoller(this, "selectionMirror", 50ms, &AddressListEditor::mirrorSelection);
    countDisplay_ = startPoller(this, "countDisplay", 1000ms, &AddressListEditor::showAddressCount);
    sleepWhileHidden(selectionMirror_);
    sleepWhileHidden(countDisplay_);
    // Comes after both timers exist: wakePollers() dereferences their pointers, which have no
    // value before that.
    wakeOnListChanges();
}

AddressListEditor::~AddressListEditor()
{
    // The list announces its own end while the window's children go, when there is no window
    // left to wake.
    disconnect(ui->addressList->model(), nullptr, this, nullptr);
    disconnect(ui->addressList->selectionModel(), nullptr, this, nullptr);
}

void AddressListEditor::sleepWhileHidden(QTimer *poller)
{
    // Qt calls slots in the order they were connected, and startPoller() connected the tick first,
    // so a hidden window still gets that tick's work before its timer stops.
    connect(poller, &QTimer::timeout, this, [this, poller] {
        if (!isVisible())
            poller->stop();
    });
}

// What the pollers read: the list's items and its selection.
void AddressListEditor::wakeOnListChanges()
{
    const QAbstractItemModel *items = ui->addressList->model();
    connect(items, &QAbstractItemModel::rowsInserted, this, &AddressListEditor::wakePollers);
    connect(items, &QAbstractItemModel::rowsRemoved, this, &AddressListEditor::wakePollers);
    connect(items, &QAbstractItemModel::modelReset, this, &AddressListEditor::wakePollers);
    connect(items, &QAbstractItemModel::layoutChanged, this, &AddressListEditor::wakePollers);
    connect(items, &QAbstractItemModel::dataChanged, this, &AddressListEditor::wakePollers);
    connect(ui->addressList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddressListEditor::wakePollers);
}

void AddressListEditor::wakePollers()
{
    // Starting a running timer would begin its interval anew, so changes less than a second apart
    // would keep putting off the count.
    for (QTimer *poller : {selectionMirror_, countDisplay_})
        if (!poller->isActive())
            poller->start();
}

void AddressListEditor::showEvent(QShowEvent *event)
{
    wakePollers();
    ProgramWindow::showEvent(event);
}

// For assistive technology. The list is labelled by its group; the three fields share a group,
// so each is named for what it holds.
void AddressListEditor::nameFields()
{
    ui->addressList->setAccessibleName(ui->listGroup->title());
    ui->newAddressField->setAccessibleName(QStringLiteral("Новый адрес"));
    ui->selectedAddressField->setAccessibleName(QStringLiteral("Выбранный адрес"));
    ui->countField->setAccessibleName(QStringLiteral("Число адресов"));
}

int AddressListEditor::addressCount() const
{
    return ui->addressList->count();
}

QString AddressListEditor::address(int index) const
{
    // The index must be in range: itemText() uses the item without a null check.
    return ui->addressList->itemText(index);
}

void AddressListEditor::onAddClicked()
{
    ui->addressList->add(ui->newAddressField->text());
    ui->newAddressField->clear();
}

void AddressListEditor::onRemoveClicked()
{
    // The index starts at 0, so on an empty list 0 < 0 fails and nothing is removed; -1 fails the
    // first test.
    if (rememberedIndex_ >= 0 && rememberedIndex_ < ui->addressList->count())
        ui->addressList->remove(rememberedIndex_);
    ui->selectedAddressField->clear();
}

void AddressListEditor::mirrorSelection()
{
    rememberedIndex_ = ui->addressList->selectedIndex();
    // With no selection the field keeps its text, which is why onRemoveClicked() clears it itself.
    if (rememberedIndex_ >= 0)
        setTextIfDifferent(ui->selectedAddressField, ui->addressList->itemText(rememberedIndex_));
}

void AddressListEditor::showAddressCount()
{
    setTextIfDifferent(ui->countField, QString::number(ui->addressList->count()));
}
