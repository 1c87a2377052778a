/*
 * Implements the shared drawing kit. Text uses only the two font files read by loadFonts into
 * file-level typeface pointers that mono and monoBold read, so loadFonts must run before any text
 * is measured or drawn. paintImage gives every picture a fresh transparent image and passes it to
 * the writer once drawing ends. The higher helpers build on the lower ones: drawName uses
 * splitName and fitFont, the text helpers end in drawText, and drawKey uses drawGlow. Randomness
 * comes only from the seeded Noise source, so speckle patterns repeat exactly.
 */
#include "SkinStyle.h"

namespace Skin
{
namespace
{
    juce::Typeface::Ptr regularFace, boldFace;

    // A font that cannot be read ends the whole tool with exit code 1, so no picture is ever
    // painted with a substitute face.
    juce::Typeface::Ptr loadFace (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
        {
            std::fprintf (stderr, "skin-painter: cannot read %s\n", file.getFullPathName().toRawUTF8());
            std::exit (1);
        }

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
}

// Indices 0 and 1 map to palette colours; every other index, negative ones included, gets the
// third slot's colour.
juce::Colour slotColour (int slotIndex)
{
    switch (slotIndex)
    {
        case 0:  return Colours::amber;
        case 1:  return Colours::teal;
        default: return juce::Colour (0xffff5fa2);
    }
}

juce::String slotNumeral (int slotIndex)
{
    return juce::StringArray ({ "I", "II", "III" })[slotIndex];
}

void loadFonts (const juce::File& fontFolder)
{
    regularFace = loadFace (fontFolder.getChildFile ("Hack-Regular.ttf"));
    boldFace = loadFace (fontFolder.getChildFile ("Hack-Bold.ttf"));
}

juce::Font mono (float height)     { return juce::Font (regularFace).withHeight (height); }
juce::Font monoBold (float height) { return juce::Font (boldFace).withHeight (height); }

juce::Image makeImage (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

// The Graphics lives in its own block so it is destroyed, and all drawing finished, before the
// writer encodes the image.
void paintImage (const ImageWriter& write, const juce::String& fileName, int width, int height,
                 const std::function<void (juce::Graphics&)>& painter)
{
    auto image = makeImage (width, height);
    {
        juce::Graphics g (image);
        painter (g);
    }
    write (fileName, image);
}

// The shadow copy is drawn first, one pixel lower in 70% black, so the coloured text covers all of
// it but its lower edge.
void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                   juce::Colour colour, juce::Justification just)
{
    drawText (g, text, area.translated (0.0f, 1.0f), monoBold (height), juce::Colours::black.withAlpha (0.7f), just);
    drawText (g, text, area, monoBold (height), colour, just);
}

// Steps down from maxHeight by 0.5 and returns the first height whose string width fits, so
// maxHeight 12 tries 12, 11.5, 11 and so on. If nothing above 4 fits, a 4-high font is returned
// even if the text is still wider than the width.
juce::Font fitFont (const juce::String& text, float maxHeight, float width, bool bold)
{
    for (auto h = maxHeight; h > 4.0f; h -= 0.5f)
    {
        auto f = bold ? monoBold (h) : mono (h);

        if (f.getStringWidthFloat (text) <= width)
            return f;
    }

    return bold ? monoBold (4.0f) : mono (4.0f);
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               const juce::Font& font, juce::Colour colour, juce::Justification just)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, just, false);
}

// Tries every cut between words and keeps the one whose longer half has the fewest characters;
// ties keep the earliest cut. For "BIG RED DOG" both cuts give a longer half of 7 characters, so
// the result is "BIG" and "RED DOG".
juce::StringArray splitName (const juce::String& name)
{
    auto words = juce::StringArray::fromTokens (name, " ", "");

    if (words.size() < 2)
        return words;

    auto best = 1;
    auto bestLongest = name.length();

    for (int cut = 1; cut < words.size(); ++cut)
    {
        const auto first = words.joinIntoString (" ", 0, cut);
        const auto second = words.joinIntoString (" ", cut);
        const auto longest = juce::jmax (first.length(), second.length());

        if (longest < bestLongest)
        {
            best = cut;
            bestLongest = longest;
        }
    }

    return { words.joinIntoString (" ", 0, best), words.joinIntoString (" ", best) };
}

// Two lines are used only when allowed, the name has two or more words, the one-line font had to
// shrink below 85% of maxHeight, and two lines at that one-line height fit the area. Example:
// maxHeight 12, area height 30, one-line fit 9: 9 is below 10.2 and 18 is within 30, so the name
// splits.
void drawName (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
               float maxHeight, juce::Colour colour, bool allowTwoLines)
{
    const auto single = fitFont (name, maxHeight, area.getWidth(), true);
    const auto lines = splitName (name);

    if (! allowTwoLines || lines.size() < 2 || single.getHeight() >= maxHeight * 0.85f
        || single.getHeight() * 2.0f > area.getHeight())
    {
        drawText (g, name, area, single, colour);
        return;
    }

    const auto longest = lines[0].length() >= lines[1].length() ? lines[0] : lines[1];
    // The longer half decides one font for both lines, capped at half the area height so the pair
    // fits vertically.
    auto font = fitFont (longest, juce::jmin (maxHeight, area.getHeight() * 0.5f), area.getWidth(), true);
    const auto lineHeight = font.getHeight() * 0.95f;
    // Starting one line height above the centre places the two lines symmetrically about the
    // area's centre.
    auto top = area.getCentreY() - lineHeight;

    for (const auto& line : lines)
    {
        drawText (g, line, { area.getX(), top, area.getWidth(), lineHeight }, font, colour);
        top += lineHeight;
    }
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    const auto r = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setGradientFill ({ Colours::edge.brighter (0.6f), r.getTopLeft(), Colours::ink, r.getBottomRight(), false });
    g.fillEllipse (r);
    g.setColour (Colours::ink.withAlpha (0.8f));
    g.drawEllipse (r, 0.8f);
    g.drawLine (centre.x - radius * 0.6f, centre.y + radius * 0.6f, centre.x + radius * 0.6f, centre.y - radius * 0.6f, 1.0f);
}

// Base fill, then a dark gradient from the top edge that fades out within 8 px or 40% of the
// height, whichever is less, then a faint light outer rim and a dark inner rim, so the area looks
// sunk in.
void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setGradientFill ({ juce::Colours::black.withAlpha (0.55f), area.getX(), area.getY(),
                         juce::Colours::transparentBlack, area.getX(), area.getY() + juce::jmin (8.0f, area.getHeight() * 0.4f), false });
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawRoundedRectangle (area.expanded (0.5f), corner + 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

// Lines rise at 45 degrees from the bottom edge; starting one area height to the left lets the
// first lines still reach the lower left corner, and the clip trims what spills out. The saved
// state keeps the clip from outliving the call.
void drawHatch (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float spacing, float thickness)
{
    juce::Graphics::ScopedSaveState save (g);
    g.reduceClipRegion (area.toNearestInt());
    g.setColour (colour);

    for (auto x = area.getX() - area.getHeight(); x < area.getRight(); x += spacing)
        g.drawLine (x, area.getBottom(), x + area.getHeight(), area.getY(), thickness);
}

// Each dot takes three noise values: x, y and an alpha factor from 0.3 to 1.0 applied on top of
// the colour's own alpha.
void drawSpeckle (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, int count, juce::uint32 seed)
{
    Noise noise (seed);

    for (int i = 0; i < count; ++i)
    {
        const auto x = area.getX() + noise.next() * (float) area.getWidth();
        const auto y = area.getY() + noise.next() * (float) area.getHeight();
        g.setColour (colour.withMultipliedAlpha (0.3f + 0.7f * noise.next()));
        g.fillRect (juce::Rectangle<float> (x, y, 1.0f, 1.0f));
    }
}

// Six layers go from widest and faintest to tightest and strongest: i = 6 expands by the full
// spread at alpha factor 0.02, i = 1 by a sixth of it at about 0.2. The area itself is never
// filled, so callers paint their shape over the glow.
void drawGlow (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour, float spread)
{
    const int steps = 6;

    for (int i = steps; i > 0; --i)
    {
        const auto t = (float) i / (float) steps;
        g.setColour (colour.withMultipliedAlpha ((1.0f - t) * 0.22f + 0.02f));
        g.fillRoundedRectangle (area.expanded (spread * t), corner + spread * t);
    }
}

// Each step paints over the previous one: drop shadow, optional glow, gradient cap, a top
// highlight line inset by the corner radius, then the outline.
void drawKey (juce::Graphics& g, juce::Rectangle<float> area, bool lit, juce::Colour accent, float corner)
{
    // Shadow under the cap.
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (area.translated (0.0f, 1.5f), corner);

    if (lit)
        drawGlow (g, area, corner, accent, 2.0f);

    const auto top = lit ? juce::Colour (0xff3d3b47).interpolatedWith (accent, 0.18f) : juce::Colour (0xff3a3944);
    const auto bottom = lit ? juce::Colour (0xff201f27).interpolatedWith (accent, 0.10f) : juce::Colour (0xff1c1b22);
    g.setGradientFill ({ top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false });
    g.fillRoundedRectangle (area, corner);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.22f : 0.12f));
    g.drawLine (area.getX() + corner, area.getY() + 0.75f, area.getRight() - corner, area.getY() + 0.75f, 1.0f);
    g.setColour (lit ? accent.withAlpha (0.9f) : Colours::ink);
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

// One xorshift step with shifts 13, 17 and 5. The top 24 bits of the state divided by 2^24 give a
// value in [0, 1). A zero state would stay zero for ever, which is why the constructor replaces a
// zero seed.
float Noise::next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (float) (state >> 8) / 16777216.0f;
}
}
