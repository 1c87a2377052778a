/*
 * Turns a LAYOUT JSON document into maps of bounds, hit boxes, hover regions, asset roles and
 * integer constants, each keyed by full component name, then applies them to a component tree by
 * walking child component IDs. parse tries the given document and, when it fails, the embedded
 * one. parseDocument clears the maps before reading and again on any exception, so a failed
 * document leaves nothing half-read. applyTo sets each child's bounds, draw offset and images
 * according to its type, then recurses with the child's full name as prefix, while a 62 ms timer
 * reparses the watched file whenever it has changed.
 */
#include "ui/Layout.h"

#include "ui/DroppedDocument.h"
#include "ui/DynamicallyDrawnKnob.h"
#include "ui/GrelkImageButton.h"
#include "ui/ResourceRegistry.h"
#include "ui/TextureKnob.h"

#include "BinaryData.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace
{
    // Each filmstrip is taken as this many frames stacked vertically: a strip 4550 pixels tall
    // gives 50-pixel frames.
    constexpr int filmstripFrames = 91;

    // Bounds of a window size that a skin may ask the host for.
    constexpr int minimumUiSize = 100;
    // Checked against UI WIDTH and UI HEIGHT; a value outside 100..4000 fails the whole document.
    constexpr int maximumUiSize = 4000;

    // Deeper nesting of "children" fails the document instead of exhausting the stack.
    constexpr int maximumDepth = 64;

    // parseDocument catches this together with the JSON library's parse and lookup errors and
    // std::out_of_range, all as std::exception.
    struct LayoutError : public std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    std::string embeddedDocument()
    {
        // The size is passed explicitly, so the copy does not depend on a terminating zero byte.
        return std::string (BinaryData::layout_json, (size_t) BinaryData::layout_jsonSize);
    }

    // Integral values as they are, fractions truncated toward zero, booleans as 0 and 1;
    // anything else, or a value outside the int range, fails the document.
    int toInt (const nlohmann::json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;

        // Non-negative integers are held as unsigned, and is_number_integer is true for them too,
        // so this test must come first; 3000000000 passes it but fails the range check and is
        // thrown.
        if (value.is_number_unsigned())
        {
            const auto v = value.get<std::uint64_t>();

            if (v <= (std::uint64_t) std::numeric_limits<int>::max())
                return (int) v;
        }
        else if (value.is_number_integer())
        {
            const auto v = value.get<std::int64_t>();

            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                return (int) v;
        }
        else if (value.is_number_float())
        {
            // -2.7 becomes -2; NaN and infinities fail both comparisons and are thrown.
            const auto v = std::trunc (value.get<double>());

            if (v >= (double) std::numeric_limits<int>::min() && v <= (double) std::numeric_limits<int>::max())
                return (int) v;
        }

        throw LayoutError ("not an int");
    }

    juce::Rectangle<int> toRectangle (const nlohmann::json& value)
    {
        if (! value.is_object())
            throw LayoutError ("not a rectangle");

        // A missing x, y, w or h makes at() throw, which fails the document.
        return { toInt (value.at ("x")), toInt (value.at ("y")), toInt (value.at ("w")), toInt (value.at ("h")) };
    }

    const nlohmann::json& objectMember (const nlohmann::json& parent, const char* name)
    {
        const auto& member = parent.at (name);

        if (! member.is_object())
            throw LayoutError ("not an object");

        return member;
    }

    bool encloses (juce::Rectangle<int> outer, juce::Rectangle<int> inner)
    {
        using Wide = juce::int64;
        // Right and bottom edges are summed in 64 bits so that x + w near the int limit cannot
        // overflow. Equal rectangles enclose each other.
        return outer.getX() <= inner.getX() && outer.getY() <= inner.getY()
            && (Wide) outer.getX() + outer.getWidth() >= (Wide) inner.getX() + inner.getWidth()
            && (Wide) outer.getY() + outer.getHeight() >= (Wide) inner.getY() + inner.getHeight();
    }

    // Null when the registry does not hold the file.
    juce::Image decodeAsset (const std::string& fileName)
    {
        if (! hasResource (fileName))
            return {};

        const auto resource = getResource (fileName);
        return juce::ImageCache::getFromMemory (resource.data, resource.size);
    }

    std::string roleFile (const std::unordered_map<std::string, std::string>& roles, const std::string& role)
    {
        const auto it = roles.find (role);
        // A role that the component's assets lack gives an empty file name.
        return it != roles.end() ? it->second : std::string();
    }
}

Layout::Layout (std::shared_ptr<InstanceStorage> storageToUse)
    : storage (std::move (storageToUse))
{
    // Parsing here means the maps hold a usable skin before any document is dropped.
    parse (embeddedDocument());
    startTimer (62);
}

Layout::~Layout()
{
    // Stops polling before the members that timerCallback reads are destroyed.
    stopTimer();
}

std::string Layout::joinNames (std::string parent, std::string child)
{
    return parent + "-" + child;
}

void Layout::clearMaps()
{
    // uiWidth and uiHeight are left alone: they change only when a document parses in full.
    bounds.clear();
    hitboxes.clear();
    hoverRegions.clear();
    assets.clear();
    constants.clear();
}

void Layout::parse (std::string document)
{
    // The embedded document gets no further fallback: a broken one must not recurse.
    if (! parseDocument (document))
    {
        // The result is ignored: if the embedded document fails too, the maps stay empty and
        // getConstant returns 0 for every name.
        parseDocument (embeddedDocument());
        changed.emit();
    }

    changed.emit();
}

bool Layout::parseDocument (const std::string& document)
{
    // Clearing first keeps entries of the previous document out of this one.
    clearMaps();

    try
    {
        const auto json = nlohmann::json::parse (document);

        // Constants must be an object and every value must convert with toInt; one bad value fails
        // the document.
        for (const auto& [name, value] : objectMember (json, "Constants").items())
            constants[name] = toInt (value);

        // at() throws when a required constant is missing; UI BORING HEIGHT only has to exist.
        const auto width = constants.at ("UI WIDTH");
        const auto height = constants.at ("UI HEIGHT");
        constants.at ("UI BORING HEIGHT");

        if (width < minimumUiSize || width > maximumUiSize || height < minimumUiSize || height > maximumUiSize)
            throw LayoutError ("window size out of range");

        // Components are optional: a document with only Constants applies no bounds or images.
        if (json.contains ("Components"))
        {
            for (const auto& [name, entry] : objectMember (json, "Components").items())
            {
                parseComponent (name, entry, 0);

                // Stored as "<name> handle offset", this overwrites a Constants entry of the same
                // name.
                if (entry.is_object() && entry.contains ("handle offset"))
                    constants[name + " handle offset"] = toInt (entry.at ("handle offset"));
            }
        }

        uiWidth = width;
        uiHeight = height;
        return true;
    }
    catch (const std::exception&)
    {
        // Discards whatever was inserted before the throw, constants included.
        clearMaps();
        return false;
    }
}

void Layout::parseComponent (std::string name, const nlohmann::json& entry, int depth)
{
    // Non-object entries are skipped; so is a name that already has bounds, since joinNames does
    // not escape "-": a top-level "A-B" and child "B" of "A" share a key, and the first one read
    // with bounds wins.
    if (! entry.is_object() || bounds.count (name) != 0)
        return;

    // Top-level components are at depth 0, so a component 65 levels below the top fails the
    // document.
    if (depth > maximumDepth)
        throw LayoutError ("nested too deeply");

    const auto hasBounds = entry.contains ("bounds");

    if (hasBounds)
        bounds[name] = toRectangle (entry.at ("bounds"));

    // Hit box and hover region default to the bounds; an entry with neither bounds nor its own
    // rectangle gets no entry in that map.
    if (entry.contains ("hitbox"))
        hitboxes[name] = toRectangle (entry.at ("hitbox"));
    else if (hasBounds)
        hitboxes[name] = bounds[name];

    if (entry.contains ("hover"))
        hoverRegions[name] = toRectangle (entry.at ("hover"));
    else if (hasBounds)
        hoverRegions[name] = bounds[name];

    if (entry.contains ("assets"))
    {
        for (const auto& [role, fileName] : objectMember (entry, "assets").items())
        {
            if (! fileName.is_string())
                throw LayoutError ("asset file name is not a string");

            assets[name][role] = fileName.get<std::string>();
        }
    }

    // Children are read even when their parent has no bounds.
    if (entry.contains ("children"))
        for (const auto& [childName, childEntry] : objectMember (entry, "children").items())
            parseComponent (joinNames (name, childName), childEntry, depth + 1);
}

void Layout::applyTo (juce::Component* root, bool setRootSize, std::string prefix)
{
    if (root == nullptr)
        return;

    // Recursive calls pass false, so only the root is given the window size.
    if (setRootSize)
        root->setSize (uiWidth, uiHeight);

    for (int i = 0; i < root->getNumChildComponents(); ++i)
    {
        auto* child = root->getChildComponent (i);

        if (child == nullptr)
            continue;

        auto id = child->getComponentID().toStdString();

        // A nested child's ID is looked up under its parent's full name, so the component tree
        // must nest as the document does.
        if (! prefix.empty())
            id = joinNames (prefix, id);

        // A child without an entry keeps its current bounds, and its hit box then equals them.
        const auto b = bounds.count (id) != 0 ? bounds.at (id) : child->getBounds();
        const auto h = hitboxes.count (id) != 0 ? hitboxes.at (id) : b;

        // A hit box around the bounds enlarges the component; the picture stays at the bounds.
        juce::Point<int> offset;

        // With bounds (10,10,40,40) and hit box (5,5,50,50) the component takes the hit box and
        // offset becomes (5,5), so its picture is still drawn at the bounds. A hit box that does
        // not enclose the bounds is ignored for sizing and the offset stays (0,0).
        if (encloses (h, b))
        {
            child->setBounds (h);
            offset = { b.getX() - h.getX(), b.getY() - h.getY() };
        }
        else
        {
            child->setBounds (b);
        }

        const auto assetsIt = assets.find (id);
        const auto* roles = assetsIt != assets.end() ? &assetsIt->second : nullptr;

        if (auto* textureKnob = dynamic_cast<TextureKnob*> (child))
        {
            textureKnob->drawOffset = offset;

            if (roles != nullptr)
            {
                const auto image = decodeAsset (roleFile (*roles, "filmstrip"));

                if (image.isValid())
                {
                    textureKnob->filmstrip = image;
                    textureKnob->frameCount = filmstripFrames;
                    textureKnob->frameWidth = image.getWidth();
                    // Integer division: rows left over below the last whole frame are never shown.
                    textureKnob->frameHeight = image.getHeight() / filmstripFrames;
                    textureKnob->repaint();
                }
            }
        }
        else if (auto* knob = dynamic_cast<DynamicallyDrawnKnob*> (child))
        {
            knob->drawOffset = offset;
        }
        else if (auto* button = dynamic_cast<GrelkImageButton*> (child))
        {
            // The button gets the hit box as given, in the parent's coordinates, whether or not
            // the component was enlarged to it.
            button->setHitbox (h.getX(), h.getY(), h.getWidth(), h.getHeight());

            if (roles != nullptr)
            {
                const auto unset = decodeAsset (roleFile (*roles, "unset"));
                const auto set = decodeAsset (roleFile (*roles, "set"));
                auto over = decodeAsset (roleFile (*roles, "over"));

                // Without a hover picture the resting one is shown on hover.
                if (! over.isValid())
                    over = unset;

                // Without its resting picture the button would vanish: keep what it has.
                if (unset.isValid())
                {
                    const auto noTint = juce::Colours::transparentWhite;
                    button->setImages (true, false, true,
                                       unset, 1.0f, noTint,
                                       over, 1.0f, noTint,
                                       set, 1.0f, noTint,
                                       0.0f);
                }
            }
        }
        else if (auto* imageComponent = dynamic_cast<juce::ImageComponent*> (child))
        {
            if (roles != nullptr)
            {
                const auto image = decodeAsset (roleFile (*roles, "image"));

                if (image.isValid())
                    imageComponent->setImage (image);
            }
        }

        // Every child with children is descended into, even one without an entry of its own.
        if (child->getNumChildComponents() > 0)
            applyTo (child, false, id);
    }
}

bool Layout::loadFromFiles (const juce::StringArray& files)
{
    // Without storage there is nowhere to keep the watched file.
    if (storage == nullptr)
        return false;

    auto document = DroppedDocument::read (files, "LAYOUT");

    if (! document)
        return false;

    // A LAYOUT document that then fails to parse still returns true and stays watched, while the
    // embedded skin is in force.
    storage->layoutFile = std::move (document->watchedFile);
    parse (std::move (document->text));
    return true;
}

int Layout::getConstant (std::string name)
{
    const auto it = constants.find (name);
    return it != constants.end() ? it->second : 0;
}

void Layout::timerCallback()
{
    // Storage may be null, and nothing is watched until a document has been dropped.
    auto* watched = storage != nullptr ? storage->layoutFile.get() : nullptr;

    if (watched == nullptr)
        return;

    // Reparses only when readIfChanged yields text.
    if (auto text = DroppedDocument::readIfChanged (*watched))
        parse (std::move (*text));
}
