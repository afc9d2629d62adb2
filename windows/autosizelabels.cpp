/*
 * Fits labels at any depth under a form to their contents, skipping those without text.
 */
#include "windows/autosizelabels.h"

#include <QLabel>

void autoSizeLabels(QWidget *form)
{
    for (QLabel *label : form->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            label->adjustSize();
    }
}
