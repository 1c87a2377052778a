/*
 * Paints the slot panel pictures and the routing button pictures, handing each finished image to
 * the caller's writer under a fixed file name. paintSlotPanelImages draws a background for each of
 * the three slots, an empty-slot panel for slots 2 and 3, the overlays that share the 324x178
 * panel canvas, and the small state images. paintRoutingImages draws an off and an on picture for
 * each of twelve routing kinds, two disabled-row badges and a mute icon. The helpers in the
 * anonymous namespace only draw into the Graphics they are given and keep no state between calls.
 * Every panel-sized picture uses panelBody, so the backgrounds and overlays line up when stacked.
 */
#include "PanelArt.h"

namespace Skin
{
namespace
{
    // Sits 3 px in from the left and right of the 324 px canvas and 2 px from the top. It ends at
    // y 172, which leaves 6 px below for the 2 px drop shadow.
    const auto panelBody = juce::Rectangle<float> (3.0f, 2.0f, 318.0f, 170.0f);

    // With empty set, the gradient is darker and the accent stripe is dimmer. Layers go from back
    // to front: shadow, body, speckle, top highlight, outline, stripe, screws.
    void drawPanelBody (juce::Graphics& g, int slot, bool empty)
    {
        const auto accent = slotColour (slot);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The shadow is the body moved down 2 px and drawn first, so only a 2 px strip under the
        // bottom edge stays visible.
        g.fillRoundedRectangle (panelBody.translated (0.0f, 2.0f), 8.0f);

        const auto top = empty ? juce::Colour (0xff1e1d24) : juce::Colour (0xff2c2b34);
        const auto bottom = empty ? juce::Colour (0xff141318) : juce::Colour (0xff1d1c23);
        g.setGradientFill ({ top, 0.0f, panelBody.getY(), bottom, 0.0f, panelBody.getBottom(), false });
        g.fillRoundedRectangle (panelBody, 8.0f);
        // The seed is slot * 31 plus 1 when filled or 5 when empty, so every slot and state pair
        // gets its own value. For example, index 2 gives 63 when filled and 67 when empty.
        drawSpeckle (g, panelBody.reduced (3.0f).toNearestInt(), juce::Colours::white.withAlpha (0.045f), 2600, (juce::uint32) (slot * 31 + (empty ? 5 : 1)));

        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // The highlight runs 0.8 px below the top edge and stops 8 px short of each side, so it
        // stays inside the corners of radius 8.
        g.drawLine (panelBody.getX() + 8.0f, panelBody.getY() + 0.8f, panelBody.getRight() - 8.0f, panelBody.getY() + 0.8f, 1.0f);
        g.setColour (Colours::ink);
        // Insetting by 0.5 px keeps the whole 1 px stroke inside the filled body.
        g.drawRoundedRectangle (panelBody.reduced (0.5f), 8.0f, 1.0f);

        // Slot colour along the left edge.
        g.setColour (accent.withAlpha (empty ? 0.35f : 0.9f));
        // The stripe is 150 px tall (170 - 20), running from y 12 to y 162, so it clears both
        // rounded corners.
        g.fillRoundedRectangle (panelBody.getX() + 1.0f, panelBody.getY() + 10.0f, 2.5f, panelBody.getHeight() - 20.0f, 1.0f);

        // Screws go at the bottom-left, bottom-right and top-right corners. The top-left corner
        // has none because the eject and solo sockets sit there.
        for (auto p : { juce::Point<float> (9.0f, 163.0f), juce::Point<float> (315.0f, 163.0f), juce::Point<float> (315.0f, 9.0f) })
            drawScrew (g, p, 2.6f);
    }

    void drawMacroWell (juce::Graphics& g, juce::Point<float> c)
    {
        drawRecess (g, juce::Rectangle<float> (64.0f, 64.0f).withCentre (c), 32.0f, juce::Colour (0xff15141a));

        // Track under the arc the knob draws (radius 25, 4 px) from 224 to 495 degrees.
        juce::Path track;
        // Angles count clockwise from 12 o'clock, so 224 degrees is just left of the bottom and
        // 495 (135 past a full turn) is bottom-right. The sweep is 271 degrees, leaving an 89
        // degree gap at the bottom.
        const auto start = juce::degreesToRadians (224.0f), end = juce::degreesToRadians (495.0f);
        track.addCentredArc (c.x, c.y, 25.0f, 25.0f, 0.0f, start, end, true);
        g.setColour (juce::Colour (0xff08080b));
        // The dark 7 px stroke with rounded caps goes down first. The 4 px butt-capped stroke on
        // top then leaves a 1.5 px dark border on each side and rounded dark ends past the lighter
        // track.
        g.strokePath (track, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (juce::Colour (0xff2f2e38));
        g.strokePath (track, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

        // There are eleven ticks, 27.1 degrees apart. Ticks 0, 5 and 10 are longer and brighter:
        // the two ends and the middle at 359.5 degrees, almost straight up.
        for (int i = 0; i <= 10; ++i)
        {
            const auto a = start + (end - start) * (float) i / 10.0f;
            const auto r0 = 29.5f, r1 = i % 5 == 0 ? 33.0f : 31.5f;
            g.setColour (juce::Colours::white.withAlpha (i % 5 == 0 ? 0.5f : 0.25f));
            // x uses sin and y uses minus cos, the same 0-at-top clockwise rule as addCentredArc,
            // so the ticks line up with the track. Each tick runs outward from radius 29.5 to
            // 31.5, or to 33 for the long ones.
            g.drawLine (c.x + std::sin (a) * r0, c.y - std::cos (a) * r0, c.x + std::sin (a) * r1, c.y - std::cos (a) * r1, 1.0f);
        }

        // Value display in the middle of the knob.
        const auto disc = juce::Rectangle<float> (34.0f, 34.0f).withCentre (c);
        // The disc radius is 17, which stays inside the track's inner edge at 25 - 2 = 23.
        g.setGradientFill ({ juce::Colour (0xff3a3944), disc.getX(), disc.getY(), juce::Colour (0xff121116), disc.getX(), disc.getBottom(), false });
        g.fillEllipse (disc);
        g.setColour (Colours::ink);
        g.drawEllipse (disc, 1.0f);
        g.setColour (juce::Colour (0xff08090a));
        g.fillRoundedRectangle (juce::Rectangle<float> (28.0f, 11.0f).withCentre (c), 2.0f);
    }

    // Draws three columns at x 242, 265 and 288. Each has a label and two sockets, at y 16 and y
    // 31, and the letters M and B at x 229 mark the two rows.
    void drawBandSockets (juce::Graphics& g)
    {
        const char* bands[] = { "LO", "MID", "HI" };

        for (int b = 0; b < 3; ++b)
        {
            const auto x = 242.0f + 23.0f * (float) b;
            // The label box spans x - 4 to x + 19 and the socket spans x - 1 to x + 16. Both are
            // centred on x + 7.5, so each label sits over its sockets.
            drawText (g, bands[b], { x - 4.0f, 6.0f, 23.0f, 9.0f }, monoBold (7.0f), Colours::textDim);
            drawRecess (g, { x - 1.0f, 16.0f, 17.0f, 14.0f }, 2.5f, juce::Colour (0xff0d0c11));
            drawRecess (g, { x - 1.0f, 31.0f, 17.0f, 14.0f }, 2.5f, juce::Colour (0xff0d0c11));
        }

        drawText (g, "M", { 229.0f, 17.0f, 11.0f, 12.0f }, monoBold (8.0f), Colours::coral.withAlpha (0.85f));
        drawText (g, "B", { 229.0f, 32.0f, 11.0f, 12.0f }, monoBold (8.0f), Colours::amber.withAlpha (0.85f));
    }

    void drawCrossoverTracks (juce::Graphics& g)
    {
        // The first groove spans x 151 to 212 and the second starts at 246. The XOVER label fills
        // the gap between them (212 to 246).
        for (auto x : { 151.0f, 246.0f })
        {
            const auto groove = juce::Rectangle<float> (x, 52.0f, 61.0f, 11.0f);
            drawRecess (g, groove, 2.5f, juce::Colour (0xff0a090d));

            for (int i = 0; i <= 6; ++i)
            {
                g.setColour (juce::Colours::white.withAlpha (0.12f));
                // Ticks start 5 px into the groove and step 8.5 px, so the seventh lands at 56 px,
                // inside the 61 px width. Ticks 0, 3 and 6 are 3 px tall and the rest 2 px.
                g.fillRect (groove.getX() + 5.0f + (float) i * 8.5f, groove.getBottom() + 1.0f, 1.0f, i % 3 == 0 ? 3.0f : 2.0f);
            }
        }

        drawText (g, "XOVER", { 212.0f, 51.0f, 34.0f, 13.0f }, monoBold (7.0f), Colours::textDim);
    }

    void paintSlotBackground (juce::Graphics& g, int slot)
    {
        // Panel layers come first. Every recess, label and well after this is drawn on top of
        // them.
        drawPanelBody (g, slot, false);

        // Window that the cart's label shows through, and the title display.
        drawRecess (g, { 33.0f, 10.0f, 112.0f, 59.0f }, 4.0f, juce::Colour (0xff09080c));
        drawRecess (g, { 141.0f, 10.0f, 87.0f, 36.0f }, 4.0f, juce::Colour (0xff09080c));

        // Eject and solo sockets, and the slot numeral.
        // Slot 1 has no eject button: a screw sits where slots 2 and 3 have its socket.
        if (slot == 0)
            drawScrew (g, { 21.0f, 22.0f }, 3.0f);
        else
            drawRecess (g, { 13.0f, 14.0f, 16.0f, 16.0f }, 3.0f, juce::Colour (0xff0d0c11));

        // Every slot gets the solo socket, whereas the eject socket above depends on the slot.
        drawRecess (g, { 13.0f, 32.0f, 16.0f, 16.0f }, 3.0f, juce::Colour (0xff0d0c11));
        // Slot index 2 uses a 12-point numeral and the others use 15.
        drawText (g, slotNumeral (slot), { 6.0f, 50.0f, 28.0f, 18.0f }, monoBold (slot == 2 ? 12.0f : 15.0f), slotColour (slot));

        drawBandSockets (g);
        drawCrossoverTracks (g);

        // The wells sit at the shared knob centres: x 63, 162 and 261, all at y 115.
        for (int k = 0; k < 3; ++k)
            drawMacroWell (g, macroKnobCentre (k));

        // Name plates under the knobs.
        for (int k = 0; k < 3; ++k)
        {
            // Each plate is 72 px wide and starts at 27 + 99k, so its centre (63 + 99k) matches
            // its knob. The accent line under it sits at y 160, 2 px below the plate's bottom
            // edge.
            const auto plate = juce::Rectangle<float> (27.0f + 99.0f * (float) k, 146.0f, 72.0f, 12.0f);
            g.setColour (juce::Colour (0xff0d0c11).withAlpha (0.8f));
            g.fillRoundedRectangle (plate, 2.0f);
            g.setColour (slotColour (slot).withAlpha (0.35f));
            g.fillRect (plate.getX() + 4.0f, plate.getBottom() + 2.0f, plate.getWidth() - 8.0f, 1.0f);
        }
    }

    void paintNoCart (juce::Graphics& g, int slot)
    {
        // Only reached for slot indices 1 and 2, because the caller skips slot 0.
        drawPanelBody (g, slot, true);
        const auto accent = slotColour (slot);
        // The mouth spans x 28 to 296, so it is centred on the panel at x 162. It spans y 22 to
        // 150.
        const auto mouth = juce::Rectangle<float> (28.0f, 22.0f, 268.0f, 128.0f);
        drawRecess (g, mouth, 8.0f, juce::Colour (0xff0a090d));

        juce::Path outline;
        outline.addRoundedRectangle (mouth.reduced (8.0f), 6.0f);
        const float dashes[] = { 6.0f, 4.0f };
        juce::Path dashed;
        // The dash pattern is 6 px on and 4 px off. createDashedStroke turns the outline into dash
        // shapes, which are filled in the next step instead of being stroked.
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (accent.withAlpha (0.45f));
        g.fillPath (dashed);

        // The heading box spans y 38 to 94 (the top 56 px of the mouth, moved down 16). The two
        // lines below it sit at y 84 to 100 and y 106 to 120.
        drawText (g, "SLOT " + slotNumeral (slot), mouth.withHeight (56.0f).translated (0.0f, 16.0f), monoBold (20.0f), accent.withAlpha (0.9f));
        drawText (g, "- EMPTY -", mouth.withTrimmedTop (62.0f).withHeight (16.0f), monoBold (11.0f), Colours::textDim);
        drawText (g, "DRAG A CART HERE OR CLICK TO CHOOSE", mouth.withTrimmedTop (84.0f).withHeight (14.0f), mono (9.0f), Colours::textDim.withAlpha (0.8f));

        // The contacts waiting at the back of the slot.
        for (int i = 0; i < 28; ++i)
        {
            // The contacts start at x 68 and step 7 px, so the last one ends at about x 259. Each
            // is 6 px tall, from y 136 to 142.
            const auto x = mouth.getX() + 40.0f + (float) i * 7.0f;
            g.setColour (juce::Colour (0xff6d5520).withAlpha (0.7f));
            g.fillRect (x, mouth.getBottom() - 14.0f, 2.2f, 6.0f);
        }
    }

    // Uses the panel canvas and panelBody, so it lines up when laid over a slot picture.
    void paintDropNotice (juce::Graphics& g)
    {
        const auto c = Colours::yellow;
        juce::Path rim;
        rim.addRoundedRectangle (panelBody, 8.0f);
        rim.addRoundedRectangle (panelBody.reduced (10.0f), 4.0f);
        // With even-odd filling, the inner rectangle cuts a hole in the outer one, leaving a 10 px
        // rim. The rim then gets both the 0.1 fill and the 0.05 whole-body fill.
        rim.setUsingNonZeroWinding (false);
        g.setColour (c.withAlpha (0.1f));
        g.fillPath (rim);
        g.setColour (c.withAlpha (0.05f));
        g.fillRoundedRectangle (panelBody, 8.0f);
        g.setColour (c);
        g.drawRoundedRectangle (panelBody.reduced (1.5f), 8.0f, 3.0f);

        // The 200x34 banner is centred on the panel centre at (162, 87).
        const auto banner = juce::Rectangle<float> (200.0f, 34.0f).withCentre (panelBody.getCentre());
        g.setColour (Colours::ink.withAlpha (0.85f));
        g.fillRoundedRectangle (banner, 5.0f);
        g.setColour (c);
        g.drawRoundedRectangle (banner, 5.0f, 1.5f);
        drawText (g, "DROP TO LOAD", banner, monoBold (15.0f), c);
    }

    // midSide only changes the two lines of text. The darkening and hatching are the same for both
    // pictures.
    void paintSoloOverlay (juce::Graphics& g, bool midSide)
    {
        g.setColour (juce::Colour (0xff050507).withAlpha (0.72f));
        g.fillRoundedRectangle (panelBody, 8.0f);
        drawHatch (g, panelBody.reduced (2.0f), juce::Colours::white.withAlpha (0.05f), 9.0f, 3.0f);

        const auto banner = juce::Rectangle<float> (220.0f, 40.0f).withCentre (panelBody.getCentre());
        g.setColour (Colours::ink.withAlpha (0.9f));
        g.fillRoundedRectangle (banner, 5.0f);
        g.setColour (Colours::amber.withAlpha (0.7f));
        g.drawRoundedRectangle (banner, 5.0f, 1.0f);
        // The banner is 40 px tall. The title uses the top 24 px moved down 5, and the subtitle
        // uses the bottom 18 px moved up 2.
        drawText (g, midSide ? "SILENT - M/S SOLO" : "SKIPPED - SOLO", banner.withTrimmedBottom (16.0f).translated (0.0f, 5.0f), monoBold (13.0f), Colours::amber);
        drawText (g, midSide ? "its channel is muted while the other solos" : "another slot is soloed",
                  banner.withTrimmedTop (22.0f).translated (0.0f, -2.0f), mono (8.0f), Colours::textDim);
    }

    void paintBandButton (juce::Graphics& g, bool on)
    {
        // The 14x10.5 key starts at 0.5 px, so its edges land inside the 15x12 image.
        drawKey (g, { 0.5f, 0.5f, 14.0f, 10.5f }, on, Colours::amber, 2.0f);
        const auto led = juce::Rectangle<float> (4.0f, 4.5f, 7.0f, 2.5f);

        // The glow is drawn before the LED fill, so the LED sits on top of it.
        if (on)
            drawGlow (g, led, 1.0f, Colours::amber, 2.0f);

        g.setColour (on ? Colours::amber.brighter (0.4f) : juce::Colour (0xff4a3a22));
        g.fillRoundedRectangle (led, 1.0f);
    }

    void paintEject (juce::Graphics& g, bool on)
    {
        const auto c = on ? Colours::yellow : Colours::textDim;
        juce::Path p;
        // The triangle's tip is at (5, 1) and its base runs along y 5.8 from x 0.5 to 9.5. The bar
        // below spans y 7.2 to 9.4, which together form the eject symbol in a 10 px square.
        p.addTriangle (5.0f, 1.0f, 9.5f, 5.8f, 0.5f, 5.8f);
        p.addRectangle (0.5f, 7.2f, 9.0f, 2.2f);

        if (on)
            drawGlow (g, { 1.0f, 1.0f, 8.0f, 8.0f }, 2.0f, c, 1.0f);

        g.setColour (c);
        g.fillPath (p);
    }

    void paintSolo (juce::Graphics& g, int state)
    {
        // 0 off, 1 on, 2 disabled.
        const auto c = state == 1 ? Colours::yellow : state == 0 ? Colours::textDim : juce::Colour (0xff3b3a44);
        const auto r = juce::Rectangle<float> (0.5f, 0.5f, 9.0f, 9.0f);

        // The on state returns early with a filled disc and an ink-coloured letter. The other
        // states draw an outline with the letter in the outline colour.
        if (state == 1)
        {
            drawGlow (g, r, 4.5f, c, 1.0f);
            g.setColour (c);
            g.fillEllipse (r);
            drawText (g, "S", r.translated (0.0f, 0.3f), monoBold (8.5f), Colours::ink);
            return;
        }

        g.setColour (c);
        g.drawEllipse (r.reduced (0.5f), 1.0f);
        drawText (g, "S", r.translated (0.0f, 0.3f), monoBold (8.5f), c);

        if (state == 2)
            g.drawLine (1.5f, 8.5f, 8.5f, 1.5f, 1.2f);
    }

    void paintXoverHandle (juce::Graphics& g)
    {
        // The 10x18 handle gets a shadow 1 px down and a light-to-dark vertical gradient. A 2 px
        // coral grip line is centred at x 5.
        const auto r = juce::Rectangle<float> (0.5f, 0.5f, 9.0f, 17.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (r.translated (0.0f, 1.0f), 2.0f);
        g.setGradientFill ({ juce::Colour (0xffd8d6e0), r.getX(), r.getY(), juce::Colour (0xff6e6c78), r.getX(), r.getBottom(), false });
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (Colours::ink);
        g.drawRoundedRectangle (r, 2.0f, 1.0f);
        g.setColour (Colours::coral);
        g.fillRect (4.0f, 3.0f, 2.0f, 12.0f);
    }

    // Icons of the routing buttons, drawn inside the key face.
    void drawRoutingIcon (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> face, juce::Colour c)
    {
        // The glyph takes the top 66% of the face and the caption the rest, starting 1 px higher
        // so the two overlap. For a 34 px face, the glyph is about 22.4 px tall.
        const auto glyph = face.withTrimmedBottom (face.getHeight() * 0.34f);
        const auto caption = face.withTop (glyph.getBottom() - 1.0f);

        // Draws the shaft from a to b, then a head whose tip is 1.5 px past b and whose base is 3
        // px back with a half-width of 2.4. dir is the unit vector from a to b and n is its
        // normal.
        auto arrow = [&] (juce::Point<float> a, juce::Point<float> b)
        {
            juce::Path p;
            p.startNewSubPath (a);
            p.lineTo (b);
            g.setColour (c);
            g.strokePath (p, juce::PathStrokeType (1.4f));
            juce::Path head;
            const auto dir = (b - a) / b.getDistanceFrom (a);
            const auto n = juce::Point<float> (-dir.y, dir.x);
            head.addTriangle (b + dir * 1.5f, b - dir * 3.0f + n * 2.4f, b - dir * 3.0f - n * 2.4f);
            g.fillPath (head);
        };

        // The left label fills the left 38% and the right label starts at 62%. The arrow runs from
        // 36% to 63%, bridging the gap between them.
        auto pair = [&] (const juce::String& left, const juce::String& right, const juce::String& cap)
        {
            const auto font = monoBold (9.5f);
            drawText (g, left, glyph.withWidth (glyph.getWidth() * 0.38f), font, c);
            drawText (g, right, glyph.withTrimmedLeft (glyph.getWidth() * 0.62f), font, c);
            arrow ({ glyph.getX() + glyph.getWidth() * 0.36f, glyph.getCentreY() }, { glyph.getX() + glyph.getWidth() * 0.63f, glyph.getCentreY() });
            drawText (g, cap, caption, monoBold (7.0f), c.withMultipliedAlpha (0.8f));
        };

        // Shows a single group of letters moved 1 px down, with the caption underneath.
        auto split = [&] (const juce::String& letters, const juce::String& cap)
        {
            drawText (g, letters, glyph.translated (0.0f, 1.0f), monoBold (11.0f), c);
            drawText (g, cap, caption, monoBold (7.0f), c.withMultipliedAlpha (0.8f));
        };

        // A kind that matches none of these branches draws no icon. The caller still draws the key
        // and the LED.
        if (kind == "AthenB")            pair ("I", "II", "SERIAL");
        else if (kind == "BthenA")       pair ("II", "I", "SERIAL");
        else if (kind == "MidSide")      split ("M/S", "I II");
        else if (kind == "MidSide_inv")  split ("M/S", "II I");
        else if (kind == "LR")           split ("L/R", "I II");
        else if (kind == "LR_inv")       split ("L/R", "II I");
        else if (kind == "AandB" || kind == "parallel")
        {
            const auto left = kind == "AandB" ? juce::String ("I") : juce::String ("I+II");
            const auto right = kind == "AandB" ? juce::String ("II") : juce::String ("III");
            const auto font = monoBold (9.0f);
            const auto rows = glyph.withTrimmedTop (3.0f);
            const auto top = rows.withHeight (rows.getHeight() * 0.5f);
            const auto bottom = rows.withTrimmedTop (rows.getHeight() * 0.5f);
            drawText (g, left, top.withTrimmedRight (16.0f), font, c);
            drawText (g, right, bottom.withTrimmedRight (16.0f), font, c);
            g.setColour (c);
            // The bracket stands 14 px from the glyph's right edge and joins the centres of both
            // rows. The arrow leaves from its midpoint and runs 7 px to the right.
            const auto x = glyph.getRight() - 14.0f;
            g.drawLine (x, top.getCentreY(), x + 5.0f, top.getCentreY(), 1.2f);
            g.drawLine (x, bottom.getCentreY(), x + 5.0f, bottom.getCentreY(), 1.2f);
            g.drawLine (x + 5.0f, top.getCentreY(), x + 5.0f, bottom.getCentreY(), 1.2f);
            arrow ({ x + 5.0f, rows.getCentreY() }, { x + 12.0f, rows.getCentreY() });
            drawText (g, "PARALLEL", caption, monoBold (7.0f), c.withMultipliedAlpha (0.8f));
        }
        else if (kind == "invert")
        {
            const auto cy = glyph.getCentreY();
            // The two arrows point in opposite directions and are 6.5 px apart vertically.
            arrow ({ glyph.getX() + 6.0f, cy - 3.0f }, { glyph.getRight() - 6.0f, cy - 3.0f });
            arrow ({ glyph.getRight() - 6.0f, cy + 3.5f }, { glyph.getX() + 6.0f, cy + 3.5f });
            drawText (g, "INVERT", caption, monoBold (6.5f), c.withMultipliedAlpha (0.8f));
        }
        else if (kind == "series")
        {
            arrow ({ glyph.getX() + 4.0f, glyph.getCentreY() }, { glyph.getX() + 14.0f, glyph.getCentreY() });
            drawText (g, "III", glyph.withTrimmedLeft (14.0f), monoBold (10.0f), c);
            drawText (g, "SERIAL", caption, monoBold (7.0f), c.withMultipliedAlpha (0.8f));
        }
        else if (kind == "feedback")
        {
            juce::Path loop;
            const auto centre = glyph.getCentre();
            // The elliptical arc (radii 11 and 6) runs from 0.5 to 5.6 radians, leaving a gap of
            // about 1.18 radians around the top. The small arrow at the top right sits near that
            // gap.
            loop.addCentredArc (centre.x, centre.y, 11.0f, 6.0f, 0.0f, 0.5f, 5.6f, true);
            g.setColour (c);
            g.strokePath (loop, juce::PathStrokeType (1.3f));
            arrow ({ centre.x + 6.0f, centre.y - 6.5f }, { centre.x + 10.0f, centre.y - 4.0f });
            drawText (g, "III", glyph, monoBold (8.0f), c);
            drawText (g, "FEED", caption, monoBold (7.0f), c.withMultipliedAlpha (0.8f));
        }
        else if (kind == "mutedbands")
        {
            for (int b = 0; b < 3; ++b)
            {
                const auto bar = juce::Rectangle<float> (glyph.getX() + 2.0f + (float) b * 4.0f, glyph.getY() + 4.0f, 2.5f, glyph.getHeight() - 7.0f);
                // Of the three bars 4 px apart, only the middle one is full colour. The outer two
                // are at 35% alpha.
                g.setColour (b == 1 ? c : c.withMultipliedAlpha (0.35f));
                g.fillRect (bar);
            }

            arrow ({ glyph.getX() + 14.0f, glyph.getCentreY() }, { glyph.getX() + 19.0f, glyph.getCentreY() });
            drawText (g, "III", glyph.withTrimmedLeft (19.0f), monoBold (9.0f), c);
            drawText (g, "MUTED", caption, monoBold (7.0f), c.withMultipliedAlpha (0.8f));
        }
    }

    void paintRoutingButton (juce::Graphics& g, const juce::String& kind, juce::Rectangle<float> face, bool on)
    {
        // Invert uses coral. The four kinds drawn with III in their icons use the colour
        // slotColour gives index 2, the one the third slot's panel uses. All other kinds use teal.
        const auto accent = kind == "invert" ? Colours::coral
                          : (kind == "series" || kind == "feedback" || kind == "mutedbands" || kind == "parallel") ? slotColour (2)
                          : Colours::teal;
        drawKey (g, face, on, accent, 5.0f);
        // The icon is inset 2 px sideways and 3 px vertically. In the off picture it is drawn in
        // the dim text colour.
        drawRoutingIcon (g, kind, face.reduced (2.0f, 3.0f), on ? accent.brighter (0.3f) : Colours::textDim);

        // Status LED above the icon.
        const auto led = juce::Rectangle<float> (6.0f, 2.0f).withCentre ({ face.getCentreX(), face.getY() + 3.5f });

        // Same layering as the band button: the glow goes under the LED, and the off LED is nearly
        // black.
        if (on)
            drawGlow (g, led, 1.0f, accent, 2.0f);

        g.setColour (on ? accent.brighter (0.5f) : juce::Colour (0xff101014));
        g.fillRoundedRectangle (led, 1.0f);
    }

    void paintDisabledRow (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text)
    {
        g.setColour (juce::Colour (0xff08080b).withAlpha (0.9f));
        g.fillRoundedRectangle (r, 6.0f);
        drawHatch (g, r.reduced (1.0f), juce::Colours::white.withAlpha (0.05f), 8.0f, 2.5f);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (r.reduced (0.5f), 6.0f, 1.0f);
        const auto font = monoBold (10.0f);
        // The badge is the text width plus 20 px of padding, 18 px tall, and centred in the row.
        const auto badge = juce::Rectangle<float> (font.getStringWidthFloat (text) + 20.0f, 18.0f).withCentre (r.getCentre());
        g.setColour (Colours::ink.withAlpha (0.9f));
        g.fillRoundedRectangle (badge, 4.0f);
        drawText (g, text, badge, font, Colours::textDim);
    }
}

// Returns x 63, 162 and 261 for knobs 0, 1 and 2, all at y 115. There is no range check, so other
// values just continue the 99 px step.
juce::Point<float> macroKnobCentre (int knob)
{
    return { 63.0f + 99.0f * (float) knob, 115.0f };
}

// Loop indices are 0-based, but the file names use 1-based slot numbers, such as
// macro_cartbg_cart2_nocart.png.
void paintSlotPanelImages (const ImageWriter& write)
{
    for (int slot = 0; slot < 3; ++slot)
    {
        const auto number = juce::String (slot + 1);
        {
            // The braces limit this image and its Graphics to the one picture, so the empty-slot
            // block below can reuse the names.
            auto image = makeImage (324, 178);
            juce::Graphics g (image);
            paintSlotBackground (g, slot);
            write ("macro_cartbg_cart" + number + ".png", image);
        }

        // Slot 1 can never be empty, so it has no empty-slot picture.
        if (slot > 0)
        {
            auto image = makeImage (324, 178);
            juce::Graphics g (image);
            paintNoCart (g, slot);
            write ("macro_cartbg_cart" + number + "_nocart.png", image);
        }
    }

    // Lets each remaining picture be one line: a name, a size and a painter, passed on to
    // paintImage with the same writer.
    auto paint = [&] (const juce::String& name, int w, int h, std::function<void (juce::Graphics&)> painter)
    {
        paintImage (write, name, w, h, painter);
    };

    paint ("macro_cartbg_drop_notice.png", 324, 178, paintDropNotice);
    paint ("cart_solo_overlay.png", 324, 178, [] (auto& g) { paintSoloOverlay (g, false); });
    paint ("cart_solo_overlay_midside.png", 324, 178, [] (auto& g) { paintSoloOverlay (g, true); });
    paint ("band_btn_off.png", 15, 12, [] (auto& g) { paintBandButton (g, false); });
    paint ("band_btn_on.png", 15, 12, [] (auto& g) { paintBandButton (g, true); });
    paint ("cart_eject_off.png", 10, 10, [] (auto& g) { paintEject (g, false); });
    paint ("cart_eject_on.png", 10, 10, [] (auto& g) { paintEject (g, true); });
    paint ("cart_solo_off.png", 10, 10, [] (auto& g) { paintSolo (g, 0); });
    paint ("cart_solo_on.png", 10, 10, [] (auto& g) { paintSolo (g, 1); });
    paint ("cart_solo_disabled.png", 10, 10, [] (auto& g) { paintSolo (g, 2); });
    paint ("xover_handle.png", 10, 18, paintXoverHandle);
}

void paintRoutingImages (const ImageWriter& write)
{
    // The twelve kinds named here match the branches in drawRoutingIcon, and each one produces an
    // off and an on file.
    const char* kinds[] = { "AandB", "AthenB", "BthenA", "LR", "LR_inv", "MidSide", "MidSide_inv",
                            "feedback", "invert", "mutedbands", "parallel", "series" };

    for (auto* kind : kinds)
    {
        const juce::String k (kind);
        // The two wide kinds get a 62 px canvas and the others 44 px, all 46 px tall. Invert keeps
        // the narrow canvas but has its own smaller face.
        const auto wide = k == "AandB" || k == "parallel";
        // The face matches the button's hit box within the picture.
        const auto face = wide ? juce::Rectangle<float> (5.0f, 7.0f, 54.0f, 32.0f)
                        : k == "invert" ? juce::Rectangle<float> (3.0f, 6.0f, 36.0f, 34.0f)
                                        : juce::Rectangle<float> (3.0f, 3.0f, 38.0f, 40.0f);

        for (auto on : { false, true })
        {
            auto image = makeImage (wide ? 62 : 44, 46);
            juce::Graphics g (image);
            paintRoutingButton (g, k, face, on);
            // For example, AandB with on set is written as routing_AandB_on.png.
            write ("routing_" + k + (on ? "_on.png" : "_off.png"), image);
        }
    }

    {
        auto image = makeImage (288, 40);
        juce::Graphics g (image);
        // Both disabled rows fill their whole image, so the badge is centred in the full picture.
        paintDisabledRow (g, image.getBounds().toFloat(), "ROUTING I / II LOCKED");
        write ("routing_1_2_disabled.png", image);
    }
    {
        auto image = makeImage (306, 46);
        juce::Graphics g (image);
        paintDisabledRow (g, image.getBounds().toFloat(), "SLOT III EMPTY");
        write ("routing_3_disabled.png", image);
    }
    {
        auto image = makeImage (30, 24);
        juce::Graphics g (image);
        // Draws a coral-outlined key 26x20, with a 13 px ring and a diagonal slash from
        // bottom-left to top-right inside it.
        const auto r = juce::Rectangle<float> (2.0f, 2.0f, 26.0f, 20.0f);
        g.setColour (Colours::ink.withAlpha (0.9f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (Colours::coral);
        g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.2f);
        const auto ring = juce::Rectangle<float> (13.0f, 13.0f).withCentre (r.getCentre());
        g.drawEllipse (ring, 1.6f);
        g.drawLine (ring.getX() + 2.0f, ring.getBottom() - 2.0f, ring.getRight() - 2.0f, ring.getY() + 2.0f, 1.6f);
        write ("routing_mute_icn.png", image);
    }
}
}
