#include "widgets/autosizelabels.h"

#include <QLabel>

void autoSizeLabels(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // The windows a window owns are its children too: their labels are theirs to size.
        if (label->window() == window && !label->text().isEmpty())
            label->adjustSize();
    }
}
