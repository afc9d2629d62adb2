#include "accessibility/accessiblecontrols.h"

#include "accessibility/accessibletext.h"
#include "resultview/resultview.h"
#include "widgets/clicklabel.h"
#include "widgets/cylinderprogressbar.h"
#include "widgets/etchedgroupbox.h"
#include "widgets/xpcheckbox.h"
#include "widgets/xpcombobox.h"
#include "widgets/xplineedit.h"
#include "widgets/xppushbutton.h"
#include "widgets/xptoolbutton.h"
#include "windows/programwindow.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <algorithm>

namespace {

// A control takes input when it is enabled and its window's enabled flag is set.
bool takesInput(const QWidget *control)
{
    // window() is the topmost widget above the control. If that is of another class the cast gives
    // null, and isEnabled() alone decides.
    const auto *window = qobject_cast<const ProgramWindow *>(control->window());
    return control->isEnabled() && (!window || window->inputEnabled());
}

// The base of every interface here: not enabled, and deaf to actions, while its control takes no
// input.
class ControlAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (!takesInput(widget()))
            state.disabled = true;
        return state;
    }
    QStringList actionNames() const override
    {
        return takesInput(widget()) ? actions() : QStringList();
    }
    void doAction(const QString &action) override
    {
        // The gate is asked again here, since a client may hold names it fetched while the control
        // took input. A name outside actions() is dropped, so what a subclass leaves out of its
        // list cannot be run either.
        if (takesInput(widget()) && actions().contains(action))
            act(action);
    }

protected:
    // The actions the control offers while it takes input, and what each does.
    virtual QStringList actions() const { return QAccessibleWidget::actionNames(); }
    // Names QAccessibleWidget outright: a virtual doAction() call would come back to the override
    // above and recurse without end.
    virtual void act(const QString &action) { QAccessibleWidget::doAction(action); }
};

class ButtonAccessible : public ControlAccessible {
public:
    explicit ButtonAccessible(QAbstractButton *button, QAccessible::Role role = QAccessible::Button)
        : ControlAccessible(button, role)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ControlAccessible::state();
        state.pressed = button()->isDown();
        // A button that cannot be checked leaves both bits clear.
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        return state;
    }
    // A button is named by its own text, not by the group it stands in.
    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget wins: the base then answers with it.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return ControlAccessible::text(t);
    }

protected:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
    QStringList actions() const override
    {
        // A focusable button that can be checked offers press, toggle and, from QAccessibleWidget,
        // set focus; one that cannot be checked has no toggle.
        QStringList names{pressAction()};
        if (button()->isCheckable())
            names << toggleAction();
        return names + ControlAccessible::actions();
    }
    void act(const QString &action) override
    {
        // Both names end in click(), which flips a checkable button and emits the signals a mouse
        // click would, so the button's handlers run either way.
        if (action == pressAction() || action == toggleAction())
            button()->click();
        else
            ControlAccessible::act(action);
    }
};

// A tool button speaks its hint; one without a picture only separates the others.
class ToolButtonAccessible : public ButtonAccessible {
public:
    explicit ToolButtonAccessible(XpToolButton *button) : ButtonAccessible(button) {}

    // Asked each time: the form sets the picture after the interface may have been made.
    QAccessible::Role role() const override
    {
        // Both conditions must hold for a separator: a flat button without a picture is still a
        // button.
        const auto *button = static_cast<const XpToolButton *>(widget());
        return button->picture().isEmpty() && !button->isFlat() ? QAccessible::Separator
                                                                : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        // The hint serves as both name and description. A separator gives an empty string for the
        // two, and other kinds of text come from the base.
        const bool hinted = t == QAccessible::Name || t == QAccessible::Description;
        if (hinted && role() == QAccessible::Button && widget()->accessibleName().isEmpty())
            return static_cast<XpToolButton *>(widget())->hint();
        return hinted ? QString() : ButtonAccessible::text(t);
    }

protected:
    QStringList actions() const override
    {
        // The empty list also makes doAction() refuse everything for a separator, set focus
        // included.
        return role() == QAccessible::Separator ? QStringList() : ButtonAccessible::actions();
    }
};

class ProgressBarAccessible : public ControlAccessible, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(CylinderProgressBar *bar)
        : ControlAccessible(bar, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The caller gets a void pointer and treats it as the value interface, so it must point at
        // that base. With two bases, a bare `this` would carry the address of the whole object
        // instead, and calls through it would go astray.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return ControlAccessible::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return bar()->displayText();
        return ControlAccessible::text(t);
    }

    // Only the lookup runs move it.
    QVariant currentValue() const override { return bar()->position(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return bar()->max(); }
    QVariant minimumValue() const override { return bar()->min(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    // The cast holds because the constructor accepts no other type of widget.
    CylinderProgressBar *bar() const { return static_cast<CylinderProgressBar *>(widget()); }
};

// The selected entry is the box's text, which Orca reads as a combo box's value when the focus
// comes to it. A new entry chosen while the list is closed (a key, the wheel, the program) is told
// as the focus moving to that entry of the list, which is how Orca hears GTK's combo boxes. What a
// QComboBox sends instead is not heard: Orca drops a combo box's name and selection events, Qt's
// bridge offers no selection interface to find the entry through, and it sends a changed
// description without its text. With the list open, the list tells of its own entries.
class ComboBoxAccessible : public ControlAccessible, public QAccessibleTextInterface {
public:
    explicit ComboBoxAccessible(QComboBox *box) : ControlAccessible(box, QAccessible::ComboBox)
    {
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [box](int index) {
            if (index >= 0 && box->hasFocus() && !box->view()->isVisible())
                tellEntry(box, index);
        });
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return ControlAccessible::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return ControlAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = ControlAccessible::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }
    // The one child is the list of entries, as with Qt's own combo boxes.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }

    // The text: the selected entry, read-only, without a caret or a selection of its own.
    QString text(int startOffset, int endOffset) const override
    {
        return box()->currentText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->currentText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

protected:
    QStringList actions() const override
    {
        return QStringList{showMenuAction(), pressAction()} + ControlAccessible::actions();
    }
    void act(const QString &action) override
    {
        // Both names open the list; neither picks an entry.
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            ControlAccessible::act(action);
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
    static void tellEntry(QComboBox *box, int index)
    {
        if (!QAccessible::isActive())
            return;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(box->view());
        if (QAccessibleInterface *entry = list ? list->child(index) : nullptr) {
            QAccessibleEvent focus(entry, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
};

// Text controls: the text itself comes from accessibletext.h; here only the gate.
template <typename Edit, typename Text>
class TextAccessible : public ControlAccessible, public Text {
public:
    // Calls to the text interface do not pass through doAction(), so Text needs a gate of its own.
    // The callback holds the bare widget pointer and asks takesInput() at each change, not once
    // here.
    explicit TextAccessible(Edit *edit)
        : ControlAccessible(edit, QAccessible::EditableText),
          Text(edit, [edit] { return takesInput(edit); })
    {
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        // Read-only text has no editable interface to hand out. ResultViewText is read-only
        // throughout, while a line edit is asked at each cast, as its flag may change.
        if (t == QAccessible::EditableTextInterface && !Text::readOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return ControlAccessible::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = ControlAccessible::state();
        state.readOnly = Text::readOnly();
        state.editable = !Text::readOnly();
        state.multiLine = Text::multiLine();
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text t) const override
    {
        // The qualified name is needed: this class's own text() hides the base's overload for
        // ranges.
        if (t == QAccessible::Value)
            return Text::text(0, Text::characterCount());
        return ControlAccessible::text(t);
    }
};

// A group box is named by its caption, not by the group around it; but not when the caption
// already names a control in it (the address field, the result view, the address list): a reader
// would say the caption twice, once for the group and once for the control.
class GroupAccessible : public QAccessibleWidget {
public:
    // Derives from QAccessibleWidget directly, so takesInput() has no part in its state or
    // actions.
    explicit GroupAccessible(QGroupBox *group) : QAccessibleWidget(group, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return namesAControl() ? QString() : group()->title();
        return QAccessibleWidget::text(t);
    }

private:
    QGroupBox *group() const { return static_cast<QGroupBox *>(widget()); }
    bool namesAControl() const
    {
        const QList<QWidget *> controls =
            group()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::any_of(controls.begin(), controls.end(), [this](const QWidget *control) {
            return control->accessibleName() == group()->title();
        });
    }
};

// The contact link of the About window: a link, named by the address it shows, that opens as a
// click does.
class LinkAccessible : public ControlAccessible {
public:
    explicit LinkAccessible(ClickLabel *label) : ControlAccessible(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return ControlAccessible::text(t);
    }

protected:
    QStringList actions() const override
    {
        return QStringList{pressAction()} + ControlAccessible::actions();
    }
    void act(const QString &action) override
    {
        if (action == pressAction())
            label()->click();
        else
            ControlAccessible::act(action);
    }

private:
    ClickLabel *label() const { return static_cast<ClickLabel *>(widget()); }
};

bool inProgramWindow(QObject *object)
{
    return qobject_cast<ProgramWindow *>(static_cast<QWidget *>(object)->window()) != nullptr;
}

QAccessibleInterface *controlInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("XpToolButton"))
        return new ToolButtonAccessible(static_cast<XpToolButton *>(object));
    if (className == QLatin1String("XpPushButton") || className == QLatin1String("XpCheckBox"))
        return new ButtonAccessible(static_cast<QAbstractButton *>(object),
                                    className == QLatin1String("XpCheckBox") ? QAccessible::CheckBox
                                                                             : QAccessible::Button);
    // The error window and the About window are read as message boxes are, as alerts: a reader
    // speaks an alert's texts when it opens, a plain window's only when asked.
    if (className == QLatin1String("ServerErrorWindow") ||
        className == QLatin1String("AboutWindow"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::AlertMessage);
    // Each of the program's windows is a window to a screen reader, named by its caption.
    if (className == QLatin1String("ProgramWindow"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("EtchedGroupBox"))
        return new GroupAccessible(static_cast<EtchedGroupBox *>(object));
    if (className == QLatin1String("ClickLabel"))
        return new LinkAccessible(static_cast<ClickLabel *>(object));
    if (className == QLatin1String("CylinderProgressBar"))
        return new ProgressBarAccessible(static_cast<CylinderProgressBar *>(object));
    if (className == QLatin1String("XpComboBox"))
        return new ComboBoxAccessible(static_cast<XpComboBox *>(object));
    // The list editor's count box is a plain QLineEdit; Qt's own interface would call it editable
    // and read-only at once. Line edits of other windows (the save dialog's) stay Qt's.
    if (className == QLatin1String("XpLineEdit") ||
        (className == QLatin1String("QLineEdit") && inProgramWindow(object)))
        return new TextAccessible<QLineEdit, LineEditText>(static_cast<QLineEdit *>(object));
    if (className == QLatin1String("ResultView"))
        return new TextAccessible<ResultView, ResultViewText>(static_cast<ResultView *>(object));
    return nullptr;
}

} // namespace

void installAccessibleControls()
{
    // Qt asks the factory installed last before the others, and ignores one it already holds.
    QAccessible::installFactory(controlInterface);
}
