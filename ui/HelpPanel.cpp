/*
 * Shows context help for the control under the pointer. A JSON help document is parsed into
 * entries keyed by a dash-separated component path: at first the embedded one, later a dropped one
 * that is then watched for changes. setHoverRegions stores rectangles per key, and
 * resolveHoverRegions shifts them by their containers' positions. A 62 Hz timer reloads a changed
 * document, picks the entry under the pointer or a forced key, repaints title and text when they
 * change, and shows a value box for a matching slider or button. Clicks are taken only on opaque
 * pixels of the background picture.
 */
#include "ui/HelpPanel.h"

#include "ui/DroppedDocument.h"
#include "ui/ResourceRegistry.h"

#include "BinaryData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace
{
    // Also bounds fixedText's output. At 10 places even the largest double prints as about 321
    // characters, well inside its 512-byte buffer.
    constexpr int maximumPlaces = 10;

    // The built-in help, parsed at construction before any document is dropped.
    std::string embeddedDocument()
    {
        return std::string (BinaryData::help_json, (size_t) BinaryData::help_jsonSize);
    }

    // Each call makes a new typeface from the embedded font data.
    juce::Font hackRegular (float height, int styleFlags = juce::Font::plain)
    {
        const auto resource = getResource ("Hack-Regular.ttf");
        auto typeface = juce::Typeface::createSystemTypefaceFor (resource.data, (size_t) resource.size);
        return juce::Font (typeface).withHeight (height).withStyle (styleFlags);
    }

    // Numbers as they are, true and false as 1 and 0; anything else ends the reading.
    double toNumber (const nlohmann::json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1.0 : 0.0;

        if (value.is_number())
            return value.get<double>();

        // The throw is caught in parseHelp, which ends the reading there.
        throw std::invalid_argument ("not a number");
    }

    // Truncated toward zero; a document may not ask for more decimals than a value box shows.
    int toPlaces (const nlohmann::json& value)
    {
        // Example: 2.9 gives 2, -3 gives 0, 15 gives 10, and true gives 1.
        return (int) std::clamp (std::trunc (toNumber (value)), 0.0, (double) maximumPlaces);
    }

    bool toBool (const nlohmann::json& value)
    {
        // Only a JSON boolean is accepted: 1 or "true" throws.
        if (! value.is_boolean())
            throw std::invalid_argument ("not true or false");

        return value.get<bool>();
    }

    // "a-b" gives a and b; a trailing "-" adds no empty part, a leading one gives one.
    std::vector<std::string> cutAtDashes (const std::string& path)
    {
        std::vector<std::string> parts;

        // A path with no dash gives an empty list, which findComponentForEntry treats as one
        // direct child ID.
        if (path.find ('-') == std::string::npos)
            return parts;

        std::string::size_type start = 0;

        while (start < path.size())
        {
            // On the last part find returns npos, and the minimum turns it into the string's end.
            // Example: "x--y" gives "x", "", "y".
            const auto dash = std::min (path.find ('-', start), path.size());
            parts.push_back (path.substr (start, dash - start));
            start = dash + 1;
        }

        return parts;
    }

    juce::Component* findChildWithId (juce::Component& parent, const std::string& id)
    {
        // Only direct children are searched, and the first child with a matching ID wins.
        for (auto* child : parent.getChildren())
            if (child != nullptr && child->getComponentID().toStdString() == id)
                return child;

        return nullptr;
    }

    juce::String fixedText (double value, int places)
    {
        char buffer[512];
        std::snprintf (buffer, sizeof (buffer), "%.*f", places, value);
        return buffer;
    }
}

HelpPanel::HelpPanel (std::shared_ptr<InstanceStorage> storageToUse)
    : storage (std::move (storageToUse))
{
    // Parsed before the fonts and tooltips are made, because the tooltip font size and the list of
    // tooltip keys both come from the document.
    parseHelp (embeddedDocument());

    background = std::make_unique<juce::ImageComponent>();
    background->setComponentID ("Background");
    addAndMakeVisible (*background);

    // These boxes are never shown. Only their bounds are used, as the areas paintOverChildren
    // writes the title and text into.
    paramNameBox.setComponentID ("Param Name Box");
    textBox.setComponentID ("Text Box");
    addChildComponent (paramNameBox);
    addChildComponent (textBox);

    titleFont = hackRegular (15.0f);
    textFont = hackRegular (13.0f);
    subtextFont = hackRegular (11.0f, juce::Font::italic);
    // The same font object is handed to every tooltip, so applyTooltipFontSize changes them
    // through one height.
    tooltipFont = std::make_shared<juce::Font> (hackRegular (tooltipFontSize));

    // Without a "Default" entry the panel starts with no text.
    if (const auto it = entries.find ("Default"); it != entries.end())
    {
        shownText = it->second.text;
        shownSubtext = it->second.subtext;
        shownTitle = it->second.title;
    }

    // Tooltips are made once, for the embedded document's keys only.
    for (const auto& key : entryOrder)
    {
        auto tooltip = std::make_unique<ToolTip> (tooltipFont);
        tooltip->setComponentID (entries.at (key).tooltipId);
        addChildComponent (*tooltip);
        tooltips[key] = std::move (tooltip);
    }

    setComponentID ("Help Panel");

    // The panel itself decides where it takes clicks (hitTest): only on the box.
    setInterceptsMouseClicks (true, false);

    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);

    // The timer drives both the file watch and the hover tracking.
    startTimerHz (62);
}

HelpPanel::~HelpPanel()
{
    stopTimer();
}

void HelpPanel::parseHelp (std::string document)
{
    // The tooltips made in the constructor are not cleared; showValueText matches them to keys by
    // name.
    entries.clear();
    entryOrder.clear();

    try
    {
        // Invalid JSON, or a missing "Tool Tip Font Size", throws before any entry is made, which
        // leaves no entries at all.
        const auto json = nlohmann::json::parse (document);
        tooltipFontSize = (float) toNumber (json.at ("Tool Tip Font Size"));

        const auto& helpText = json.at ("Help Text");

        if (! helpText.is_object())
            throw std::invalid_argument ("Help Text is not an object");

        for (const auto& [key, value] : helpText.items())
        {
            // Created first, so that an entry that fails keeps what it got so far.
            auto& entry = entries[key];
            entryOrder.push_back (key);
            entry.tooltipId = key + " Tooltip";

            // "title" and "text" are required, and get throws if either is not a string.
            entry.title = value.at ("title").get<std::string>();
            entry.text = value.at ("text").get<std::string>();
            entry.componentPath = key;

            if (value.contains ("subtext"))     entry.subtext = value.at ("subtext").get<std::string>();
            if (value.contains ("units"))       entry.units = value.at ("units").get<std::string>();
            if (value.contains ("min_text"))    entry.minText = value.at ("min_text").get<std::string>();
            if (value.contains ("places"))      entry.places = toPlaces (value.at ("places"));
            if (value.contains ("behind"))      entry.behind = toBool (value.at ("behind"));
            // With vis_parent, the entry's visibility and region offset follow that component
            // instead of the key's own path.
            if (value.contains ("vis_parent"))  entry.visParent = value.at ("vis_parent").get<std::string>();

            if (! entry.visParent.empty())
                entry.componentPath = entry.visParent;

            entry.pathParts = cutAtDashes (entry.componentPath);
        }
    }
    catch (const std::exception&)
    {
        // Whatever was read before the failure stays; there is no fallback.
    }
}

void HelpPanel::setHoverRegions (const std::unordered_map<std::string, juce::Rectangle<int>>& regions)
{
    // The rectangles are stored as given. The flag lets resolveHoverRegions shift each set once.
    hoverRegions = regions;
    hoverRegionsDirty = true;
}

void HelpPanel::resolveHoverRegions()
{
    auto* parent = getParentComponent();

    // With no parent yet, the flag stays set and the next call retries.
    if (parent == nullptr || ! hoverRegionsDirty)
        return;

    // Cleared before the loop, so calling again without a new set does not shift the rectangles
    // twice.
    hoverRegionsDirty = false;

    for (auto& [name, region] : hoverRegions)
    {
        const auto entry = entries.find (name);

        // Unknown keys and dashless paths are left unchanged, as already in editor coordinates.
        if (entry == entries.end() || entry->second.pathParts.empty())
            continue;

        // A region given relative to a cart panel (or any other container) moves by the
        // container's position in the editor; the panel lies at the editor's origin.
        const auto& parts = entry->second.pathParts;
        auto* component = parent;
        juce::Point<int> offset;

        // The walk covers every part but the last, the control itself. Example: parts {a, b, c},
        // with a at (10, 0) and b at (5, 5) inside a, move the region by (15, 5). A missing child
        // stops the walk with the offset found so far.
        for (size_t i = 0; i + 1 < parts.size(); ++i)
        {
            auto* child = findChildWithId (*component, parts[i]);

            if (child == nullptr)
                break;

            offset += child->getPosition();
            component = child;
        }

        region += offset;
    }
}

bool HelpPanel::loadFromFiles (const juce::StringArray& files)
{
    // Without storage there is nowhere to keep the watched file, so the drop is refused.
    if (storage == nullptr)
        return false;

    auto document = DroppedDocument::read (files, "HELP");

    if (! document)
        return false;

    // Replaces any previously watched help file, so the timer follows the newest drop.
    storage->helpFile = std::move (document->watchedFile);
    parseHelp (std::move (document->text));
    // Existing tooltips take the new document's font size.
    applyTooltipFontSize();
    repaint();
    return true;
}

void HelpPanel::setForcedKey (std::string key)
{
    forcedKey = std::move (key);
}

void HelpPanel::clearForcedKey()
{
    forcedKey.clear();
}

juce::Component* HelpPanel::findComponentForEntry (juce::Component* parent, const HelpEntry& entry)
{
    // An entry that failed before its path was read names nothing (and must not match
    // some child that merely has no ID).
    if (parent == nullptr || entry.componentPath.empty())
        return nullptr;

    // A dashless path is a direct child of the editor. Its visibility is checked by the caller.
    if (entry.pathParts.empty())
        return findChildWithId (*parent, entry.componentPath);

    auto* component = parent;

    for (const auto& part : entry.pathParts)
    {
        component = findChildWithId (*component, part);

        // Each container along the path must be visible, so a control inside a hidden container
        // counts as absent.
        if (component == nullptr || ! component->isVisible())
            return nullptr;
    }

    return component;
}

void HelpPanel::timerCallback()
{
    // A hidden panel neither reloads its document nor tracks the pointer.
    if (! isVisible())
        return;

    if (auto* watched = storage != nullptr ? storage->helpFile.get() : nullptr)
    {
        // Text comes back only when the write time changed; the new parse replaces the entries.
        if (auto text = DroppedDocument::readIfChanged (*watched))
        {
            parseHelp (std::move (*text));
            applyTooltipFontSize();
            repaint();
        }
    }

    // Coordinates relative to the panel, which match the regions because the panel lies at the
    // editor's origin.
    updateHelp (getMouseXYRelative(), juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
}

void HelpPanel::updateHelp (juce::Point<int> pointer, bool mouseButtonDown)
{
    // While a button is down (a knob being dragged) the help stays with what was pressed.
    if (! mouseButtonDown && forcedKey.empty())
    {
        // When no region holds the pointer, "Default" is shown. While a button is held, the
        // previous key is kept instead.
        currentKey = "Default";

        // Entries are tried in document order. Example: A (behind) and then B both holding the
        // pointer give B; B before A stops at B.
        for (const auto& key : entryOrder)
        {
            const auto region = hoverRegions.find (key);

            if (region == hoverRegions.end() || ! region->second.contains (pointer))
                continue;

            const auto& entry = entries.at (key);
            const auto* component = findComponentForEntry (getParentComponent(), entry);

            if (component == nullptr || ! component->isVisible())
                continue;

            currentKey = key;

            // A region behind others yields to any other region that holds the pointer.
            if (! entry.behind)
                break;
        }
    }

    // A forced key wins even when no entry has it; the title and texts are then empty.
    if (! forcedKey.empty())
        currentKey = forcedKey;

    const auto found = entries.find (currentKey);
    const auto* entry = found != entries.end() ? &found->second : nullptr;
    const juce::String title = entry != nullptr ? entry->title : std::string();
    const juce::String text = entry != nullptr ? entry->text : std::string();
    const juce::String subtext = entry != nullptr ? entry->subtext : std::string();

    // Only the background area is repainted, and only on a change, not on every tick.
    if (title != shownTitle || text != shownText || subtext != shownSubtext)
    {
        shownTitle = title;
        shownText = text;
        shownSubtext = subtext;
        repaint (background->getBounds());
    }

    // Recomputed on each tick, so the box follows a knob while it is dragged.
    showValueText (entry != nullptr ? valueText (*entry) : juce::String());
}

juce::String HelpPanel::valueText (const HelpEntry& entry)
{
    auto* component = findComponentForEntry (getParentComponent(), entry);

    if (auto* slider = dynamic_cast<juce::Slider*> (component))
    {
        const auto value = slider->getValue();

        // Values that would print as the minimum show minText. Example: places 1 and minimum 0
        // give a threshold of 0.05, so 0.03 shows minText and 0.2 shows "0.2 " plus the units.
        if (! entry.minText.empty() && value < slider->getMinimum() + 0.5 * std::pow (10.0, -entry.places))
            return entry.minText;

        // The space is added even when units is empty.
        return fixedText (value, entry.places) + " " + entry.units;
    }

    // For a button the box shows only its toggle state. Any other component gets no box.
    if (auto* button = dynamic_cast<juce::Button*> (component))
        return button->getToggleState() ? "On" : "Off";

    return {};
}

void HelpPanel::showValueText (const juce::String& text)
{
    // A key that only a later document brings has no box: its value is not shown.
    const auto current = tooltips.find (currentKey);

    if (text.isNotEmpty() && current != tooltips.end())
    {
        current->second->setText (text);
        current->second->setVisible (true);
    }

    // Every box but the current key's is hidden, so at most one stays visible.
    for (auto& [key, tooltip] : tooltips)
        if (key != currentKey && tooltip->isVisible())
            tooltip->setVisible (false);
}

void HelpPanel::applyTooltipFontSize()
{
    // Changes the object shared by all tooltips; each is then repainted to pick it up.
    tooltipFont->setHeight (tooltipFontSize);

    for (auto& [key, tooltip] : tooltips)
        tooltip->repaint();
}

bool HelpPanel::hitTest (int x, int y)
{
    // An override would otherwise bypass setInterceptsMouseClicks.
    bool takesClicks = false, childrenTakeClicks = false;
    getInterceptsMouseClicks (takesClicks, childrenTakeClicks);

    if (! takesClicks || background == nullptr || ! background->isVisible() || ! background->getBounds().contains (x, y))
        return false;

    const auto image = background->getImage();

    // Where the picture is drawn inside its component, as the image component draws it.
    const auto drawn = background->getImagePlacement().appliedTo (image.getBounds().toFloat(),
                                                                  background->getLocalBounds().toFloat());
    const auto local = juce::Point<float> ((float) x, (float) y) - background->getPosition().toFloat();

    if (! drawn.contains (local))
        return false;

    const auto pixel = (local - drawn.getPosition()) * juce::Point<float> ((float) image.getWidth() / drawn.getWidth(),
                                                                           (float) image.getHeight() / drawn.getHeight());
    // The clamp keeps rounding at the right or bottom edge inside the picture. A transparent pixel
    // lets the click pass to whatever lies behind.
    return image.getPixelAt (juce::jlimit (0, image.getWidth() - 1, (int) pixel.x),
                             juce::jlimit (0, image.getHeight() - 1, (int) pixel.y)).getAlpha() > 0;
}

void HelpPanel::paintOverChildren (juce::Graphics& g)
{
    g.setFont (titleFont);
    g.setColour (juce::Colour (5, 5, 5));
    // The title is one left-justified line, clipped to the name box.
    g.drawText (shownTitle, paramNameBox.getBounds(), juce::Justification::left, true);

    const auto box = textBox.getBounds().toFloat();
    float textHeight = 0.0f;

    if (shownText.isNotEmpty())
    {
        g.setColour (juce::Colour (29, 27, 33));
        juce::GlyphArrangement text;
        text.addJustifiedText (textFont, shownText, box.getX(), box.getY(), box.getWidth(), juce::Justification::left, 0.0f);
        text.draw (g);
        // The text block's height, truncated, places the subtext 13 pixels below it. Example: a
        // height of 41.6 puts the subtext's top at the box's y plus 54.
        textHeight = std::trunc (text.getBoundingBox (0, -1, true).getHeight());
    }

    if (shownSubtext.isNotEmpty())
    {
        g.setColour (juce::Colour (55, 55, 55));
        juce::GlyphArrangement subtext;
        subtext.addJustifiedText (subtextFont, shownSubtext, box.getX(), box.getY() + textHeight + 13.0f, box.getWidth(),
                                  juce::Justification::left, 0.0f);
        subtext.draw (g);
    }
}
