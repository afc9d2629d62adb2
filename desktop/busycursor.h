#pragma once

// Shows the busy cursor over every window of the program for as long as it lives. The handler it
// serves holds the event loop, which would send the change to the display only afterwards: it is
// sent at once.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
