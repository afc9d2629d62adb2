/*
 * Fits labels at any depth under a window to their text.
 */
#include "controls/autosizelabels.h"

#include <QLabel>

void autoSizeLabels(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            label->adjustSize();
    }
}
