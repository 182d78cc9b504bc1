#pragma once
// The hourglass over long work, restored however the work ends. A message box shown in the
// middle of the work can lift it (release) and put it back (set) around the box.

class WaitCursor {
public:
    WaitCursor() { set(); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void set();
    void release();

private:
    bool on_ = false;
};
