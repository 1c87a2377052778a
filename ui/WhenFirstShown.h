#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

// Calls back once, the first time a component is on screen: it and every parent visible,
// the outermost in a window. A host may make an editor and never show it (JUCE's LV2
// helper does, at build time, to ask whether it resizes), and a wrapper may show its own
// window long after it took the editor in, so the component's own visibility says nothing.
class WhenFirstShown : private juce::ComponentMovementWatcher
{
public:
    WhenFirstShown (juce::Component& componentToWatch, std::function<void()> onFirstShown)
        : juce::ComponentMovementWatcher (&componentToWatch), callback (std::move (onFirstShown))
    {
    }

    bool hasHappened() const noexcept { return happened; }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { check(); }
    void componentVisibilityChanged() override { check(); }

    void check()
    {
        auto* watched = getComponent();

        if (happened || watched == nullptr || ! watched->isShowing())
            return;

        happened = true;
        callback();
    }

    std::function<void()> callback;
    bool happened = false;
};
