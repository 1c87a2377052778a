#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Shared palette, fonts and drawing helpers of the skin painter. Everything here is
// deterministic: no system fonts, no clocks, a fixed-seed noise source.
namespace Skin
{
    namespace Colours
    {
        const juce::Colour body       { 0xff1b1a21 };
        const juce::Colour bodyDark   { 0xff121116 };
        const juce::Colour well       { 0xff0c0b10 };
        const juce::Colour panel      { 0xff24232b };
        const juce::Colour panelHi    { 0xff34333d };
        const juce::Colour edge       { 0xff4a4856 };
        const juce::Colour ink        { 0xff07070a };
        const juce::Colour textDim    { 0xff8d8a9c };
        const juce::Colour textBright { 0xffeceaf4 };
        const juce::Colour yellow     { 0xfffdf853 };
        const juce::Colour teal       { 0xff4deecf };
        const juce::Colour coral      { 0xfff3494e };
        const juce::Colour amber      { 0xffffb23f };
        const juce::Colour paper      { 0xffe7e1cd };
    }

    // Slot I, II, III.
    juce::Colour slotColour (int slotIndex);
    juce::String slotNumeral (int slotIndex);

    juce::Font mono (float height);
    juce::Font monoBold (float height);
    void loadFonts (const juce::File& fontFolder);

    juce::Image makeImage (int width, int height);

    using ImageWriter = std::function<void (const juce::String& fileName, const juce::Image&)>;

    // Paints a new transparent image of the given size and hands it to the writer.
    void paintImage (const ImageWriter& write, const juce::String& fileName, int width, int height,
                     const std::function<void (juce::Graphics&)>& painter);

    // Largest height up to maxHeight at which the text fits the width.
    juce::Font fitFont (const juce::String& text, float maxHeight, float width, bool bold);

    void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   const juce::Font& font, juce::Colour colour,
                   juce::Justification just = juce::Justification::centred);

    // Bold text with a dark shadow line under it, as if stamped into the panel.
    void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                       juce::Colour colour, juce::Justification just = juce::Justification::centred);

    // Splits a display name into at most two lines of roughly equal length.
    juce::StringArray splitName (const juce::String& name);

    // Draws one or two lines of the name fitted into the area.
    void drawName (juce::Graphics& g, const juce::String& name, juce::Rectangle<float> area,
                   float maxHeight, juce::Colour colour, bool allowTwoLines);

    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius);
    void drawRecess (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill);
    void drawHatch (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float spacing, float thickness);
    void drawSpeckle (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, int count, juce::uint32 seed);
    void drawGlow (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour colour, float spread);

    // A square key cap; lit keys glow in the accent colour.
    void drawKey (juce::Graphics& g, juce::Rectangle<float> area, bool lit, juce::Colour accent, float corner = 4.0f);

    // A small deterministic pseudo-random source (xorshift).
    struct Noise
    {
        explicit Noise (juce::uint32 seed) : state (seed == 0 ? 0x9e3779b9u : seed) {}
        float next();
        juce::uint32 state;
    };

    // Rotary angles of the main knobs and the cart macro arcs: 0 rad points up, clockwise.
    constexpr float knobStartAngle = -juce::MathConstants<float>::pi * 0.75f;
    constexpr float knobEndAngle = juce::MathConstants<float>::pi * 0.75f;
}
