#pragma once

#include <QIcon>

// The program's icon: pixmaps drawn for 16 and 32 px, scalable for any other size.
QIcon programIcon();
