#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

// Calls back once, after the first time a component is on screen: it and every parent
// visible, the outermost on the desktop. A host may make an editor and never show it
// (JUCE's LV2 helper does, at build time, to ask whether it resizes), and a wrapper may
// show its own window long after it took the editor in, so the component's own visibility
// says nothing.
//
// Only the components' own flags are read, never the window system: these changes come
// inside the host's calls that embed the window, and a question to the X server there
// (juce::Component::isShowing asks whether the window is minimised) reads the window's
// first events off the connection where the library's loop no longer sees them, and the
// window may stay unpainted. The call itself comes from the message loop, after the
// host's call has returned.
class WhenFirstShown : private juce::ComponentListener,
                       private juce::AsyncUpdater
{
public:
    WhenFirstShown (juce::Component& componentToWatch, std::function<void()> onFirstShown)
        : component (componentToWatch), callback (std::move (onFirstShown))
    {
        watchTheChain();
    }

    ~WhenFirstShown() override
    {
        cancelPendingUpdate();
        stopWatching();
    }

private:
    void componentVisibilityChanged (juce::Component&) override { check(); }

    void componentParentHierarchyChanged (juce::Component&) override
    {
        if (! happened)
            watchTheChain();

        check();
    }

    void check()
    {
        if (happened)
            return;

        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
            if (! c->isVisible())
                return;

        if (! component.getTopLevelComponent()->isOnDesktop())
            return;

        happened = true;
        stopWatching();
        triggerAsyncUpdate();
    }

    void handleAsyncUpdate() override { callback(); }

    void watchTheChain()
    {
        stopWatching();

        for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener (this);
            watched.emplace_back (c);
        }
    }

    void stopWatching()
    {
        for (auto& c : watched)
            if (c != nullptr)
                c->removeComponentListener (this);

        watched.clear();
    }

    juce::Component& component;
    std::function<void()> callback;
    std::vector<juce::Component::SafePointer<juce::Component>> watched;
    bool happened = false;
};
