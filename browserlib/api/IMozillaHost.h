#pragma once

class IHtmlControlNavigationListener;

// The host of the hosted browser frame: hears when it comes and goes.
class IMozillaHost {
public:
    IHtmlControlNavigationListener* m_NavigationListener = nullptr;

    virtual bool OnInit() = 0;
    virtual bool OnExit() = 0;
    // The hosted frame is about to close while it still has its place, size
    // and zoom (its page has agreed, or nobody asked it).
    virtual void OnClosing() {}
    // The user closed the hosted frame and its pages agreed; it is hidden.
    // true: the host quits and destroys the frame once it is done with it;
    // false: the frame goes now.
    virtual bool OnCloseAsked() { return false; }
    // The hosted frame's renderer ended while the host closes.
    virtual void OnRendererEnded() {}

protected:
    ~IMozillaHost() = default;
};

// The host used where none is known: does nothing, listens to nothing.
class ZeroHost : public IMozillaHost {
public:
    bool OnInit() override { return true; }
    bool OnExit() override { return true; }
    static ZeroHost* Get();
};
