// What the control bar asks of the playback view.
#pragma once

class ICtrlBarOwner
{
public:
    virtual ~ICtrlBarOwner() = default;
    virtual int GetRate() const = 0;
    virtual void GetClipMarks(int *a, int *b) const = 0;
    virtual bool IsOpen() const = 0;
    // The main window fills the screen (the date is then shown in full).
    virtual bool IsMainMaximized() const = 0;
};
