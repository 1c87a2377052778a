#pragma once

#include "engine/InstanceStorage.h"
#include "util/Signals.h"
#include "ui/ToolTip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// One entry of a HELP document.
struct HelpEntry
{
    // The key followed by " Tooltip": the component ID of the entry's value box.
    std::string tooltipId;
    std::string title;

    // "vis_parent" when given, else the key; cut at every "-" into pathParts (empty
    // when there is no "-").
    std::string componentPath;
    std::vector<std::string> pathParts;

    std::string text;
    std::string subtext;
    std::string units;
    std::string minText;
    int places = 2;
    bool behind = false;
    std::string visParent;
};

// The editor's context help: a transparent overlay that, while shown, follows the mouse
// pointer through the skin's hover regions and explains the component under it in a
// box at the lower left, with a value box beside a main knob. The opaque box takes the
// clicks and wheel turns that land on it, so that nothing it hides (the lower half of the
// preset list, the cart picker) reacts to them; everywhere else the pointer reaches the
// editor beneath. A HELP document dropped onto the editor replaces the embedded one and
// is watched while the panel is shown.
class HelpPanel : public juce::Component,
                  public juce::Timer,
                  public Signals::Trackable
{
public:
    explicit HelpPanel (std::shared_ptr<InstanceStorage> storage);
    ~HelpPanel() override;

    // Replaces the entries and the value boxes' font size. A document that fails part-way
    // keeps the entries read before the failure.
    void parseHelp (std::string document);

    // The layout's hover regions, in the coordinates of whatever each is relative to;
    // resolveHoverRegions moves them into the panel's once the editor is laid out.
    void setHoverRegions (const std::unordered_map<std::string, juce::Rectangle<int>>& regions);
    void resolveHoverRegions();

    // True when the first file is a HELP document; it is then in force and watched.
    bool loadFromFiles (const juce::StringArray& files);

    // The cart picker forces the help of the tile under the pointer.
    void setForcedKey (std::string key);
    void clearForcedKey();

    // The visible component that the entry describes, searched from the given parent
    // (the editor); null when it is missing or hidden.
    static juce::Component* findComponentForEntry (juce::Component* parent, const HelpEntry& entry);

    void timerCallback() override;

    // One tick's help search and display for a pointer position in the panel's
    // coordinates; the timer passes the real pointer and mouse buttons.
    void updateHelp (juce::Point<int> pointer, bool mouseButtonDown);

    void paintOverChildren (juce::Graphics&) override;

    // True only over the box where its picture is drawn (not where it is transparent): a
    // wheel turn there goes up to the editor, which scrolls nothing.
    bool hitTest (int x, int y) override;

    std::shared_ptr<InstanceStorage> storage;
    juce::Font titleFont;
    juce::Font textFont;
    juce::Font subtextFont;
    std::shared_ptr<juce::Font> tooltipFont;
    float tooltipFontSize = 12.0f;
    juce::String shownText;
    juce::String shownSubtext;
    juce::String shownTitle;
    std::unique_ptr<juce::ImageComponent> background;
    std::unordered_map<std::string, HelpEntry> entries;
    std::unordered_map<std::string, juce::Rectangle<int>> hoverRegions;
    bool hoverRegionsDirty = false;
    juce::Component textBox;
    juce::Component paramNameBox;
    std::string currentKey;
    std::string forcedKey;
    std::unordered_map<std::string, std::unique_ptr<ToolTip>> tooltips;

    // The keys of entries in ascending order: the order of the pointer search, so that
    // which of several overlapping regions wins does not depend on hashing.
    std::vector<std::string> entryOrder;

private:
    void applyTooltipFontSize();
    juce::String valueText (const HelpEntry& entry);
    void showValueText (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpPanel)
};
