#pragma once

class QWidget;

// Sizes every text label of `window` to its text. The widths stored in the .ui files are those the
// texts take in the Windows face, not in the face that stands in for it here.
void autoSizeLabels(QWidget *window);
