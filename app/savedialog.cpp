#include "app/savedialog.h"

#include "desktop/x11window.h"

#include <QFileDialog>

namespace {

std::optional<QString> runFileDialog(QWidget *parent, const QString &startName)
{
    // Qt's own dialog everywhere: it keeps the settings below exactly, whatever the desktop.
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("txt (*.txt)"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!startName.isEmpty())
        dialog.selectFile(startName);
    // The program's one task bar entry is the main window's.
    x11::keepOutOfTaskBar(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

SaveDialog::SaveDialog() : ask(runFileDialog) {}

std::optional<QString> SaveDialog::choose(QWidget *parent)
{
    auto chosen = ask(parent, fileName_);
    if (chosen)
        fileName_ = *chosen;
    return chosen;
}
