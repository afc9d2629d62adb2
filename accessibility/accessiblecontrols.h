#pragma once

// What assistive technology (AT-SPI on Linux) learns about the program's own controls: a tool
// button is named by its hint, a tool button without a picture is a separator, the progress bar
// reports its value, the server list its selected entry (and tells of a new one), the contact label
// is a link, a group box is not named after a control in it, the error and About windows are
// alerts that a reader reads out when they open, and every control of a window whose input is off
// (ProgramWindow's enabled flag) reports itself not enabled and refuses every action, as the
// window refuses clicks. Qt's own interfaces would take the controls' names from their texts only
// and their enabled state from QWidget::isEnabled(), which the flag leaves alone so that nothing
// looks disabled.

// Makes Qt ask us first for the interfaces of the controls above; calling it again does nothing.
void installAccessibleControls();
