#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The save-file dialog of the main window. It remembers the name it returned last and opens on
// it next time. `ask` is the dialog itself; tests put their own answer there.
class SaveDialog {
public:
    using Ask = std::function<std::optional<QString>(QWidget *parent, const QString &startName)>;

    SaveDialog();

    // The name the user chose, exactly as chosen (no suffix added), or nothing when cancelled.
    std::optional<QString> choose(QWidget *parent);

    const QString &fileName() const { return fileName_; }

    Ask ask;

private:
    QString fileName_;
};
