#pragma once

#include "windows/programwindow.h"

#include <QString>
#include <memory>

class QTimer;
namespace Ui {
class AddressListEditor;
}

// The address list editor. addressList holds the address list, kept sorted by the list itself; the
// list run reads it through addressCount() and address(). selectionMirror mirrors the selected
// address into selectedAddressField and remembers its index for "Удалить"; countDisplay shows the
// number of addresses in countField. While the editor is hidden its pollers sleep: each stops
// after the tick it would give anyway, a change to the list starts them for one more tick, and
// showing the editor starts them again, so that nothing they show or remember differs.
class AddressListEditor : public ProgramWindow {
    Q_OBJECT
public:
    explicit AddressListEditor(QWidget *parent = nullptr);
    ~AddressListEditor() override;

    int addressCount() const;
    // The address at `index`, 0 <= index < addressCount(), in list order.
    QString address(int index) const;

public slots:
    void onAddClicked();
    void onRemoveClicked();
    void mirrorSelection();
    void showAddressCount();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void nameFields();
    void sleepWhileHidden(QTimer *poller);
    void wakeOnListChanges();
    void wakePollers();

    std::unique_ptr<Ui::AddressListEditor> ui;
    QTimer *selectionMirror_;
    QTimer *countDisplay_;
    // The list index "Удалить" acts on: the selection as selectionMirror last saw it, -1 for none.
    // It starts at 0, the first address, until the mirror's first tick, 50 ms after the editor is
    // made.
    int rememberedIndex_ = 0;
};
